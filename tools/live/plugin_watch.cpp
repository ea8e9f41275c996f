#include "live/plugin_watch.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace live {

FileStamp StampOf(const char* path) {
    FileStamp s;
    struct stat st {};
    if (stat(path, &st) != 0) return s;
    s.exists = true;
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.size = st.st_size;
    s.inode = st.st_ino;
    return s;
}

bool ChangeDebounce::Observe(const FileStamp& now, double seconds) {
    if (now != seen_) {  // still changing (or changed for the first time)
        seen_ = now;
        since_ = seconds;
        changing_ = now != loaded_;
        return false;
    }
    if (!changing_ || !now.exists || seconds - since_ < quiet_) return false;
    changing_ = false;
    loaded_ = now;
    return true;
}

bool InBuildTree(const std::string& path) {
    std::string dir = path;
    for (int level = 0; level < 6; ++level) {
        const size_t slash = dir.find_last_of('/');
        dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
        if (StampOf((dir + "/CMakeCache.txt").c_str()).exists) return true;
        if (dir == "/" || dir == ".") return false;
    }
    return false;
}

bool PrivateCopy(const std::string& path, std::string* copy, std::string* error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/nacrel-live-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        *error = "no private folder for the plug-in's copy: " + std::string(std::strerror(errno));
        return false;
    }
    const size_t slash = path.find_last_of('/');
    const std::string target = folder + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = in < 0 ? -1 : open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    bool ok = in >= 0 && out >= 0;
    char buf[1 << 16];
    while (ok) {
        const ssize_t n = read(in, buf, sizeof buf);
        if (n == 0) break;
        ok = n > 0 && write(out, buf, size_t(n)) == n;
    }
    const int saved = errno;
    if (out >= 0 && close(out) != 0) ok = false;
    if (in >= 0) close(in);
    if (!ok) {
        *error = "cannot copy '" + path + "': " + std::strerror(saved);
        RemovePrivateCopy(target);
        return false;
    }
    *copy = target;
    return true;
}

void RemovePrivateCopy(const std::string& copy) {
    unlink(copy.c_str());
    const size_t slash = copy.find_last_of('/');
    if (slash != std::string::npos) rmdir(copy.substr(0, slash).c_str());
}

bool ElfLooksWhole(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        *error = "cannot read '" + path + "'";
        return false;
    }
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    Elf64_Ehdr eh{};
    const auto fail = [&](const std::string& why) {
        *error = "'" + path + "' is not a whole plug-in: " + why;
        return false;
    };
    if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
        return fail("no ELF header");
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_phentsize != sizeof(Elf64_Phdr)) return fail("not a 64-bit ELF file");
    if (eh.e_phoff + uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr) > size) return fail("its program headers are cut off");
    if (eh.e_shoff != 0 && eh.e_shoff + uint64_t(eh.e_shnum) * eh.e_shentsize > size)
        return fail("shorter (" + std::to_string(size) + " bytes) than its section table says");
    std::vector<Elf64_Phdr> ph(eh.e_phnum);
    in.seekg(static_cast<std::streamoff>(eh.e_phoff));
    if (!in.read(reinterpret_cast<char*>(ph.data()), std::streamsize(ph.size() * sizeof(Elf64_Phdr))))
        return fail("its program headers cannot be read");
    for (const Elf64_Phdr& p : ph)
        if (p.p_type == PT_LOAD && p.p_offset + p.p_filesz > size)
            return fail("shorter (" + std::to_string(size) + " bytes) than its segments say");
    return true;
}

}  // namespace live
