// Environment look-ups through the process environment block in UTF-16, so that
// values outside the ANSI code page survive. A variable set to the empty string
// counts as set; only ERROR_ENVVAR_NOT_FOUND means "not set".
#include "windows_lean.h"

#include "../platform.h"
#include "text.h"

namespace platform {

bool HasEnv(const char* name) {
    const win32::WidePath wideName(name);
    if (!wideName.ok()) return false;
    // With no buffer the call returns the size needed, terminator included: at
    // least 1 for a variable that exists, even an empty one.
    return GetEnvironmentVariableW(wideName.c_str(), nullptr, 0) > 0;
}

bool GetEnv(const char* name, std::string* value) {
    const win32::WidePath wideName(name);
    if (!wideName.ok()) return false;
    DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) return false;
    if (value == nullptr) return true;
    std::wstring buffer;
    for (;;) {
        buffer.assign(size, L'\0');
        SetLastError(ERROR_SUCCESS);
        const DWORD got = GetEnvironmentVariableW(wideName.c_str(), &buffer[0], size);
        if (got == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;  // removed meanwhile
            value->clear();
            return true;
        }
        if (got < size) {  // fitted: `got` excludes the terminator
            *value = win32::WideToUtf8(buffer.data(), got);
            return true;
        }
        size = got;  // the value grew between the two calls
    }
}

}  // namespace platform
