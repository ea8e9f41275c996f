// Identifies the current GL context. Our own tools create contexts through EGL;
// a host that uses GLX instead is found through glXGetCurrentContext, looked up at
// run time so that the library does not have to link libGLX.
#include "../platform.h"

#include <EGL/egl.h>
#include <dlfcn.h>

namespace platform {

namespace {

using GlxGetCurrentContextFn = void* (*)();

GlxGetCurrentContextFn GlxLookup() {
    static const GlxGetCurrentContextFn fn =
        reinterpret_cast<GlxGetCurrentContextFn>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
    return fn;
}

}  // namespace

void* CurrentGlContext() {
    EGLContext egl = eglGetCurrentContext();
    if (egl != EGL_NO_CONTEXT) return egl;
    if (GlxGetCurrentContextFn glx = GlxLookup()) return glx();
    return nullptr;
}

}  // namespace platform
