/*
 * Creates OpenGL or OpenGL ES contexts without surfaces on EGL's Mesa surfaceless platform, so
 * rendering needs no window system. Every GlContext shares one process-wide display, counted under
 * a mutex: AcquireDisplay initialises it for the first user, and ReleaseDisplay terminates it when
 * the last user goes. Create builds the context, makes it current briefly to read back the version
 * the driver gave, and uses CurrentGuard to put the caller's current context back. MakeCurrent
 * also loads the host GL functions that the code reaches through GL().
 */
#include "headless/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "headless/host_gl.h"

namespace headless {
namespace {

// One EGL display for the whole process. eglTerminate is not reference
// counted by EGL, so terminating it under one context would pull the display
// out from under the others: we count users ourselves.
std::mutex g_display_mutex;
EGLDisplay g_display = EGL_NO_DISPLAY;
int g_display_users = 0;

std::string EglErrorText(const std::string& what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return what + " failed (EGL error " + code + ")";
}

bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    // Matches only whole names: in "EGL_X_y EGL_X", the first hit on EGL_X is followed by '_' and
    // is skipped; the search resumes n characters on and finds the second.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool starts = (p == list || p[-1] == ' ');
        const bool ends = (p[n] == '\0' || p[n] == ' ');
        if (starts && ends) return true;
    }
    return false;
}

EGLDisplay AcquireDisplay(std::string* error) {
    std::lock_guard<std::mutex> lock(g_display_mutex);
    // Later users share the initialised display; a failed first attempt leaves the count at 0, so
    // the next call tries again.
    if (g_display_users > 0) {
        ++g_display_users;
        return g_display;
    }
    // Querying EGL_NO_DISPLAY gives the client extensions, which name the platforms available
    // before any display exists.
    const char* client_ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client_ext, "EGL_MESA_platform_surfaceless")) {
        *error = "EGL has no Mesa surfaceless platform (EGL_MESA_platform_surfaceless)";
        return EGL_NO_DISPLAY;
    }
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display == nullptr) {
        *error = "EGL has no eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        *error = EglErrorText("eglGetPlatformDisplayEXT(surfaceless)");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        *error = EglErrorText("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    g_display = display;
    g_display_users = 1;
    return display;
}

void ReleaseDisplay() {
    std::lock_guard<std::mutex> lock(g_display_mutex);
    // The count only drops while a user holds the display, so an extra release cannot make it
    // negative.
    if (g_display_users > 0 && --g_display_users == 0) {
#ifndef NACREL_SANITIZED
        eglTerminate(g_display);
#endif
        // Under the sanitizers the display stays initialised: terminating it
        // unloads the driver, and LeakSanitizer could then no longer name the
        // driver's frames in its report, nor match them to its suppressions.
        g_display = EGL_NO_DISPLAY;
    }
}

// Keeps whatever context the caller had current, so creating a second context
// never silently switches the first one out.
struct CurrentGuard {
    // The members are read when the guard is built, capturing the calling thread's current
    // display, context and surfaces.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext context = eglGetCurrentContext();
    EGLSurface draw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface read = eglGetCurrentSurface(EGL_READ);
    ~CurrentGuard() {
        if (context != EGL_NO_CONTEXT) {
            eglMakeCurrent(display, draw, read, context);
        } else {
            // When nothing was current before, whatever Create made current is released.
            EGLDisplay d = eglGetCurrentDisplay();
            if (d != EGL_NO_DISPLAY) eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
    }
};

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(std::string* error, int major, int minor, Profile profile) {
    std::string local_error;
    if (error == nullptr) error = &local_error;

    EGLDisplay display = AcquireDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->display_ = display;  // the destructor releases the display from here on

    const char* display_ext = eglQueryString(display, EGL_EXTENSIONS);
    if (!HasExtension(display_ext, "EGL_KHR_surfaceless_context")) {
        *error = "EGL display lacks EGL_KHR_surfaceless_context";
        return nullptr;
    }
    ctx->api_ = profile == Profile::kEs ? EGL_OPENGL_ES_API : EGL_OPENGL_API;
    if (!eglBindAPI(ctx->api_)) {
        *error = EglErrorText("eglBindAPI");
        return nullptr;
    }

    // Null stands for no config and is passed as is when the display supports
    // EGL_KHR_no_config_context; otherwise one config that can render the chosen API is picked.
    EGLConfig config = nullptr;  // EGL_NO_CONFIG_KHR
    if (!HasExtension(display_ext, "EGL_KHR_no_config_context")) {
        const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, profile == Profile::kEs ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                         EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, config_attribs, &config, 1, &count) || count < 1) {
            *error = "EGL offers no config that renders OpenGL";
            return nullptr;
        }
    }

    const EGLint context_attribs[] = {
        EGL_CONTEXT_MAJOR_VERSION, major,
        EGL_CONTEXT_MINOR_VERSION, minor,
        EGL_CONTEXT_OPENGL_PROFILE_MASK,
        profile == Profile::kCore ? EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT : EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE,
    };
    // The ES attributes leave out the profile mask, which applies only to desktop OpenGL contexts.
    const EGLint es_context_attribs[] = {
        EGL_CONTEXT_MAJOR_VERSION, major,
        EGL_CONTEXT_MINOR_VERSION, minor,
        EGL_NONE,
    };
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT,
                                          profile == Profile::kEs ? es_context_attribs : context_attribs);
    if (context == EGL_NO_CONTEXT) {
        *error = EglErrorText(std::string("eglCreateContext(OpenGL ") +
                              (profile == Profile::kCore ? "core " : profile == Profile::kEs ? "ES " : "compatibility ") +
                              std::to_string(major) + "." +
                              std::to_string(minor) + ")");
        return nullptr;
    }
    ctx->context_ = context;

    // Read back what the driver gave, leaving the caller's current context alone.
    CurrentGuard guard;
    // guard, declared after ctx, is destroyed first on every return below, so the caller's context
    // is back in place before a failed ctx is destroyed.
    if (!ctx->MakeCurrent(error)) return nullptr;
    const HostGL& gl = GL();
    GLint got_major = 0, got_minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &got_major);
    gl.GetIntegerv(GL_MINOR_VERSION, &got_minor);
    ctx->major_ = got_major;
    ctx->minor_ = got_minor;
    const GLubyte* version = gl.GetString(GL_VERSION);
    const GLubyte* renderer = gl.GetString(GL_RENDERER);
    ctx->version_ = version ? reinterpret_cast<const char*>(version) : "";
    ctx->renderer_ = renderer ? reinterpret_cast<const char*>(renderer) : "";
    // Versions compare as major*100+minor: asking for 4.6 and getting 4.5 gives 405 < 406 and
    // fails, while 4.5 for a 3.3 request passes.
    if (got_major * 100 + got_minor < major * 100 + minor) {
        *error = "driver gave OpenGL " + ctx->version_ + ", below the " + std::to_string(major) + "." +
                 std::to_string(minor) + " asked for";
        return nullptr;
    }
    return ctx;
}

GlContext::~GlContext() {
    // The context is destroyed before the display reference is dropped, since the last release may
    // terminate the display.
    if (context_ != nullptr) {
        // Released first when it is current here, so this thread is not left with a destroyed
        // context current.
        if (IsCurrent()) ReleaseCurrent();
        eglDestroyContext(display_, context_);
    }
    // display_ is set only after AcquireDisplay succeeded, so each GlContext releases exactly the
    // one reference it took.
    if (display_ != nullptr) ReleaseDisplay();
}

bool GlContext::MakeCurrent(std::string* error) {
    // eglMakeCurrent acts on the API bound on the calling thread, which may differ from the one
    // Create bound.
    eglBindAPI(api_);  // the bound API is per thread
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        if (error) *error = EglErrorText("eglMakeCurrent");
        return false;
    }
    std::string load_error;
    // If the host GL functions fail to load, the call fails with LoadHostGL's message, even though
    // the context stays current.
    if (LoadHostGL(&load_error) == nullptr) {
        if (error) *error = load_error;
        return false;
    }
    return true;
}

void GlContext::ReleaseCurrent() {
    eglBindAPI(api_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GlContext::IsCurrent() const {
    // eglGetCurrentContext is per thread, so this is true only on the thread that made the context
    // current.
    return context_ != nullptr && eglGetCurrentContext() == context_;
}

}  // namespace headless
