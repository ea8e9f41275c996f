/*
 * Keeps the modulators bound to parameter indices, and the tempo they follow. Tap feeds tap tempo
 * into the clock. Set, Remove and Load change the bound list. Rebind re-resolves every modulator
 * against a reloaded plug-in's parameters and parks those that no longer bind, so a later reload
 * can bring them back. Each frame, Apply computes every bound modulator's value and sends it
 * through LiveHost::SendModulated.
 */
#include "live/motion.h"

namespace live {

using render::Status;

void Motion::Tap(double seconds) {
    double bpm = 0;
    // When the tap yields no tempo, neither tempo nor beat changes.
    if (!taps_.Tap(seconds, &bpm)) return;
    tempo_.SetBpm(bpm, seconds);
    // The beat is aligned after the new tempo is set, so this tap falls on a beat.
    tempo_.AlignBeat(seconds);
}

Status Motion::Set(const render::Modulator& mod, const std::vector<headless::ParamInfo>& params) {
    render::BoundModulator bound;
    std::string error;
    if (!render::BindModulator(mod, params, &bound, &error)) return render::Fail(render::kExitUsage, error);
    // Removed first, so Set keeps one modulator per parameter; a depth of 0 only removes.
    Remove(bound.index);
    if (mod.depth > 0) bound_.push_back(bound);
    return Status::Ok();
}

void Motion::Remove(size_t param_index) {
    for (size_t i = 0; i < bound_.size(); ++i)
        if (bound_[i].index == param_index) {
            bound_.erase(bound_.begin() + long(i));
            return;
        }
}

const render::BoundModulator* Motion::For(size_t param_index) const {
    for (const render::BoundModulator& b : bound_)
        if (b.index == param_index) return &b;
    return nullptr;
}

std::vector<std::string> Motion::Rebind(const std::vector<headless::ParamInfo>& params) {
    // Parked modulators come first, so positions at or past were_parked are those bound until now.
    std::vector<render::Modulator> all = parked_;
    const size_t were_parked = parked_.size();
    std::vector<std::string> dropped;
    for (const render::BoundModulator& b : bound_) all.push_back(b.mod);
    bound_.clear();
    parked_.clear();
    for (size_t i = 0; i < all.size(); ++i) {
        render::BoundModulator again;
        std::string error;
        if (render::BindModulator(all[i], params, &again, &error)) {
            bound_.push_back(again);
        } else {
            parked_.push_back(all[i]);
            if (i >= were_parked) dropped.push_back(all[i].param);  // only those this plug-in's parameters had
        }
    }
    return dropped;
}

Status Motion::Load(const render::SnapshotMotion& motion, bool keep_tempo, double seconds,
                    const std::vector<headless::ParamInfo>& params) {
    // Built in a local, so a modulator that fails to bind refuses the whole snapshot and leaves
    // bound_ as it was.
    std::vector<render::BoundModulator> bound;
    for (const render::Modulator& m : motion.modulators) {
        render::BoundModulator b;
        std::string error;
        if (!render::BindModulator(m, params, &b, &error)) return render::Fail(render::kExitUsage, error);
        if (m.depth > 0) bound.push_back(b);
    }
    bound_ = std::move(bound);
    if (motion.hasTempo && !keep_tempo) tempo_.SetBpm(motion.bpm, seconds);
    return Status::Ok();
}

render::SnapshotMotion Motion::Snapshot() const {
    render::SnapshotMotion out;
    // The current tempo is always written, so loading the snapshot restores it.
    out.hasTempo = true;
    out.bpm = tempo_.Bpm();
    for (const render::BoundModulator& b : bound_) out.modulators.push_back(b.mod);
    return out;
}

Status Motion::Apply(LiveHost& host, double seconds) const {
    // Read once, so every modulator this frame uses the same beat position.
    const double beats = tempo_.Beats(seconds);
    for (const render::BoundModulator& b : bound_)
        if (Status s = host.SendModulated(b.index, render::ModulatedValue(b, host.Value(b.index), seconds, beats));
            !s.ok())
            return s;
    return Status::Ok();
}

}  // namespace live
