// Tap tempo: the tempo from the spacing of the last few taps. A pause of
// more than kResetSeconds starts a new count, so a stray tap long after the
// last does not drag the average.
#pragma once

namespace live {

class TapTempo {
public:
    static constexpr double kResetSeconds = 2.0;
    static constexpr int kKept = 8;  // taps averaged over, at most

    // A tap at `seconds`. True with *bpm once two taps or more give a tempo.
    bool Tap(double seconds, double* bpm);

private:
    double taps_[kKept] = {};
    int count_ = 0;
};

}  // namespace live
