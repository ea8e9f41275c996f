#include "headless/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "headless/file_checks.h"

namespace headless {

std::string DescribeBytes(size_t bytes) {
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool ReadTextFile(const std::string& path, size_t max_bytes, std::string* text, std::string* why) {
    // Only a regular file, in the words every tool uses for a FIFO, a
    // device or a folder.
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok) {
        *why = std::strerror(errno);
    } else if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
        *why = "it is larger than " + DescribeBytes(max_bytes);
        ok = false;
    }
    std::string out;
    if (ok) {
        // Read to the limit and one byte past it: a file that grows while it
        // is read is refused the same way.
        out.resize(max_bytes + 1);
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = read(fd, &out[got], out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *why = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            got += size_t(n);
        }
        if (ok && got > max_bytes) {
            *why = "it is larger than " + DescribeBytes(max_bytes);
            ok = false;
        }
        out.resize(got);
    }
    close(fd);
    if (ok) *text = std::move(out);
    return ok;
}

}  // namespace headless
