// Plugin::LoadPrivateCopy: how every tool loads the plug-in file a user names.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "headless/file_checks.h"
#include "headless/plugin.h"

namespace headless {
namespace {

// Reads exactly `size` bytes starting at `offset`, looping because pread may return fewer. End of
// file (n == 0) fails just like an error, so a file shorter than asked never leaves part of `data`
// unfilled. pread leaves the descriptor's position alone, so a later read() on the same descriptor
// starts where it would have.
bool ReadAt(int fd, void* data, size_t size, uint64_t offset) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// Copies `size` bytes of `in` to `out`. False on a read or write failure or
// when the source ends early (a build still writing it).
bool CopyBytes(int in, int out, uint64_t size, std::string* why) {
    char buf[1 << 16];
    uint64_t done = 0;
    while (done < size) {
        // Each read is capped at the 64 KiB buffer: for a size of 100000, the reads ask for 65536
        // and then 34464 bytes.
        const size_t want = size - done < sizeof buf ? size_t(size - done) : sizeof buf;
        const ssize_t n = read(in, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = n == 0 ? "it became shorter while it was copied" : std::strerror(errno);
            return false;
        }
        // write may take fewer bytes than offered, so this loops until the whole chunk just read
        // is out before the next read.
        for (ssize_t put = 0; put < n;) {
            const ssize_t w = write(out, buf + put, size_t(n - put));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                *why = "its private copy cannot be written: " + std::string(std::strerror(errno));
                return false;
            }
            put += w;
        }
        done += uint64_t(n);
    }
    return true;
}

// Uses $TMPDIR, or /tmp when it is unset or empty. mkdtemp fills in the six X's in place and
// creates the folder itself. On failure it returns an empty string with *why set, and the caller
// tests for that empty string.
std::string PrivateFolder(std::string* why) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/ffgl-plugin-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        *why = "no private folder for its copy: " + std::string(std::strerror(errno));
        return "";
    }
    return folder;
}

// Returns the text after the last slash, or the whole path when there is none: "a/b/fx.so" gives
// "fx.so".
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a `to` that contains `from` is not matched
    // again. An empty `from` replaces nothing.
    for (size_t at = 0; !from.empty() && (at = text->find(from, at)) != std::string::npos; at += to.size())
        text->replace(at, from.size(), to);
}

}  // namespace

// Compares the sizes the 64-bit ELF header and program headers state with the file's real size
// from fstat, so a file cut short is refused. *why is set on every false return.
bool ElfLooksWhole(int fd, std::string* why) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    const uint64_t size = uint64_t(st.st_size);
    const auto fail = [&](const std::string& text) {
        *why = "it is not a whole plug-in: " + text;
        return false;
    };
    Elf64_Ehdr eh{};
    if (!ReadAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
        return fail("no ELF header");
    // The program headers are read straight into Elf64_Phdr values, so their stated entry size
    // must match that type.
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_phentsize != sizeof(Elf64_Phdr)) return fail("not a 64-bit ELF file");
    // Example: e_phoff 64 with 9 headers of 56 bytes needs a file of at least 568 bytes.
    if (eh.e_phoff + uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr) > size) return fail("its program headers are cut off");
    // An e_shoff of 0 means there is no section table, so the table is only measured when e_shoff
    // is set.
    if (eh.e_shoff != 0 && eh.e_shoff + uint64_t(eh.e_shnum) * eh.e_shentsize > size)
        return fail("shorter (" + std::to_string(size) + " bytes) than its section table says");
    std::vector<Elf64_Phdr> ph(eh.e_phnum);
    if (!ReadAt(fd, ph.data(), ph.size() * sizeof(Elf64_Phdr), eh.e_phoff))
        return fail("its program headers cannot be read");
    // Only PT_LOAD segments are checked, since those are the ones mapped from the file's bytes.
    for (const Elf64_Phdr& p : ph)
        if (p.p_type == PT_LOAD && p.p_offset + p.p_filesz > size)
            return fail("shorter (" + std::to_string(size) + " bytes) than its segments say");
    return true;
}

// The source is opened as a regular file and checked. It is then copied into a fresh private
// folder and the copy is checked again, and Load runs on the copy. The copy and its folder are
// removed whether or not loading worked. Error texts name the user's path, never the copy.
std::unique_ptr<Plugin> Plugin::LoadPrivateCopy(const std::string& path, std::string* error) {
    std::string why;
    const auto fail = [&](const std::string& text) {
        *error = "cannot load plug-in '" + path + "': " + text;
        return nullptr;
    };
    const int in = OpenRegularFile(path, &why);
    if (in < 0) return fail(why);
    struct stat st {};
    // The source is checked first, so a FIFO's worth of junk or a file cut
    // short is refused before anything is copied...
    if (fstat(in, &st) != 0 || !ElfLooksWhole(in, &why)) {
        close(in);
        // When fstat failed, ElfLooksWhole never ran and `why` is empty, so errno from fstat gives
        // the reason.
        return fail(why.empty() ? std::strerror(errno) : why);
    }
    const std::string folder = PrivateFolder(&why);
    if (folder.empty()) {
        close(in);
        return fail(why);
    }
    const std::string copy = folder + "/" + BaseName(path);
    // O_EXCL refuses a name that already exists, even inside the folder just made.
    const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    bool ok = out >= 0;
    if (!ok) why = "its private copy cannot be made: " + std::string(std::strerror(errno));
    // Exactly the size fstat saw is copied. A source that shrinks meanwhile makes CopyBytes fail
    // instead of leaving a short copy.
    ok = ok && CopyBytes(in, out, uint64_t(st.st_size), &why);
    // The close result is checked because it can report a write that failed late. It only replaces
    // `why` when nothing failed earlier, so the first reason is kept.
    if (out >= 0 && close(out) != 0 && ok) {
        why = "its private copy cannot be written: " + std::string(std::strerror(errno));
        ok = false;
    }
    close(in);
    // ... and the copy again, which no build can change any more.
    if (ok) {
        // The copy is opened afresh to run the same ELF check on the bytes actually written.
        const int check = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        ok = check >= 0 && ElfLooksWhole(check, &why);
        if (check >= 0) close(check);
    }
    std::unique_ptr<Plugin> plugin;
    if (ok) {
        plugin = Load(copy, &why);
        // The image stays mapped once loaded: the copy's name is not needed.
        ReplaceAll(&why, copy, path);
        if (plugin) plugin->path_ = path;
    }
    // This runs on every way out once the folder exists. unlink must come first, because rmdir
    // only removes an empty folder.
    unlink(copy.c_str());
    rmdir(folder.c_str());
    if (!plugin) {
        // When `ok` holds, only Load failed, and its message already names the file, so it is
        // passed on without the "cannot load" prefix.
        if (ok) {
            *error = why;  // Load's own words, which name the file
            return nullptr;
        }
        return fail(why);
    }
    return plugin;
}

}  // namespace headless
