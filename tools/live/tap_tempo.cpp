/*
 * Keeps up to kKept tap times and turns their mean spacing into beats per minute.
 */
#include "live/tap_tempo.h"

namespace live {

bool TapTempo::Tap(double seconds, double* bpm) {
    if (count_ > 0) {
        const double gap = seconds - taps_[count_ - 1];
        if (gap <= 0 || gap > kResetSeconds) count_ = 0;
    }
    if (count_ == kKept) {
        for (int i = 1; i < kKept; ++i) taps_[i - 1] = taps_[i];
        --count_;
    }
    taps_[count_++] = seconds;
    if (count_ < 2) return false;
    // Taps at 0, 0.5 and 1.0 s give (1.0 − 0) / 2 = 0.5 s a beat, which is 120 bpm.
    const double beat = (taps_[count_ - 1] - taps_[0]) / double(count_ - 1);
    const double b = 60.0 / beat;
    if (!(b > 0) || b > 1000) return false;
    *bpm = b;
    return true;
}

}  // namespace live
