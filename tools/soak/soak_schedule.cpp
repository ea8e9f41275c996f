#include "soak/soak_schedule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace soak {
namespace {

constexpr double kFps = 60.0;
constexpr long kTimeSegment = 37;  // frames per host-time behaviour; prime, so it drifts against the epoch
constexpr long kFramesPerMaterial = 2;
constexpr long kRestFrames = 20;     // of which the first two use every lazy resource
constexpr double kExtraStart = 0.25, kExtraEnd = 0.6, kSecondContextAt = 0.75;  // within the jumps

}  // namespace

Schedule::Schedule(const std::vector<headless::ParamInfo>& params, long epochFrames, unsigned seed)
    : params_(params), epoch_(epochFrames), rng_(seed) {
    for (const auto& p : params_) values_.push_back(p.defaultValue);
    debris_ = IndexOf("Debris");
    material_ = IndexOf("Material");
    motionMode_ = IndexOf("Motion_Mode");
    renderScale_ = IndexOf("Render_Scale");
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const headless::ParamInfo& p = params_[i];
        if (!p.items.empty()) {
            for (const headless::ParamItem& item : p.items) sweep_.emplace_back(i, item.value);
        } else {
            for (float f : {0.0f, 0.5f, 1.0f}) sweep_.emplace_back(i, p.min + f * (p.max - p.min));
        }
    }
    const long materials = material_ >= 0 ? static_cast<long>(params_[material_].items.size()) * kFramesPerMaterial : 0;
    // A short epoch squeezes the sweep and materials rather than drop the jumps.
    materialsStart_ = std::min<long>(static_cast<long>(sweep_.size()), epoch_ / 3);
    jumpsStart_ = materialsStart_ + std::min<long>(materials, epoch_ / 6);
    restStart_ = epoch_ - std::min<long>(kRestFrames, epoch_ / 6);
}

int Schedule::IndexOf(const char* name) const {
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name) return static_cast<int>(i);
    return -1;
}

long Schedule::UnsqueezedEpoch() const {
    const long materials = material_ >= 0 ? static_cast<long>(params_[material_].items.size()) * kFramesPerMaterial : 0;
    return std::max({3 * static_cast<long>(sweep_.size()), 6 * materials, 6 * kRestFrames});
}

Phase Schedule::PhaseOf(long frame) const {
    const long p = frame % epoch_;
    if (p < materialsStart_) return Phase::kSweep;
    if (p < jumpsStart_) return Phase::kMaterials;
    if (p < restStart_) return Phase::kJumps;
    return Phase::kRest;
}

EpochEvents Schedule::EventsOf(long frame) const {
    const long p = frame % epoch_;
    const double jumps = static_cast<double>(restStart_ - jumpsStart_);
    const long start = jumpsStart_ + static_cast<long>(kExtraStart * jumps);
    const long end = jumpsStart_ + static_cast<long>(kExtraEnd * jumps);
    EpochEvents e;
    e.createExtra = p == start;
    e.destroyExtra = p == end;
    e.extraAlive = p >= start && p < end;
    e.secondContext = p == jumpsStart_ + static_cast<long>(kSecondContextAt * jumps);
    return e;
}

float Schedule::RandomValue(std::size_t i) {
    const headless::ParamInfo& p = params_[i];
    if (!p.items.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, p.items.size() - 1);
        return p.items[pick(rng_)].value;
    }
    std::uniform_real_distribution<float> in(p.min, p.max);
    // Now and then exactly an end of the range, where off-by-one faults live.
    std::uniform_int_distribution<int> edge(0, 9);
    const int e = edge(rng_);
    return e == 0 ? p.min : e == 1 ? p.max : in(rng_);
}

const std::vector<float>& Schedule::ValuesFor(long frame) {
    const long p = frame % epoch_;
    const std::size_t n = params_.size();
    switch (PhaseOf(frame)) {
        case Phase::kSweep: {
            for (std::size_t i = 0; i < n; ++i) values_[i] = Default(i);
            // Squeezed into a short epoch, the sweep takes every k-th step.
            const std::size_t step = static_cast<std::size_t>(p) * sweep_.size() / materialsStart_;
            values_[sweep_[step].first] = sweep_[step].second;
            break;
        }
        case Phase::kMaterials: {
            // Every material item (None included), debris fully on.
            for (std::size_t i = 0; i < n; ++i) values_[i] = Default(i);
            if (debris_ >= 0) values_[debris_] = params_[debris_].max;
            if (material_ >= 0 && !params_[material_].items.empty()) {
                const auto& items = params_[material_].items;
                const long span = jumpsStart_ - materialsStart_;
                const std::size_t k = static_cast<std::size_t>((p - materialsStart_) * static_cast<long>(items.size()) / span);
                values_[material_] = items[std::min(k, items.size() - 1)].value;
            }
            if (motionMode_ >= 0 && !params_[motionMode_].items.empty())
                values_[motionMode_] = params_[motionMode_].items[(p / 3) % params_[motionMode_].items.size()].value;
            break;
        }
        case Phase::kJumps: {
            std::uniform_int_distribution<std::size_t> which(0, n - 1);
            for (int j = 0; j < 3; ++j) {
                const std::size_t i = which(rng_);
                values_[i] = RandomValue(i);
            }
            break;
        }
        case Phase::kRest:
            for (std::size_t i = 0; i < n; ++i) values_[i] = Default(i);
            if (p - restStart_ < kEverythingFrames) {
                // Every resource made on first use exists before each sample,
                // whatever the random phases happened to choose, and at a size
                // the rest alone decides. A debris frame draws the effect into
                // the debris target, so the scaled target stays where the last
                // scaled frame left it (an earlier size, a lower scale): the
                // rest's last such frame renders scaled without debris.
                const bool debrisFrame = p - restStart_ < kEverythingFrames - 1;
                if (renderScale_ >= 0 && !params_[renderScale_].items.empty())
                    values_[renderScale_] = params_[renderScale_].items.back().value;
                if (debris_ >= 0 && debrisFrame) values_[debris_] = params_[debris_].max;
                if (material_ >= 0 && !params_[material_].items.empty() && debrisFrame)
                    values_[material_] = params_[material_].items.back().value;
                if (motionMode_ >= 0 && !params_[motionMode_].items.empty())
                    values_[motionMode_] = params_[motionMode_].items.back().value;
            }
            break;
    }
    return values_;
}

std::vector<float> Schedule::RandomValues() {
    std::vector<float> v(params_.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = RandomValue(i);
    return v;
}

double Schedule::HostTime(long frame, double previous) const {
    const long segment = frame / kTimeSegment;
    const bool segmentStart = frame % kTimeSegment == 0;
    switch (segment % 5) {
        case 2:  // the host stalls: the same time again and again
            return previous;
        case 3:  // it jumps back (a loop in the host's timeline), then runs
            return segmentStart ? std::max(0.0, previous - 7.25) : previous + 1.0 / kFps;
        case 4:  // it jumps forward (a seek), then runs
            return segmentStart ? previous + 31.5 : previous + 1.0 / kFps;
        default:
            return previous + 1.0 / kFps;
    }
}

}  // namespace soak
