// An OpenGL core context with no window: EGL's Mesa surfaceless platform.
//
// Several contexts may live in one process (tests use a second one to check
// that per-context objects are kept apart); they share one EGL display, which
// is terminated when the last context goes. Contexts do not share objects.
#pragma once

#include <memory>
#include <string>

namespace headless {

class GlContext {
public:
    // kEs: an OpenGL ES context, what a host may probe with before its real one.
    enum class Profile { kCore, kCompatibility, kEs };

    // Asks for an OpenGL `major`.`minor` context of the profile (core unless
    // said otherwise) and accepts any higher version. Returns null and fills
    // *error (never aborts) when EGL, the surfaceless platform or a suitable
    // context is unavailable. The context current before the call stays current.
    static std::unique_ptr<GlContext> Create(std::string* error, int major = 4, int minor = 1,
                                             Profile profile = Profile::kCore);

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes this context current on the calling thread and loads the host's
    // GL table (host_gl.h) on first use.
    bool MakeCurrent(std::string* error = nullptr);
    // Leaves the calling thread with no current context.
    void ReleaseCurrent();
    bool IsCurrent() const;

    // The version the driver actually gave (e.g. 4.5 for a 4.1 request).
    int Major() const { return major_; }
    int Minor() const { return minor_; }
    const std::string& VersionString() const { return version_; }    // GL_VERSION
    const std::string& RendererString() const { return renderer_; }  // GL_RENDERER

    // The EGLContext handle, for code that keys resources per context.
    void* NativeHandle() const { return context_; }

private:
    GlContext() = default;

    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    unsigned api_ = 0;         // the EGL client API it belongs to
    int major_ = 0;
    int minor_ = 0;
    std::string version_;
    std::string renderer_;
};

}  // namespace headless
