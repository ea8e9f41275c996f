// Parameters moved by a wave, and the tempo that beat-based waves and the
// plug-in's beat call (code 38) follow. Pure arithmetic on the host's time:
// the value at a given time never depends on the frames before it, so a run
// that follows the host clock repeats exactly, live or offline.
//
// A modulator swings a range parameter around its set value by `depth` of the
// parameter's range (0..1) each way, clamped to the range; `rate` is cycles a
// second (Hz) or beats a cycle (4 beats: one cycle a bar).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "headless/param_table.h"

namespace render {

enum class Shape { kSine, kTriangle, kSaw, kSquare, kSampleHold };
enum class RateUnit { kHz, kBeats };

struct Modulator {
    std::string param;  // the parameter's name
    Shape shape = Shape::kSine;
    double rate = 1;
    RateUnit unit = RateUnit::kHz;
    double depth = 0;  // of the range, each way
    double phase = 0;  // a fraction of a cycle added to the position
};

// "sine", "triangle", "saw", "square", "s&h" / "sample-and-hold".
bool ParseShape(const std::string& text, Shape* shape);
const char* ShapeName(Shape shape);  // the first of the names above
// "2" or "2hz": Hz; "4b", "4beat" or "4beats": beats a cycle. Above 0.
bool ParseModRate(const std::string& text, double* rate, RateUnit* unit);
std::string ModRateText(double rate, RateUnit unit);  // "2hz", "4beats"

// The wave at a position in cycles: -1..1. Sample-and-hold holds a value
// drawn from `seed` and the cycle's number for the whole cycle.
double Wave(Shape shape, double cycles, uint64_t seed);

// The tempo: beats counted from an anchor, so a change of tempo continues
// from the beat reached instead of jumping.
class Tempo {
public:
    explicit Tempo(double bpm = 120) : bpm_(bpm) {}
    double Bpm() const { return bpm_; }
    // From `seconds` on, at the new tempo.
    void SetBpm(double bpm, double seconds);
    // Re-anchors so that `seconds` falls on a beat (a tap tempo's last tap).
    void AlignBeat(double seconds);
    double Beats(double seconds) const { return anchor_beats_ + (seconds - anchor_seconds_) * bpm_ / 60.0; }
    // 0 at a downbeat, rising to just below 1 at the end of a four-beat bar.
    float BarPhase(double seconds) const;

private:
    double bpm_;
    double anchor_seconds_ = 0, anchor_beats_ = 0;
};

// A modulator bound to its parameter: the index and range, found once.
struct BoundModulator {
    Modulator mod;
    size_t index = 0;  // into the parameter list
    float min = 0, max = 1;
    bool integer = false;
    uint64_t seed = 0;  // from the parameter's name
};

// Finds the parameter by name and checks it is a range (a number with a
// range: standard, integer and the like; not options, booleans or events).
bool BindModulator(const Modulator& mod, const std::vector<headless::ParamInfo>& params, BoundModulator* out,
                   std::string* error);

// The parameter's value at `seconds` (and `beats` for beat rates), from the
// value it was set to.
float ModulatedValue(const BoundModulator& m, float base, double seconds, double beats);

}  // namespace render
