/*
 * Builds the dlfcn.h and EGL/egl.h calls on Win32. dlopen turns a UTF-8 path into an absolute wide
 * path with backslashes before LoadLibraryW, and dlsym and dlclose call GetProcAddress and
 * FreeLibrary. Each failure leaves a thread-local message that dlerror hands out once and then
 * clears. eglGetProcAddress asks wglGetProcAddress first and falls back to opengl32.dll's own
 * exports.
 */
#include "dlfcn.h"
#include "EGL/egl.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

// The flag is kept apart from the text so that dlerror can clear the error without freeing the
// string it just returned. That pointer stays valid until the next failure in this thread.
thread_local std::string t_error;
thread_local bool t_hasError = false;

void SetError(const std::string& what, DWORD code) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of a buffer it allocated into text, hence
    // the cast of &text, and LocalFree releases it below. When no message exists for the code,
    // text stays null.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    t_error = what + ": error " + std::to_string(code);
    if (text != nullptr) {
        std::string reason(text);
        LocalFree(text);
        // System messages end in a line break, which would split the one-line error; trailing CR,
        // LF and spaces are cut off.
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
            reason.pop_back();
        t_error += " (" + reason + ")";
    }
    t_hasError = true;
}

std::wstring Wide(const char* utf8) {
    // Length -1 makes n count the terminator. MB_ERR_INVALID_CHARS makes invalid UTF-8 return 0,
    // and that comes back as an empty string. An empty input also comes back empty and is refused
    // below.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &out[0], n);
    out.pop_back();  // the terminator counted by n
    return out;
}

// wglGetProcAddress reports a missing function as null or, with some drivers,
// as one of these small values.
bool IsMissing(PROC p) {
    const auto v = reinterpret_cast<intptr_t>(p);
    // Exactly 0, 1, 2, 3 and -1 are treated as absent. Any other value is taken as a function.
    return v == 0 || v == 1 || v == 2 || v == 3 || v == -1;
}

}  // namespace

void* dlopen(const char* utf8Path, int /*flags*/) {
    if (utf8Path == nullptr) {
        // dlopen(NULL) means the program itself.
        return GetModuleHandleW(nullptr);
    }
    std::wstring path = Wide(utf8Path);
    if (path.empty()) {
        t_error = std::string("not a UTF-8 path: ") + utf8Path;
        t_hasError = true;
        return nullptr;
    }
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    // The first call, with size 0, returns the length needed including the terminator. The second
    // call returns the length without it, so resizing to got drops the terminator.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        SetError(std::string("GetFullPathNameW ") + utf8Path, GetLastError());
        return nullptr;
    }
    std::wstring full(size, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    full.resize(got);
    HMODULE module = LoadLibraryW(full.c_str());
    if (module == nullptr) {
        SetError(std::string("LoadLibraryW ") + utf8Path, GetLastError());
        return nullptr;
    }
    return module;
}

void* dlsym(void* handle, const char* name) {
    FARPROC p = GetProcAddress(static_cast<HMODULE>(handle), name);
    if (p == nullptr) {
        SetError(std::string("GetProcAddress ") + name, GetLastError());
        return nullptr;
    }
    return reinterpret_cast<void*>(p);
}

int dlclose(void* handle) {
    if (FreeLibrary(static_cast<HMODULE>(handle))) return 0;
    SetError("FreeLibrary", GetLastError());
    return -1;
}

const char* dlerror() {
    // Returns null while no failure is pending. A second call right after a failure also returns
    // null.
    if (!t_hasError) return nullptr;
    t_hasError = false;
    return t_error.c_str();
}

__eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* procname) {
    PROC p = wglGetProcAddress(procname);
    if (IsMissing(p)) {
        // Looked up only once per process. GetModuleHandleW does not load the DLL, so it is null
        // if opengl32.dll is not already loaded.
        static const HMODULE opengl32 = GetModuleHandleW(L"opengl32.dll");
        p = opengl32 != nullptr ? GetProcAddress(opengl32, procname) : nullptr;
    }
    // The opengl32 export is judged by the same rule, so a missing entry point is always returned
    // as null.
    if (IsMissing(p)) return nullptr;
    return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(p);
}
