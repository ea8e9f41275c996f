/*
 * Manages an output file that is written under a hidden temporary name beside its final one.
 * Reserve picks that name and creates the empty file; the caller writes to TempPath, then Commit
 * renames it over the final path. Discard, or the destructor, removes the file whenever it was not
 * committed. A non-empty temp_ is the only sign that a temporary file exists and belongs to this
 * object.
 */
#include "render/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace render {

PendingFile::~PendingFile() { Discard(); }

// The moved-from object loses its temporary name, so its destructor cannot unlink the file this
// object now holds.
PendingFile::PendingFile(PendingFile&& other) noexcept : final_(std::move(other.final_)), temp_(std::move(other.temp_)) {
    other.temp_.clear();
}

Status PendingFile::Reserve(const std::string& final_path) {
    // A second Reserve first removes the earlier temporary file.
    Discard();
    if (final_path.empty() || final_path.back() == '/')
        return Fail(kExitOutput, "cannot write '" + final_path + "': not a file name");
    struct stat st {};
    if (stat(final_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(kExitOutput, "cannot write '" + final_path + "': it is a folder");
    const size_t slash = final_path.find_last_of('/');
    // dir keeps its trailing slash, so dir + "." + stem joins directly; an empty dir means the
    // current folder.
    const std::string dir = slash == std::string::npos ? "" : final_path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
    // ".<name>.partial-XXXXXX" must itself be a legal name: a final name
    // near NAME_MAX (255 bytes) keeps only its start in the temporary one.
    constexpr size_t kNameMax = 255, kDecoration = sizeof(".") - 1 + sizeof(".partial-XXXXXX") - 1;
    // kDecoration is 16 bytes, so the stem keeps at most 239 bytes and the temporary name stays
    // within 255.
    const std::string stem = name.substr(0, std::min(name.size(), kNameMax - kDecoration));
    // Created with mode 0666 so the kernel applies the user's umask, as for
    // any new file; exclusively, so the file is ours alone.
    static std::atomic<unsigned> counter{0};
    // The seed mixes device randomness, the process id and a per-process counter, so reservations
    // made close together still draw different names.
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
        // Only a name collision (EEXIST) tries a new name, up to 100 of them; any other error
        // stops at once.
        if (fd < 0 && err != EEXIST) break;
    }
    if (fd < 0) {
        std::string why = std::strerror(err);
        struct stat folder {};
        // The message blames a missing folder only when stat confirms the folder is absent.
        if (err == ENOENT && stat(dir.empty() ? "." : dir.c_str(), &folder) != 0)
            why = "folder '" + dir + "' does not exist";
        return Fail(kExitOutput, "cannot write '" + final_path + "': " + why);
    }
    // The descriptor is not kept; only the path is.
    close(fd);
    temp_ = path;
    final_ = final_path;
    return Status::Ok();
}

Status PendingFile::Commit() {
    if (temp_.empty()) return Fail(kExitOutput, "internal: nothing to commit for '" + final_ + "'");
    // On failure the temporary file is removed, so no partial file is left behind.
    if (std::rename(temp_.c_str(), final_.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        Discard();
        return Fail(kExitOutput, "cannot write '" + final_ + "': " + why);
    }
    // Cleared so that the destructor does not unlink the file that now has the final name.
    temp_.clear();
    return Status::Ok();
}

void PendingFile::Discard() {
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace render
