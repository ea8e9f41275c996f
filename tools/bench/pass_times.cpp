/*
 * Captures standard error in an unlinked temporary file so that the plug-in's pass-timer lines can
 * be parsed out of it while every other line is passed on to the real standard error. Start points
 * descriptor 2 at the file and sets FX_PASS_TIMES. Each TakeLatest reads on from where the last
 * one stopped, keeps an unfinished last line in pending_ and returns the newest timer line. The
 * destructor drains what is left and points descriptor 2 back. Start must run before the plug-in
 * loads.
 */
#include "bench/pass_times.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

const char* const kSlotNames[kSlotCount] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};

namespace {

constexpr const char* kLinePrefix = "passes ms: ";

// A line matches only when the prefix is followed by every slot name in kSlotNames order, each
// followed by a number strtod accepts (strtod skips the spaces before it). ms is written slot by
// slot, so a line that fails part way still leaves its first values in ms.
bool ParseLine(const std::string& line, double (&ms)[kSlotCount]) {
    if (line.compare(0, std::strlen(kLinePrefix), kLinePrefix) != 0) return false;
    const char* p = line.c_str() + std::strlen(kLinePrefix);
    for (int i = 0; i < kSlotCount; ++i) {
        const size_t name = std::strlen(kSlotNames[i]);
        if (std::strncmp(p, kSlotNames[i], name) != 0) return false;
        char* end = nullptr;
        ms[i] = std::strtod(p + name, &end);
        // strtod leaves end at its start when no number follows the name.
        if (end == p + name) return false;
        p = end;
        while (*p == ' ') ++p;
    }
    return true;
}

}  // namespace

PassTimes::~PassTimes() {
    if (savedStderr_ >= 0) {
        // Whatever is still unread (a last line without its newline too)
        // reaches the user.
        double unused[kSlotCount];
        // Passes on every complete non-timer line; only a trailing line without its newline is
        // left in pending_.
        TakeLatest(unused);
        if (!pending_.empty()) (void)!write(savedStderr_, pending_.data(), pending_.size());
        std::fflush(stderr);
        dup2(savedStderr_, STDERR_FILENO);
        close(savedStderr_);
    }
    if (captureFd_ >= 0) close(captureFd_);
}

bool PassTimes::Start(std::string* error) {
    char path[] = "/tmp/nacrel-bench-stderr-XXXXXX";
    captureFd_ = mkstemp(path);
    if (captureFd_ < 0) {
        *error = "cannot make a file for standard error";
        return false;
    }
    unlink(path);  // open until the process ends, never left behind
    std::fflush(stderr);
    // The duplicate keeps the user's standard error, both to restore it and as the place non-timer
    // lines are written to.
    savedStderr_ = dup(STDERR_FILENO);
    if (savedStderr_ < 0 || dup2(captureFd_, STDERR_FILENO) < 0) {
        *error = "cannot redirect standard error";
        return false;
    }
    setenv("FX_PASS_TIMES", "1", 1);
    return true;
}

bool PassTimes::TakeLatest(double (&ms)[kSlotCount]) {
    if (captureFd_ < 0) return false;
    std::fflush(stderr);
    char buffer[4096];
    for (;;) {
        // pread leaves the file offset alone; descriptor 2 shares that offset with captureFd_, so
        // the plug-in's writes keep going to the end of the file.
        const ssize_t n = pread(captureFd_, buffer, sizeof buffer, readOffset_);
        if (n <= 0) break;
        readOffset_ += n;
        pending_.append(buffer, static_cast<size_t>(n));
    }
    bool found = false;
    size_t start = 0;
    // Each complete line, newline included, is parsed or passed on; a later timer line overwrites
    // ms, so the newest one wins.
    for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = pending_.substr(start, end + 1 - start);
        if (ParseLine(line, ms)) {
            found = true;
        } else if (savedStderr_ >= 0) {
            (void)!write(savedStderr_, line.data(), line.size());
        }
    }
    pending_.erase(0, start);
    return found;
}

}  // namespace bench
