// A host's OpenGL context on Windows: a hidden window with a WGL OpenGL core
// context of at least the requested version, made through
// wglCreateContextAttribsARB (found through a throw-away legacy context, the
// only way WGL hands it out).
//
// Several contexts may live on one thread; they share no objects. Rendering goes
// to framebuffer objects, so the windows are never shown.
#pragma once

#include <memory>
#include <string>

#include "win32_lean.h"

namespace wintest {

class WglContext {
public:
    // Null and *error filled when no such context can be made. The context
    // current before the call stays current.
    static std::unique_ptr<WglContext> Create(std::string* error, int major = 4, int minor = 1);
    ~WglContext();
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

    // Makes this context current on the calling thread, and loads the headless
    // host's GL table (headless/host_gl.h) on first use.
    bool MakeCurrent(std::string* error = nullptr);
    void ReleaseCurrent();

    int Major() const { return major_; }
    int Minor() const { return minor_; }
    bool Core() const { return core_; }
    const std::string& VersionString() const { return version_; }
    const std::string& RendererString() const { return renderer_; }
    HGLRC Handle() const { return context_; }

private:
    WglContext() = default;

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC context_ = nullptr;
    int major_ = 0;
    int minor_ = 0;
    bool core_ = false;
    std::string version_;
    std::string renderer_;
};

}  // namespace wintest
