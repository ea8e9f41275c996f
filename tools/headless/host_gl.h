// The headless host's own GL function table.
//
// Filled with eglGetProcAddress (Mesa's EGL returns core 1.x entry points too),
// once per process, when a context is current. Members drop the "gl" prefix so
// that GLEW's macros (glGenFramebuffers -> __glewGenFramebuffers) can never
// rewrite them in a file that includes both.
//
// Only what the host itself needs is here: frame driving, state checking, the benchmark's copy pass,
// object counting, and the calls tests use to break state on purpose.
#pragma once

#include <string>

#include "headless/gl_types.h"

namespace headless {

struct HostGL {
    // Queries.
    PFNGLGETERRORPROC GetError;
    PFNGLGETSTRINGPROC GetString;
    PFNGLGETINTEGERVPROC GetIntegerv;
    PFNGLGETINTEGERI_VPROC GetIntegeri_v;
    PFNGLGETBOOLEANVPROC GetBooleanv;
    PFNGLISENABLEDPROC IsEnabled;
    PFNGLISENABLEDIPROC IsEnabledi;

    // Fixed-function state.
    PFNGLENABLEPROC Enable;
    PFNGLDISABLEPROC Disable;
    PFNGLENABLEIPROC Enablei;
    PFNGLVIEWPORTPROC Viewport;
    PFNGLSCISSORPROC Scissor;
    PFNGLBLENDFUNCPROC BlendFunc;
    PFNGLBLENDEQUATIONPROC BlendEquation;
    PFNGLCULLFACEPROC CullFace;
    PFNGLFRONTFACEPROC FrontFace;
    PFNGLPOLYGONMODEPROC PolygonMode;
    PFNGLDEPTHMASKPROC DepthMask;
    PFNGLCLEARCOLORPROC ClearColor;
    PFNGLCLEARPROC Clear;
    PFNGLPIXELSTOREIPROC PixelStorei;
    PFNGLREADPIXELSPROC ReadPixels;
    PFNGLFINISHPROC Finish;

    // Textures.
    PFNGLGENTEXTURESPROC GenTextures;
    PFNGLDELETETEXTURESPROC DeleteTextures;
    PFNGLBINDTEXTUREPROC BindTexture;
    PFNGLACTIVETEXTUREPROC ActiveTexture;
    PFNGLTEXIMAGE2DPROC TexImage2D;
    PFNGLTEXPARAMETERIPROC TexParameteri;

    // Framebuffers and renderbuffers.
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;

    // Buffers and vertex arrays.
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBINDBUFFERBASEPROC BindBufferBase;
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
    PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLDRAWARRAYSPROC DrawArrays;

    // Programs, shaders, queries, samplers.
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGENPROGRAMPIPELINESPROC GenProgramPipelines;
    PFNGLDELETEPROGRAMPIPELINESPROC DeleteProgramPipelines;
    PFNGLBINDPROGRAMPIPELINEPROC BindProgramPipeline;
    PFNGLGENQUERIESPROC GenQueries;
    PFNGLDELETEQUERIESPROC DeleteQueries;
    PFNGLBEGINQUERYPROC BeginQuery;
    PFNGLENDQUERYPROC EndQuery;
    PFNGLGENSAMPLERSPROC GenSamplers;
    PFNGLDELETESAMPLERSPROC DeleteSamplers;
    PFNGLBINDSAMPLERPROC BindSampler;

    // Liveness probes for the object counter.
    PFNGLISTEXTUREPROC IsTexture;
    PFNGLISFRAMEBUFFERPROC IsFramebuffer;
    PFNGLISRENDERBUFFERPROC IsRenderbuffer;
    PFNGLISBUFFERPROC IsBuffer;
    PFNGLISVERTEXARRAYPROC IsVertexArray;
    PFNGLISPROGRAMPROC IsProgram;
    PFNGLISSHADERPROC IsShader;
    PFNGLISQUERYPROC IsQuery;
    PFNGLISSAMPLERPROC IsSampler;
};

// Loads the table on the first call (a GL context should be current; the
// pointers are process-wide in Mesa, so one load serves every context). Later
// calls return the same table. Returns null and fills *error when an entry
// point is missing.
const HostGL* LoadHostGL(std::string* error = nullptr);

// The loaded table. GlContext::MakeCurrent loads it, so any code running with a
// headless context current may call this; it aborts with a message if the
// table could not be loaded, since every caller would crash on a null pointer.
const HostGL& GL();

}  // namespace headless
