/*
 * Builds one windowless OpenGL 4.1 core context per process on a surfaceless EGL display and loads
 * GLEW's entry points into it. `CreateContext` runs each setup step in order and stops at the
 * first failure, writing the reason into `Context::failure`. `MakeGlTestContextCurrent` keeps the
 * result in a function-local static, so only the first call creates the context. Every later call
 * makes that same context current again, or returns the stored reason through `why`.
 */
#include "tests/support/gl_test_context.h"

#include <GL/glew.h>
// GLEW first: it refuses to follow a GL header.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <string>

namespace testsupport {
namespace {

// An empty `failure` means `display` and `context` are usable; otherwise the handles hold whatever
// the failing step left.
struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    std::string failure;
};

std::string EglFailure(const char* step)
{
    char code[16];
    // The error code prints as four hex digits, so 12289 becomes "0x3001".
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(step) + " failed (EGL error " + code + ")";
}

Context CreateContext()
{
    Context made;
    // `eglGetPlatformDisplayEXT` is an extension, so it is fetched at run time; the pointer is
    // null when the EGL library does not offer it.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        made.failure = "eglGetPlatformDisplayEXT is missing";
        return made;
    }
    made.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // The no-display check short-circuits, so `eglInitialize` is never called on `EGL_NO_DISPLAY`.
    if (made.display == EGL_NO_DISPLAY || !eglInitialize(made.display, &major, &minor)) {
        made.failure = EglFailure("surfaceless eglInitialize");
        return made;
    }
    // Desktop OpenGL must be bound before `eglCreateContext`, or the context would be created for
    // the default OpenGL ES API.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        made.failure = EglFailure("eglBindAPI(EGL_OPENGL_API)");
        return made;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // The call can succeed yet match nothing, so a count below 1 is treated as a failure too.
    if (!eglChooseConfig(made.display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        made.failure = EglFailure("eglChooseConfig");
        return made;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    made.context = eglCreateContext(made.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (made.context == EGL_NO_CONTEXT) {
        made.failure = EglFailure("eglCreateContext (OpenGL 4.1 core)");
        return made;
    }
    // `glewInit` and the version queries below need a current context, so this step must come
    // before them.
    if (!eglMakeCurrent(made.display, EGL_NO_SURFACE, EGL_NO_SURFACE, made.context)) {
        made.failure = EglFailure("eglMakeCurrent without a surface");
        return made;
    }
    // `glewExperimental` makes GLEW load entry points even on a core profile, where its
    // extension-string checks would skip them.
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    GLint glMajor = 0, glMinor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &glMajor);
    glGetIntegerv(GL_MINOR_VERSION, &glMinor);
    // Under EGL, glewInit loads the core entry points and then reports that it
    // found no GLX display; that is fine as long as the context is 4.1 or later.
    const bool loaded = glew == GLEW_OK || glew == GLEW_ERROR_NO_GLX_DISPLAY;
    // The version is packed as major*10+minor: 4.1 gives 41 and passes, 3.3 gives 33 and fails.
    if (!loaded || glMajor * 10 + glMinor < 41) {
        made.failure = "GLEW could not load OpenGL 4.1 (glewInit " + std::to_string(glew) + ", context " +
                       std::to_string(glMajor) + "." + std::to_string(glMinor) + ")";
        return made;
    }
    // Drains any errors left by setup so that tests start with an empty GL error queue.
    while (glGetError() != GL_NO_ERROR) {
    }
    return made;
}

}  // namespace

bool MakeGlTestContextCurrent(std::string* why)
{
    // C++ runs this initialiser only once, so a failed creation is never retried; every later call
    // reports the same reason.
    static const Context context = CreateContext();
    if (!context.failure.empty()) {
        if (why) *why = context.failure;
        return false;
    }
    // Rebinding on every call restores the context if a test left another context current, or
    // none.
    if (!eglMakeCurrent(context.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context.context)) {
        if (why) *why = EglFailure("eglMakeCurrent without a surface");
        return false;
    }
    return true;
}

}  // namespace testsupport
