/*
 * Builds one process-wide table of GL entry points through eglGetProcAddress and hands it to every
 * caller. LoadHostGL fills it under a mutex the first time it succeeds; after that, each call
 * returns the same table without loading again. A failed attempt is not remembered as loaded, so
 * every later call tries again and overwrites the stored message. GL() is the form for code that
 * cannot go on without the table: it aborts instead of returning null.
 */
#include "headless/host_gl.h"

#include <EGL/egl.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace headless {
namespace {

// Written once, under g_mutex, when g_loaded turns true, and never changed after that, so the
// returned pointer stays valid for the whole process.
HostGL g_table;
bool g_loaded = false;
std::string g_error;
std::mutex g_mutex;

// Tries every entry point before reporting, so the message names all the missing ones at once, for
// example "glFoo, glBar". The macro builds each name by stringizing, so a member named X is looked
// up as "glX".
bool Fill(HostGL& t, std::string* missing) {
    bool ok = true;
#define HEADLESS_LOAD(Name)                                                                  \
    t.Name = reinterpret_cast<decltype(t.Name)>(eglGetProcAddress("gl" #Name));             \
    if (t.Name == nullptr) {                                                                 \
        ok = false;                                                                          \
        *missing += (missing->empty() ? "" : ", ") + std::string("gl" #Name);                \
    }
    HEADLESS_LOAD(GetError)
    HEADLESS_LOAD(GetString)
    HEADLESS_LOAD(GetIntegerv)
    HEADLESS_LOAD(GetIntegeri_v)
    HEADLESS_LOAD(GetBooleanv)
    HEADLESS_LOAD(IsEnabled)
    HEADLESS_LOAD(IsEnabledi)
    HEADLESS_LOAD(Enable)
    HEADLESS_LOAD(Disable)
    HEADLESS_LOAD(Enablei)
    HEADLESS_LOAD(Viewport)
    HEADLESS_LOAD(Scissor)
    HEADLESS_LOAD(BlendFunc)
    HEADLESS_LOAD(BlendEquation)
    HEADLESS_LOAD(CullFace)
    HEADLESS_LOAD(FrontFace)
    HEADLESS_LOAD(PolygonMode)
    HEADLESS_LOAD(DepthMask)
    HEADLESS_LOAD(ClearColor)
    HEADLESS_LOAD(Clear)
    HEADLESS_LOAD(PixelStorei)
    HEADLESS_LOAD(ReadPixels)
    HEADLESS_LOAD(Finish)
    HEADLESS_LOAD(GenTextures)
    HEADLESS_LOAD(DeleteTextures)
    HEADLESS_LOAD(BindTexture)
    HEADLESS_LOAD(ActiveTexture)
    HEADLESS_LOAD(TexImage2D)
    HEADLESS_LOAD(TexParameteri)
    HEADLESS_LOAD(GenFramebuffers)
    HEADLESS_LOAD(DeleteFramebuffers)
    HEADLESS_LOAD(BindFramebuffer)
    HEADLESS_LOAD(FramebufferTexture2D)
    HEADLESS_LOAD(CheckFramebufferStatus)
    HEADLESS_LOAD(GenRenderbuffers)
    HEADLESS_LOAD(DeleteRenderbuffers)
    HEADLESS_LOAD(BindRenderbuffer)
    HEADLESS_LOAD(GenBuffers)
    HEADLESS_LOAD(DeleteBuffers)
    HEADLESS_LOAD(BindBuffer)
    HEADLESS_LOAD(BindBufferBase)
    HEADLESS_LOAD(GenVertexArrays)
    HEADLESS_LOAD(DeleteVertexArrays)
    HEADLESS_LOAD(BindVertexArray)
    HEADLESS_LOAD(DrawArrays)
    HEADLESS_LOAD(CreateProgram)
    HEADLESS_LOAD(DeleteProgram)
    HEADLESS_LOAD(CreateShader)
    HEADLESS_LOAD(DeleteShader)
    HEADLESS_LOAD(ShaderSource)
    HEADLESS_LOAD(CompileShader)
    HEADLESS_LOAD(AttachShader)
    HEADLESS_LOAD(LinkProgram)
    HEADLESS_LOAD(GetProgramiv)
    HEADLESS_LOAD(UseProgram)
    HEADLESS_LOAD(GenProgramPipelines)
    HEADLESS_LOAD(DeleteProgramPipelines)
    HEADLESS_LOAD(BindProgramPipeline)
    HEADLESS_LOAD(GenQueries)
    HEADLESS_LOAD(DeleteQueries)
    HEADLESS_LOAD(BeginQuery)
    HEADLESS_LOAD(EndQuery)
    HEADLESS_LOAD(GenSamplers)
    HEADLESS_LOAD(DeleteSamplers)
    HEADLESS_LOAD(BindSampler)
    HEADLESS_LOAD(IsTexture)
    HEADLESS_LOAD(IsFramebuffer)
    HEADLESS_LOAD(IsRenderbuffer)
    HEADLESS_LOAD(IsBuffer)
    HEADLESS_LOAD(IsVertexArray)
    HEADLESS_LOAD(IsProgram)
    HEADLESS_LOAD(IsShader)
    HEADLESS_LOAD(IsQuery)
    HEADLESS_LOAD(IsSampler)
#undef HEADLESS_LOAD
    return ok;
}

}  // namespace

const HostGL* LoadHostGL(std::string* error) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_loaded) {
        std::string missing;
        // Filled into a local first, so g_table never holds a partly loaded set.
        HostGL table{};
        if (Fill(table, &missing)) {
            g_table = table;
            g_loaded = true;
            g_error.clear();
        } else {
            // Kept so that a caller passing no error pointer can still be given the reason later.
            g_error = "eglGetProcAddress found no " + missing;
        }
    }
    if (!g_loaded) {
        if (error) *error = g_error;
        return nullptr;
    }
    return &g_table;
}

// Aborts rather than returning null, because every caller would dereference the table straight
// away.
const HostGL& GL() {
    std::string error;
    const HostGL* table = LoadHostGL(&error);
    if (table == nullptr) {
        std::fprintf(stderr, "headless host: GL function table unavailable: %s\n", error.c_str());
        std::abort();
    }
    return *table;
}

}  // namespace headless
