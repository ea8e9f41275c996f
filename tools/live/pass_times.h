// The plug-in's per-slot GPU pass times, read from the lines its pass timer
// writes to standard error ("passes ms: stab 0.120 fields 3.400 ...") when
// FX_PASS_TIMES is set as it loads.
//
// Standard error is routed through a pipe: a thread passes every byte on to
// the real standard error, unchanged, and keeps the numbers of the latest
// such line for the panel.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace live {

struct PassTimes {
    static constexpr int kMaxSlots = 16;
    int count = 0;  // 0: no line yet
    char names[kMaxSlots][16] = {};
    double ms[kMaxSlots] = {};
};

// Parses one line; false when it is not a pass-times line.
bool ParsePassLine(const char* line, PassTimes* out);

class PassTimesCapture {
public:
    // Sets FX_PASS_TIMES and starts the capture; call before the plug-in is
    // loaded. Null, with *error, when the pipe cannot be made.
    static std::unique_ptr<PassTimesCapture> Start(std::string* error);
    ~PassTimesCapture();  // standard error back as it was; the thread ends
    PassTimesCapture(const PassTimesCapture&) = delete;
    PassTimesCapture& operator=(const PassTimesCapture&) = delete;

    void Latest(PassTimes* out);

private:
    PassTimesCapture() = default;
    void Run();

    int saved_stderr_ = -1;
    int read_fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    PassTimes latest_;
};

}  // namespace live
