/*
 * Makes a core-profile OpenGL context on a window that is never shown. Create registers the window
 * class once, then gets the ARB entry points through a throw-away legacy context on a throw-away
 * window. It then makes the real window, picks its pixel format (the ARB chooser first, the legacy
 * one as fallback) and creates the core context. Finally it checks the version and profile the
 * driver actually gave, using glGetString and glGetIntegerv taken from opengl32.dll. A KeepCurrent
 * guard puts back whatever was current before Create, on every return path. The destructor frees
 * the context, device context and window in the reverse of that order, and MakeCurrent also loads
 * the host GL table.
 */
#include "wgl_context.h"

#include <GL/glcorearb.h>

#include "headless/host_gl.h"

namespace wintest {
namespace {

// From WGL_ARB_create_context, WGL_ARB_create_context_profile and
// WGL_ARB_pixel_format.
constexpr int kWglContextMajorVersion = 0x2091;
constexpr int kWglContextMinorVersion = 0x2092;
constexpr int kWglContextProfileMask = 0x9126;
constexpr int kWglContextCoreProfileBit = 0x0001;
// Attribute names for wglChoosePixelFormatARB; each is followed by its value in a zero-terminated
// list.
constexpr int kWglDrawToWindow = 0x2001;
constexpr int kWglSupportOpenGl = 0x2010;
constexpr int kWglDoubleBuffer = 0x2011;
constexpr int kWglPixelType = 0x2013;
constexpr int kWglTypeRgba = 0x202B;
constexpr int kWglColorBits = 0x2014;
constexpr int kWglAlphaBits = 0x201B;
constexpr int kWglDepthBits = 0x2022;
constexpr int kWglStencilBits = 0x2023;

using CreateContextAttribsFn = HGLRC(WINAPI*)(HDC, HGLRC, const int*);
using ChoosePixelFormatFn = BOOL(WINAPI*)(HDC, const int*, const FLOAT*, UINT, int*, UINT*);
using GetStringFn = const GLubyte*(WINAPI*)(GLenum);
using GetIntegervFn = void(WINAPI*)(GLenum, GLint*);

constexpr wchar_t kWindowClass[] = L"NacrelWglHostWindow";

bool RegisterWindowClass() {
    // The static local runs the lambda once per process, and its result, failure included, is
    // cached and never retried; a class already registered in this process still counts as
    // success.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_OWNDC;  // one device context per window, kept for the context's life
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// A window that is never shown.
HWND HiddenWindow() {
    // WS_VISIBLE is absent, so the window only supplies a device context; its size does not matter
    // because rendering goes to framebuffer objects.
    return CreateWindowExW(0, kWindowClass, L"Nacrel WGL host", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           0, 0, 64, 64, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Used both for the bootstrap window and as the fallback when the ARB chooser is missing or finds
// nothing.
PIXELFORMATDESCRIPTOR BasicPixelFormat() {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

template <class Fn>
Fn WglProc(const char* name) {
    // Through void(*)() so that the compiler accepts the change of function type.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(wglGetProcAddress(name)));
}

template <class Fn>
Fn OpenGl32Proc(const char* name) {
    // opengl32.dll exports the OpenGL 1.1 functions itself, and wglGetProcAddress does not hand
    // those out, so glGetString and glGetIntegerv are looked up here instead.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"opengl32.dll"), name)));
}

struct ArbEntryPoints {
    CreateContextAttribsFn createContextAttribs = nullptr;
    ChoosePixelFormatFn choosePixelFormat = nullptr;
};

// WGL gives out wglCreateContextAttribsARB only while some context is current:
// a legacy context on a throw-away window serves, then goes.
bool LoadArbEntryPoints(ArbEntryPoints* out, std::string* error) {
    // A window's pixel format can be set only once, so the bootstrap gets its own window rather
    // than fixing the real window's format early.
    HWND window = HiddenWindow();
    if (window == nullptr) {
        *error = "CreateWindowExW failed (" + std::to_string(GetLastError()) + ")";
        return false;
    }
    HDC dc = GetDC(window);
    const PIXELFORMATDESCRIPTOR pfd = BasicPixelFormat();
    const int format = ChoosePixelFormat(dc, &pfd);
    bool ok = false;
    if (format == 0 || !SetPixelFormat(dc, format, &pfd)) {
        *error = "no OpenGL pixel format for the bootstrap window (" + std::to_string(GetLastError()) + ")";
    } else if (HGLRC legacy = wglCreateContext(dc)) {
        if (wglMakeCurrent(dc, legacy)) {
            out->createContextAttribs = WglProc<CreateContextAttribsFn>("wglCreateContextAttribsARB");
            out->choosePixelFormat = WglProc<ChoosePixelFormatFn>("wglChoosePixelFormatARB");
            // Only wglCreateContextAttribsARB is required; a null wglChoosePixelFormatARB is
            // handled by SetWindowPixelFormat's fallback.
            ok = out->createContextAttribs != nullptr;
            if (!ok) *error = "the driver offers no wglCreateContextAttribsARB";
            // Released before deletion; the caller's context is put back later by the KeepCurrent
            // in Create.
            wglMakeCurrent(nullptr, nullptr);
        } else {
            *error = "wglMakeCurrent failed on the legacy context (" + std::to_string(GetLastError()) + ")";
        }
        wglDeleteContext(legacy);
    } else {
        *error = "wglCreateContext failed (" + std::to_string(GetLastError()) + ")";
    }
    // Reached on every path once the DC was taken, so the bootstrap window never outlives this
    // call.
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return ok;
}

bool SetWindowPixelFormat(HDC dc, const ArbEntryPoints& arb, std::string* error) {
    int format = 0;
    if (arb.choosePixelFormat != nullptr) {
        // Asks for the same format BasicPixelFormat describes, as zero-terminated name/value
        // pairs.
        const int attributes[] = {kWglDrawToWindow, 1, kWglSupportOpenGl, 1, kWglDoubleBuffer, 1,
                                  kWglPixelType,    kWglTypeRgba, kWglColorBits, 32, kWglAlphaBits, 8,
                                  kWglDepthBits,    24, kWglStencilBits, 8, 0};
        UINT count = 0;
        // At most one format is asked for; a failed call or zero matches leaves format at 0, which
        // selects the legacy chooser below.
        if (!arb.choosePixelFormat(dc, attributes, nullptr, 1, &format, &count) || count == 0) format = 0;
    }
    PIXELFORMATDESCRIPTOR pfd = BasicPixelFormat();
    if (format == 0) format = ChoosePixelFormat(dc, &pfd);
    // DescribePixelFormat overwrites pfd with the chosen format's real description, so
    // SetPixelFormat receives a descriptor that matches the format.
    if (format == 0 || !DescribePixelFormat(dc, format, sizeof pfd, &pfd) || !SetPixelFormat(dc, format, &pfd)) {
        *error = "no OpenGL pixel format for the host window (" + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

// Records the DC and context current on this thread at construction and makes them current again
// at destruction; when nothing was current, both are null and that state is restored.
class KeepCurrent {
public:
    KeepCurrent() : dc_(wglGetCurrentDC()), context_(wglGetCurrentContext()) {}
    ~KeepCurrent() { wglMakeCurrent(dc_, context_); }

private:
    HDC dc_;
    HGLRC context_;
};

}  // namespace

std::unique_ptr<WglContext> WglContext::Create(std::string* error, int major, int minor) {
    std::string localError;
    // Lets callers pass a null error and still run every error assignment below.
    if (error == nullptr) error = &localError;
    if (!RegisterWindowClass()) {
        *error = "RegisterClassExW failed (" + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // Declared before any wglMakeCurrent, so even the success path, which makes the new context
    // current, ends with the caller's context current again.
    KeepCurrent keep;
    ArbEntryPoints arb;
    if (!LoadArbEntryPoints(&arb, error)) return nullptr;

    // Held in a unique_ptr so each early return runs the destructor, which frees whatever window,
    // DC or context was made so far.
    std::unique_ptr<WglContext> context(new WglContext());
    context->window_ = HiddenWindow();
    if (context->window_ == nullptr) {
        *error = "CreateWindowExW failed (" + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    context->dc_ = GetDC(context->window_);
    if (!SetWindowPixelFormat(context->dc_, arb, error)) return nullptr;

    // For example, Create(error, 4, 1) asks for version 4.1 with the core profile bit; the 0 ends
    // the list.
    const int attributes[] = {kWglContextMajorVersion, major, kWglContextMinorVersion, minor,
                              kWglContextProfileMask, kWglContextCoreProfileBit, 0};
    context->context_ = arb.createContextAttribs(context->dc_, nullptr, attributes);
    if (context->context_ == nullptr) {
        *error = "wglCreateContextAttribsARB gave no OpenGL " + std::to_string(major) + "." + std::to_string(minor) +
                 " core context (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    if (!wglMakeCurrent(context->dc_, context->context_)) {
        *error = "wglMakeCurrent failed on the core context (" + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // These queries read the current context, so they come only after the new one was made
    // current.
    const auto getString = OpenGl32Proc<GetStringFn>("glGetString");
    const auto getIntegerv = OpenGl32Proc<GetIntegervFn>("glGetIntegerv");
    if (getString == nullptr || getIntegerv == nullptr) {
        *error = "opengl32.dll exports no glGetString/glGetIntegerv";
        return nullptr;
    }
    const char* version = reinterpret_cast<const char*>(getString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(getString(GL_RENDERER));
    context->version_ = version != nullptr ? version : "";
    context->renderer_ = renderer != nullptr ? renderer : "";
    // GL_MAJOR_VERSION and GL_MINOR_VERSION are read as integers, so no version string has to be
    // parsed.
    getIntegerv(GL_MAJOR_VERSION, &context->major_);
    getIntegerv(GL_MINOR_VERSION, &context->minor_);
    GLint profile = 0;
    getIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    context->core_ = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    // Versions compare as major*100+minor: a 4.1 request is 401, so a driver giving 4.6 (406)
    // passes and one giving 3.3 (303) fails; a compatibility profile fails too.
    if (context->major_ * 100 + context->minor_ < major * 100 + minor || !context->core_) {
        *error = "asked for OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " core, got " +
                 context->version_;
        return nullptr;
    }
    return context;
}

WglContext::~WglContext() {
    if (context_ != nullptr) {
        // Unbinds first only when this context is current on the calling thread, so the thread is
        // not left with a deleted context current.
        if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
    }
    // The DC is released before its window is destroyed, the reverse of how Create took them.
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
    if (window_ != nullptr) DestroyWindow(window_);
}

bool WglContext::MakeCurrent(std::string* error) {
    if (!wglMakeCurrent(dc_, context_)) {
        if (error) *error = "wglMakeCurrent failed (" + std::to_string(GetLastError()) + ")";
        return false;
    }
    // Success needs both the context current and the host GL table loaded.
    return headless::LoadHostGL(error) != nullptr;
}

void WglContext::ReleaseCurrent() {
    // Does nothing when another context is current, so ReleaseCurrent never disturbs a context it
    // does not own.
    if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
}

}  // namespace wintest
