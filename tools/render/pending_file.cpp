#include "render/pending_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace render {

PendingFile::~PendingFile() { Discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept : final_(std::move(other.final_)), temp_(std::move(other.temp_)) {
    other.temp_.clear();
}

Status PendingFile::Reserve(const std::string& final_path) {
    Discard();
    if (final_path.empty() || final_path.back() == '/')
        return Fail(kExitOutput, "cannot write '" + final_path + "': not a file name");
    struct stat st {};
    if (stat(final_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(kExitOutput, "cannot write '" + final_path + "': it is a folder");
    const size_t slash = final_path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : final_path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
    std::string pattern = dir + "." + name + ".partial-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) {
        const int err = errno;
        std::string why = std::strerror(err);
        struct stat folder {};
        if (err == ENOENT && stat(dir.empty() ? "." : dir.c_str(), &folder) != 0)
            why = "folder '" + dir + "' does not exist";
        return Fail(kExitOutput, "cannot write '" + final_path + "': " + why);
    }
    // mkstemp makes the file private (0600); a finished render should get the
    // permissions any new file of the user gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    final_ = final_path;
    temp_ = buf.data();
    return Status::Ok();
}

Status PendingFile::Commit() {
    if (temp_.empty()) return Fail(kExitOutput, "internal: nothing to commit for '" + final_ + "'");
    if (std::rename(temp_.c_str(), final_.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        Discard();
        return Fail(kExitOutput, "cannot write '" + final_ + "': " + why);
    }
    temp_.clear();
    return Status::Ok();
}

void PendingFile::Discard() {
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace render
