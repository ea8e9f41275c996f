// Child processes (ffmpeg, ffprobe) started from an argument vector with
// posix_spawnp: no shell ever sees the arguments, so a file name full of
// spaces, quotes, `;` or `$(...)` is just a file name.
//
// One of the child's standard streams can be a pipe to or from us; its
// standard error goes to an anonymous in-memory file that is read back after
// it exits, so an error message can be shown without any risk of the child
// blocking on a full stderr pipe while we block on its stdout.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace render {

enum class ChildPipe {
    kNone,       // stdin and stdout are /dev/null
    kToStdin,    // we write the child's stdin (an encoder)
    kFromStdout  // we read the child's stdout (a decoder, a probe)
};

class Subprocess {
public:
    Subprocess() = default;
    ~Subprocess();  // kills and reaps a child that is still running
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    // argv[0] is looked up on PATH. Fails (with a message that says what to
    // install when the program is missing) without starting anything.
    bool Start(const std::vector<std::string>& argv, ChildPipe pipe, std::string* error);

    // Writes all of `size` bytes to the child's stdin. False when the child
    // has gone (EPIPE): Wait() then tells why.
    bool Write(const void* data, size_t size);
    // Reads exactly `size` bytes from the child's stdout. Returns the number
    // read: less than `size` only at the end of its output or on an error.
    size_t Read(void* data, size_t size);
    // Everything left on the child's stdout.
    std::string ReadRest();

    // Closes our end of the pipe (the child sees end of input or a broken
    // pipe), waits for the child and returns its exit code, or 128 + the
    // signal that killed it.
    int Wait();
    // Ends a child we no longer need (SIGKILL to its own pid) and reaps it.
    void Kill();
    // From another thread: SIGKILL to a running child without reaping it, so
    // that a thread blocked in Read sees the end of its output (its Wait, or
    // the destructor, reaps the child).
    void Interrupt();

    bool Running() const { return pid_ > 0; }
    // Everything the child wrote to stderr so far.
    std::string ErrorOutput() const;
    // The last `max_lines` non-empty lines of it.
    std::string ErrorTail(int max_lines = 3) const;
    // "ffmpeg exited with code 1: <its last error lines>"
    std::string Describe(int status) const;

private:
    void ClosePipe();

    std::string program_;
    std::atomic<pid_t> pid_{-1};
    int pipe_fd_ = -1;
    int stderr_fd_ = -1;
};

}  // namespace render
