// File access by UTF-8 path: the native encoding here, so the paths pass through.
#include "../platform.h"

#include <sys/stat.h>

namespace platform {

bool FileExists(const std::string& utf8Path) {
    struct stat info {};
    return ::stat(utf8Path.c_str(), &info) == 0;
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
    return std::fopen(utf8Path.c_str(), mode);
}

}  // namespace platform
