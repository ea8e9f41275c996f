/*
 * Parses "passes ms:" lines into name and time pairs, and runs the capture that routes standard
 * error through a pipe. Start saves the real standard error, puts the pipe's write end in its
 * place and starts Run on a thread; Run echoes every byte back to the saved descriptor and stores
 * each parsed line under the mutex, where Latest copies it. The destructor restores standard
 * error, which closes the last write end, so Run sees end of file and the join can finish.
 */
#include "live/pass_times.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <cstdlib>
#include <cstring>

namespace live {

bool ParsePassLine(const char* line, PassTimes* out) {
    static const char kPrefix[] = "passes ms:";
    if (std::strncmp(line, kPrefix, sizeof kPrefix - 1) != 0) return false;
    PassTimes t;
    const char* p = line + sizeof kPrefix - 1;
    // Pairs past kMaxSlots are ignored.
    while (t.count < PassTimes::kMaxSlots) {
        while (*p == ' ') ++p;
        size_t n = 0;
        while (p[n] != '\0' && p[n] != ' ' && p[n] != '\n') ++n;
        if (n == 0) break;
        // Names longer than 15 characters are cut to fit the 16-byte slot with its terminator.
        const size_t kept = n < sizeof t.names[0] - 1 ? n : sizeof t.names[0] - 1;
        std::memcpy(t.names[t.count], p, kept);
        t.names[t.count][kept] = '\0';
        p += n;
        char* end = nullptr;
        t.ms[t.count] = std::strtod(p, &end);
        // A name without a number after it refuses the whole line; "passes ms: stab" fails here.
        if (end == p) return false;
        p = end;
        ++t.count;
    }
    // A bare prefix is refused, and *out is written only on success.
    if (t.count == 0) return false;
    *out = t;
    return true;
}

std::unique_ptr<PassTimesCapture> PassTimesCapture::Start(std::string* error) {
    std::unique_ptr<PassTimesCapture> c(new PassTimesCapture);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("no pipe for standard error: ") + std::strerror(errno);
        return nullptr;
    }
    std::fflush(stderr);
    // The copy is made before dup2 replaces descriptor 2; Run echoes to it, and the destructor
    // restores from it.
    c->saved_stderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    c->read_fd_ = fds[0];
    setenv("FX_PASS_TIMES", "1", 1);
    // The thread holds a raw pointer, so the object must outlive it; the destructor joins before
    // members go.
    c->reader_ = std::thread([p = c.get()] { p->Run(); });
    return c;
}

PassTimesCapture::~PassTimesCapture() {
    std::fflush(stderr);
    // The pipe's last writer goes: the reader sees its end and stops.
    dup2(saved_stderr_, STDERR_FILENO);
    close(saved_stderr_);
    // The join comes before read_fd_ is closed, because Run may still be reading it.
    if (reader_.joinable()) reader_.join();
    close(read_fd_);
}

void PassTimesCapture::Latest(PassTimes* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    *out = latest_;
}

void PassTimesCapture::Run() {
    char chunk[4096];
    char line[1024];
    size_t used = 0;
    for (;;) {
        const ssize_t n = read(read_fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // End of file (the write end is closed) or any other read error ends the thread.
        if (n <= 0) return;
        for (ssize_t off = 0; off < n;) {
            // The loop writes again after a partial write; on a failed write the rest of this
            // chunk is not echoed, but it is still parsed.
            const ssize_t w = write(saved_stderr_, chunk + off, size_t(n - off));
            if (w <= 0) break;
            off += w;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] != '\n') {
                // A line longer than 1023 bytes keeps only its start, and the rest is dropped up
                // to the newline.
                if (used + 1 < sizeof line) line[used++] = chunk[i];
                continue;
            }
            // `used` carries a partial line across reads, so only lines that have ended in '\n'
            // are parsed.
            line[used] = '\0';
            used = 0;
            PassTimes parsed;
            if (ParsePassLine(line, &parsed)) {
                std::lock_guard<std::mutex> lock(mutex_);
                latest_ = parsed;
            }
        }
    }
}

}  // namespace live
