#include "headless/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "headless/file_checks.h"

namespace headless {

PendingFile::~PendingFile() { Discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept : final_(std::move(other.final_)), temp_(std::move(other.temp_)) {
    other.temp_.clear();
}

bool PendingFile::Reserve(const std::string& final_path, std::string* error) {
    Discard();
    std::string why;
    if (!CheckWriteTarget(final_path, &why)) {
        *error = "cannot write '" + final_path + "': " + why;
        return false;
    }
    const size_t slash = final_path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "" : final_path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
    // ".<name>.partial-XXXXXX" must itself be a legal name: a final name
    // near NAME_MAX (255 bytes) keeps only its start in the temporary one.
    constexpr size_t kNameMax = 255, kDecoration = sizeof(".") - 1 + sizeof(".partial-XXXXXX") - 1;
    const std::string stem = name.substr(0, std::min(name.size(), kNameMax - kDecoration));
    // Created with mode 0666 so the kernel applies the user's umask, as for
    // any new file; exclusively, so the file is ours alone.
    static std::atomic<unsigned> counter{0};
    std::mt19937 random(std::random_device{}() ^ (unsigned(getpid()) << 16) ^ counter++);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string path;
    int fd = -1, err = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string suffix;
        for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
        path = dir + "." + stem + ".partial-" + suffix;
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = fd < 0 ? errno : 0;
        if (fd < 0 && err != EEXIST) break;
    }
    if (fd < 0) {
        why = std::strerror(err);
        struct stat folder {};
        if (err == ENOENT && stat(dir.empty() ? "." : dir.c_str(), &folder) != 0)
            why = "folder '" + dir + "' does not exist";
        *error = "cannot write '" + final_path + "': " + why;
        return false;
    }
    close(fd);
    temp_ = path;
    final_ = final_path;
    return true;
}

bool PendingFile::Commit(std::string* error) {
    if (temp_.empty()) {
        *error = "internal: nothing to commit for '" + final_ + "'";
        return false;
    }
    const auto fail = [&](const std::string& why) {
        *error = "cannot write '" + final_ + "': " + why;
        Discard();
        return false;
    };
    // The data on disk before the name: a delayed allocation that finds the
    // disk full says so at fsync, not at write.
    const int fd = open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    const bool synced = fsync(fd) == 0;
    const int sync_errno = errno;
    close(fd);
    if (!synced) return fail(std::strerror(sync_errno));
    // Looked at again: the name may have become a device or a folder while
    // the file was written.
    std::string why;
    if (!CheckWriteTarget(final_, &why)) return fail(why);
    if (std::rename(temp_.c_str(), final_.c_str()) != 0) return fail(std::strerror(errno));
    temp_.clear();
    return true;
}

void PendingFile::Discard() {
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
    PendingFile file;
    if (!file.Reserve(path, error)) return false;
    std::FILE* f = std::fopen(file.TempPath().c_str(), "wb");
    int failure = f == nullptr ? errno : 0;
    if (f != nullptr) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) failure = errno;
        if (std::fclose(f) != 0 && failure == 0) failure = errno;
    }
    if (failure != 0) {
        *error = "cannot write '" + path + "': " + std::strerror(failure);
        return false;
    }
    return file.Commit(error);
}

}  // namespace headless
