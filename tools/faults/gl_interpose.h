// What every GL interposition layer here shares: the driver's own entry points
// and GLX's own look-up (see gl_faults.h for how a layer gets between the
// plug-in and the driver).
#pragma once

#include <EGL/egl.h>
#include <GL/glcorearb.h>

#include <dlfcn.h>

#define GL_LAYER_EXPORT extern "C" __attribute__((visibility("default")))

namespace glinterpose {

// The driver's own entry point. GLVND's eglGetProcAddress answers core names
// from its dispatch table, never through the process's symbol scope, so this
// never finds a layer's wrappers.
template <typename Fn>
Fn Real(const char* name) {
    return reinterpret_cast<Fn>(eglGetProcAddress(name));
}

using ProcFn = void (*)();
using GetProcFn = ProcFn (*)(const GLubyte*);

// GLX's own look-up, for every name a layer does not wrap: GLEW sees exactly
// what it would see without the layer (its GLX probing included).
inline GetProcFn GlxGetProcAddress() {
    static const GetProcFn fn = [] {
        void* glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_LOCAL);
        return glx ? reinterpret_cast<GetProcFn>(dlsym(glx, "glXGetProcAddressARB")) : nullptr;
    }();
    return fn;
}

}  // namespace glinterpose
