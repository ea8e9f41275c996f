#include "headless/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace headless {

std::string NotARegularFile(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

int OpenRegularFile(const std::string& path, std::string* why) {
    // stat first: opening some devices has effects of its own (a tape
    // rewinds, a terminal becomes ours), so they are refused unopened.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        *why = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = NotARegularFile(st.st_mode);
        return -1;
    }
    // The name may have been replaced since: what is opened is checked again.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = S_ISREG(st.st_mode) ? std::strerror(errno) : NotARegularFile(st.st_mode);
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool CheckRegularFile(const std::string& path, std::string* why) {
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool CheckWriteTarget(const std::string& path, std::string* why) {
    if (path.empty() || path.back() == '/') {
        *why = path.empty() ? "no file name" : "it is a folder";
        return false;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return true;  // a new file (a missing folder is found on creation)
    *why = NotARegularFile(st.st_mode);
    return why->empty();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace headless
