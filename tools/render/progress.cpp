/*
 * Reports render progress on a FILE in one of three styles chosen by StyleFor. Start records the
 * label, the total and the start time and prints the label. Step follows each finished frame, and
 * Finish runs once at the end. Every report's text comes from Format, built from the frame count,
 * the total and the elapsed seconds.
 */
#include "render/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "headless/printable.h"

namespace render {
namespace {

std::string ClockText(double seconds) {
    // Rounded to whole seconds, with negative values clamped to zero: 125 s gives "2:05", and 3725
    // s gives "1:02:05".
    const long s = std::lround(std::max(0.0, seconds));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

}  // namespace

Progress::Style Progress::StyleFor(FILE* out, bool quiet) {
    if (quiet) return Style::kSilent;
    return isatty(fileno(out)) ? Style::kBar : Style::kLines;
}

std::string Progress::Format(long done, long total, double seconds, int bar_width) {
    std::string s;
    if (bar_width > 0 && total > 0) {
        // Example: a width of 30 at 45 of 90 frames gives 15 '#' and 15 '.'.
        const int filled = static_cast<int>(double(bar_width) * double(done) / double(total));
        s = "[" + std::string(size_t(filled), '#') + std::string(size_t(bar_width - filled), '.') + "] ";
    }
    s += "frame " + std::to_string(done);
    if (total > 0) s += "/" + std::to_string(total);
    char buf[64];
    const double fps = seconds > 0 ? double(done) / seconds : 0;
    std::snprintf(buf, sizeof buf, "  %.2f fps", fps);
    s += buf;
    // Time left assumes the average rate so far holds: 30 frames left at 10 fps gives "ETA 0:03".
    if (total > 0 && done > 0 && done < total) s += "  ETA " + ClockText(double(total - done) / fps);
    if (done >= total && total > 0) s += "  took " + ClockText(seconds);
    return s;
}

void Progress::Start(const std::string& what, long total) {
    what_ = what;
    total_ = total;
    last_line_ = 0;
    start_ = Clock::now();
    if (style_ == Style::kSilent) return;
    std::fprintf(out_, "nacrel-render: %s\n", headless::Printable(what).c_str());
    std::fflush(out_);
}

void Progress::Step(long done) {
    if (style_ == Style::kBar) {
        // \r and erase-to-end: the line is redrawn in place.
        std::fprintf(out_, "\r%s\033[K", Format(done, total_, Elapsed(), 30).c_str());
        std::fflush(out_);
    } else if (style_ == Style::kLines) {
        // About ten lines per run, or one every 25 frames when the total is unknown.
        const long every = total_ > 0 ? std::max(1L, total_ / 10) : 25;
        // The last frame is skipped here because Finish prints the closing line.
        if (done - last_line_ < every || (total_ > 0 && done >= total_)) return;
        last_line_ = done;
        std::fprintf(out_, "nacrel-render: %s\n", Format(done, total_, Elapsed(), 0).c_str());
        std::fflush(out_);
    }
}

void Progress::Finish(long done) {
    if (style_ == Style::kSilent) return;
    // When the total is unknown, the frame count stands in for it, so the closing line shows
    // done/done and the time taken.
    const long total = total_ > 0 ? total_ : done;
    if (style_ == Style::kBar)
        std::fprintf(out_, "\r%s\033[K\n", Format(done, total, Elapsed(), 30).c_str());
    else
        std::fprintf(out_, "nacrel-render: %s\n", Format(done, total, Elapsed(), 0).c_str());
    std::fflush(out_);
}

}  // namespace render
