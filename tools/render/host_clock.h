// The clock a live host runs: frame n of a clip shown at `fps` frames per
// second is at `start` + n / fps seconds, and a tempo of `bpm` puts it at a
// phase of the current four-beat bar. Computed from the frame number, never
// accumulated, so frame 1000 is as exact as frame 1.
#pragma once

#include <cmath>

namespace render {

struct HostClock {
    double start = 0;  // seconds at frame 0
    double fps = 30;
    double bpm = 120;

    double Seconds(long frame) const { return start + double(frame) / fps; }
    // 0 at a downbeat, rising to just below 1 at the end of the bar.
    float BarPhase(long frame) const {
        const double bars = Seconds(frame) * bpm / 60.0 / 4.0;
        return static_cast<float>(bars - std::floor(bars));
    }
};

}  // namespace render
