/*
 * Parses wave shapes and modulation rates from text and prints them back, evaluates a wave at a
 * position in cycles, keeps a tempo anchored to host seconds, and applies a modulator to a
 * parameter's value. BindModulator resolves a Modulator against the parameter list once, storing
 * the index, range, integer flag and a seed made from the name. ModulatedValue then needs only
 * that bound copy, the host seconds and the beats, which Tempo::Beats can supply. Nothing is
 * carried from one frame to the next, so a value depends only on the time passed in.
 */
#include "render/modulation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "headless/cli_parse.h"

namespace render {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Lower(const std::string& s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// splitmix64: a well-mixed number from any 64-bit one.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

uint64_t NameSeed(const std::string& name) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Works by exclusion: any type not listed here counts as a range, so standard, integer and other
// number kinds pass.
bool IsRange(const headless::ParamInfo& p) {
    return p.type != ffgl::kParamOption && p.type != ffgl::kParamBoolean && p.type != ffgl::kParamEvent &&
           p.type != ffgl::kParamText && p.type != ffgl::kParamFile && p.type != ffgl::kParamBuffer;
}

}  // namespace

bool ParseShape(const std::string& text, Shape* shape) {
    const std::string s = Lower(text);
    if (s == "sine") *shape = Shape::kSine;
    else if (s == "triangle") *shape = Shape::kTriangle;
    else if (s == "saw") *shape = Shape::kSaw;
    else if (s == "square") *shape = Shape::kSquare;
    else if (s == "s&h" || s == "sample-and-hold" || s == "sh") *shape = Shape::kSampleHold;
    else return false;
    return true;
}

const char* ShapeName(Shape shape) {
    switch (shape) {
        case Shape::kSine: return "sine";
        case Shape::kTriangle: return "triangle";
        case Shape::kSaw: return "saw";
        case Shape::kSquare: return "square";
        case Shape::kSampleHold: return "s&h";
    }
    return "?";
}

bool ParseModRate(const std::string& text, double* rate, RateUnit* unit) {
    std::string s = Lower(text);
    RateUnit u = RateUnit::kHz;
    for (const char* suffix : {"beats", "beat", "b", "hz"}) {
        const std::string x = suffix;
        // Requiring the text to be longer than the suffix leaves at least one character to parse,
        // so "hz" or "b" alone fails as a number; "4b" strips "b" and gives 4 with kBeats, and "2"
        // with no suffix stays in Hz.
        if (s.size() > x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0) {
            u = x == "hz" ? RateUnit::kHz : RateUnit::kBeats;
            s.resize(s.size() - x.size());
            break;
        }
    }
    double r = 0;
    // The negated test also rejects NaN, which fails every comparison.
    if (!headless::ParseDouble(s, &r) || !(r > 0) || r > 1e6) return false;
    *rate = r;
    *unit = u;
    return true;
}

std::string ModRateText(double rate, RateUnit unit) {
    char buf[48];
    // %g keeps the text short, so 2 Hz gives "2hz" and 0.5 beats gives "0.5beats", both of which
    // ParseModRate reads back.
    std::snprintf(buf, sizeof buf, "%g%s", rate, unit == RateUnit::kHz ? "hz" : "beats");
    return buf;
}

double Wave(Shape shape, double cycles, uint64_t seed) {
    // Taking floor rather than truncating keeps t in 0..1 for negative positions: -0.25 gives
    // whole -1 and t 0.75.
    const double whole = std::floor(cycles);
    const double t = cycles - whole;  // 0..1 within the cycle
    switch (shape) {
        case Shape::kSine: return std::sin(2 * kPi * t);
        // Up from 0 to 1 at a quarter, down to -1 at three quarters, back to 0.
        case Shape::kTriangle: return t < 0.25 ? 4 * t : t < 0.75 ? 2 - 4 * t : 4 * t - 4;
        case Shape::kSaw: return 2 * t - 1;
        case Shape::kSquare: return t < 0.5 ? 1 : -1;
        case Shape::kSampleHold: {
            // The value depends only on the seed and the cycle's number, so it holds for the whole
            // cycle, and parameters with different names draw different sequences.
            const uint64_t r = Mix(seed ^ Mix(static_cast<uint64_t>(static_cast<int64_t>(whole))));
            // The top 53 bits scaled by 2^53 give 0..1 (1 excluded), then mapped to -1..1.
            return double(r >> 11) / double(1ull << 53) * 2 - 1;
        }
    }
    return 0;
}

void Tempo::SetBpm(double bpm, double seconds) {
    // The anchor is computed with the old tempo before bpm_ changes: at 120 bpm and 10 s the
    // anchor is 20 beats, so after a switch to 60 bpm, 12 s reads 22 beats.
    anchor_beats_ = Beats(seconds);
    anchor_seconds_ = seconds;
    bpm_ = bpm;
}

void Tempo::AlignBeat(double seconds) {
    // Rounds to the nearest beat, so 7.4 beats becomes 7 at `seconds`; the tempo itself is
    // unchanged.
    anchor_beats_ = std::round(Beats(seconds));
    anchor_seconds_ = seconds;
}

float Tempo::BarPhase(double seconds) const {
    // Four beats to a bar: 6 beats is 1.5 bars, giving a phase of 0.5.
    const double bars = Beats(seconds) / 4.0;
    return static_cast<float>(bars - std::floor(bars));
}

bool BindModulator(const Modulator& mod, const std::vector<headless::ParamInfo>& params, BoundModulator* out,
                   std::string* error) {
    const headless::ParamInfo* p = headless::FindParam(params, mod.param);
    if (p == nullptr) {
        *error = "no parameter '" + mod.param + "' to modulate";
        return false;
    }
    if (!IsRange(*p)) {
        *error = "'" + p->name + "' is " + headless::KindName(*p) + ", not a range: only ranges are modulated";
        return false;
    }
    out->mod = mod;
    // Stores the name as the parameter list spells it, not as it was given.
    out->mod.param = p->name;
    // The index is the offset of *p within params, so p has to point into that vector.
    out->index = static_cast<size_t>(p - params.data());
    // A parameter without a declared range is modulated across 0..1.
    out->min = p->hasRange ? p->min : 0.0f;
    out->max = p->hasRange ? p->max : 1.0f;
    out->integer = p->type == ffgl::kParamInteger;
    out->seed = NameSeed(p->name);
    return true;
}

float ModulatedValue(const BoundModulator& m, float base, double seconds, double beats) {
    const Modulator& mod = m.mod;
    // Hz counts cycles per second, while beats divides: rate 4 beats at beat 6 gives 1.5 cycles
    // before the phase is added.
    const double cycles = (mod.unit == RateUnit::kHz ? seconds * mod.rate : beats / mod.rate) + mod.phase;
    // Depth is a share of the range width: depth 0.25 on a 0..10 range at the wave's peak adds 2.5
    // to the base.
    double v = base + mod.depth * (double(m.max) - double(m.min)) * Wave(mod.shape, cycles, m.seed);
    // Taking the min and max of the bounds keeps the clamp valid even when a parameter reports min
    // above max.
    v = std::clamp(v, double(std::min(m.min, m.max)), double(std::max(m.min, m.max)));
    if (m.integer) v = std::round(v);
    return static_cast<float>(v);
}

}  // namespace render
