// The run's tempo and modulators: the parameters that move with time, the
// beat the plug-in is told (code 38), and tap tempo. Bound to the loaded
// plug-in's parameters by name, and bound again after a reload.
#pragma once

#include <string>
#include <vector>

#include "live/live_host.h"
#include "live/tap_tempo.h"
#include "render/modulation.h"
#include "render/snapshot_motion.h"
#include "render/status.h"

namespace live {

class Motion {
public:
    explicit Motion(double bpm) : tempo_(bpm) {}

    render::Tempo& Tempo() { return tempo_; }
    const render::Tempo& Tempo() const { return tempo_; }
    // A tap at `seconds`: once the taps give a tempo, it is taken and the
    // beat lands on this tap.
    void Tap(double seconds);

    // Adds or replaces the parameter's modulator; depth 0 removes it. A name
    // that is no range parameter is a usage error.
    render::Status Set(const render::Modulator& mod, const std::vector<headless::ParamInfo>& params);
    void Remove(size_t param_index);
    // The modulator on a parameter, or null.
    const render::BoundModulator* For(size_t param_index) const;
    const std::vector<render::BoundModulator>& All() const { return bound_; }

    // After a reload: binds every modulator again by name. Those with no
    // range parameter in this plug-in are set aside (their names come back)
    // and bound again by a later reload whose plug-in has it.
    std::vector<std::string> Rebind(const std::vector<headless::ParamInfo>& params);

    // Replaces the tempo (unless `keep_tempo`) and the modulators with a snapshot's.
    render::Status Load(const render::SnapshotMotion& motion, bool keep_tempo, double seconds,
                        const std::vector<headless::ParamInfo>& params);
    render::SnapshotMotion Snapshot() const;

    // Sends each modulated parameter's value at `seconds` (the frame path:
    // nothing allocated).
    render::Status Apply(LiveHost& host, double seconds) const;

private:
    render::Tempo tempo_;
    TapTempo taps_;
    std::vector<render::BoundModulator> bound_;
    std::vector<render::Modulator> parked_;
};

}  // namespace live
