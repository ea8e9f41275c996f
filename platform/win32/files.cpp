// File access by UTF-8 path through the wide-character CRT calls, so that folders
// with names outside the ANSI code page work.
#include "windows_lean.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <wchar.h>

#include "../platform.h"
#include "text.h"

namespace platform {

bool FileExists(const std::string& utf8Path) {
    const win32::WidePath path(utf8Path);
    if (!path.ok()) return false;
    struct _stat64 info;
    return _wstat64(path.c_str(), &info) == 0;
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
    const win32::WidePath path(utf8Path);
    if (!path.ok() || mode == nullptr) return nullptr;
    wchar_t wideMode[16];  // modes are short ASCII ("ab", "rb", ...)
    std::size_t i = 0;
    for (; mode[i] != '\0'; ++i) {
        if (i + 1 >= sizeof wideMode / sizeof wideMode[0]) return nullptr;
        wideMode[i] = static_cast<wchar_t>(static_cast<unsigned char>(mode[i]));
    }
    wideMode[i] = L'\0';
    return _wfopen(path.c_str(), wideMode);
}

}  // namespace platform
