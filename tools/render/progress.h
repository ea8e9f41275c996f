// Progress of a render on standard error: a bar redrawn in place on a
// terminal (frame, frames per second, time left), plain lines now and then
// when the output goes to a file or a CI log, nothing at all with --quiet.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace render {

class Progress {
public:
    enum class Style { kBar, kLines, kSilent };

    // kBar when `out` is a terminal, kLines otherwise; kSilent when quiet.
    static Style StyleFor(FILE* out, bool quiet);

    Progress(FILE* out, Style style) : out_(out), style_(style) {}

    // `total` < 0: not known in advance (a video that does not say).
    void Start(const std::string& what, long total);
    void Step(long done);  // `done` frames finished so far
    void Finish(long done);

    // The text of one report, for both styles (bar_width 0: no bar).
    static std::string Format(long done, long total, double seconds, int bar_width);

private:
    using Clock = std::chrono::steady_clock;
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    FILE* out_;
    Style style_;
    std::string what_;
    long total_ = -1;
    long last_line_ = 0;  // `done` at the latest plain line
    Clock::time_point start_;
};

}  // namespace render
