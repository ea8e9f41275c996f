/*
 * Runs a child program from an argument vector with posix_spawnp, with at most one pipe to or from
 * us and its stderr sent into an in-memory file. Start must succeed before Read, Write or Wait
 * mean anything. Wait closes our end of the pipe and reaps the child, and Kill or the destructor
 * do the same for a child still running. The child's stderr is read back only afterwards, at
 * absolute offsets, for Describe's messages.
 */
#include "render/subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "headless/interrupt.h"

extern char** environ;

namespace render {

// Kill reaps the child and already closes the pipe; ClosePipe here covers a child that was never
// started or has already been waited for.
Subprocess::~Subprocess() {
    if (Running()) Kill();
    ClosePipe();
    if (stderr_fd_ >= 0) close(stderr_fd_);
}

bool Subprocess::Start(const std::vector<std::string>& argv, ChildPipe pipe_kind, std::string* error) {
    if (argv.empty()) {
        *error = "no program to run";
        return false;
    }
    program_ = argv[0];
    // Our ends are close-on-exec so that a second child (the encoder, while a
    // decoder runs) never holds them open and keeps the other from seeing EOF.
    int fds[2] = {-1, -1};
    if (pipe_kind != ChildPipe::kNone && pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The child's stderr shares this file's offset, so after the child writes, the offset sits at
    // the end; for that reason ErrorOutput reads with pread from 0.
    stderr_fd_ = memfd_create("child-stderr", MFD_CLOEXEC);
    if (stderr_fd_ < 0) {
        *error = std::string("memfd_create: ") + std::strerror(errno);
        if (fds[0] >= 0) close(fds[0]), close(fds[1]);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Whichever of stdin and stdout is not piped gets /dev/null, so the child never reads our
    // terminal or writes into our own output.
    if (pipe_kind == ChildPipe::kToStdin)
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (pipe_kind == ChildPipe::kFromStdout)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, stderr_fd_, 2);

    // We ignore SIGPIPE to see EPIPE instead of dying; an ignored signal stays
    // ignored across exec, so give the child the default back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    // The parent closes the child's end whatever rc is; if we kept it open, a reader would never
    // see end of file.
    if (pipe_kind == ChildPipe::kToStdin) {
        close(fds[0]);
        pipe_fd_ = fds[1];
    } else if (pipe_kind == ChildPipe::kFromStdout) {
        close(fds[1]);
        pipe_fd_ = fds[0];
    }
    if (rc != 0) {
        ClosePipe();
        if (rc == ENOENT)
            *error = "'" + program_ + "' was not found on PATH (install Debian's ffmpeg package: scripts/setup.sh does)";
        else
            *error = "cannot start " + program_ + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    return true;
}

bool Subprocess::Write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take only part of the buffer, so the loop carries on from where it stopped;
        // EINTR is retried unless the run was interrupted.
        const ssize_t n = write(pipe_fd_, p, size);
        if (n < 0) {
            if (errno == EINTR && !headless::Interrupted()) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

size_t Subprocess::Read(void* data, size_t size) {
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(pipe_fd_, p + got, size - got);
        // A read of 0 at the end of output, or a real error, ends the loop with the bytes got so
        // far.
        if (n < 0 && errno == EINTR && !headless::Interrupted()) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

std::string Subprocess::ReadRest() {
    std::string out;
    char buf[4096];
    for (;;) {
        const size_t n = Read(buf, sizeof buf);
        out.append(buf, n);
        // Read returns short only at the end or on an error, so a partial buffer is always the
        // last.
        if (n < sizeof buf) break;
    }
    return out;
}

void Subprocess::ClosePipe() {
    if (pipe_fd_ >= 0) close(pipe_fd_);
    pipe_fd_ = -1;
}

int Subprocess::Wait() {
    // Closing first lets an encoder see the end of its input before we wait on it; -1 means there
    // is no child to wait for.
    ClosePipe();
    if (pid_ <= 0) return -1;
    int status = 0;
    // Ctrl-C reaches a child in our process group by itself; SIGTERM sent to
    // us alone does not, so once interrupted we end the child ourselves.
    if (headless::Interrupted()) kill(pid_, SIGKILL);
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR)
        if (headless::Interrupted()) kill(pid_, SIGKILL);
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGKILL, signal 9, yields 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void Subprocess::Interrupt() {
    // pid_ is read once, so the check and the kill see the same value.
    const pid_t pid = pid_;
    if (pid > 0) kill(pid, SIGKILL);
}

void Subprocess::Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    Wait();
}

std::string Subprocess::ErrorOutput() const {
    std::string text;
    if (stderr_fd_ < 0) return text;
    char buf[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = pread(stderr_fd_, buf, sizeof buf, offset);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        offset += n;
    }
    return text;
}

// Splits the text on CR and LF and skips empty pieces, so a blank line between two lines still
// gives two lines. With five lines and max_lines 3, the tail is lines three to five joined by " |
// ".
std::string Subprocess::ErrorTail(int max_lines) const {
    const std::string text = ErrorOutput();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string tail;
    const size_t first = lines.size() > size_t(max_lines) ? lines.size() - size_t(max_lines) : 0;
    for (size_t i = first; i < lines.size(); ++i) tail += (tail.empty() ? "" : " | ") + lines[i];
    return tail;
}

std::string Subprocess::Describe(int status) const {
    std::string s = program_;
    // Statuses above 128 are read in Wait's signal form, so 137 reads as signal 9.
    if (status > 128)
        s += " was killed by signal " + std::to_string(status - 128);
    else
        s += " exited with code " + std::to_string(status);
    const std::string tail = ErrorTail();
    if (!tail.empty()) s += ": " + tail;
    return s;
}

}  // namespace render
