#include "diagnostics/perf_switch.h"

#include <utility>

#include "platform/platform.h"

namespace fx::diag {

namespace {

constexpr char kMarkerName[] = "perf_on";
constexpr char kLogName[] = "perf.log";
constexpr char kEnvName[] = "FX_PERF";

}  // namespace

PerfSwitch& PerfSwitch::Get() {
    static PerfSwitch perfSwitch(&platform::PerfFolderCandidates);
    return perfSwitch;
}

PerfSwitch::PerfSwitch(CandidateSource candidates) : source_(std::move(candidates)), bareLog_(kLogName) {}

const std::string& PerfSwitch::LogPath(int folder) const {
    if (folder < 0 || folder >= static_cast<int>(candidates_.size())) return bareLog_;
    return candidates_[static_cast<std::size_t>(folder)].log;
}

void PerfSwitch::BuildCandidates() {
    if (!source_) return;
    for (const std::string& folder : source_()) candidates_.push_back({folder + kMarkerName, folder + kLogName});
}

void PerfSwitch::Check(double now) {
    if (now < nextCheck_ && nextCheck_ <= now + kClockWentBackSeconds) return;
    nextCheck_ = now + kCheckSeconds;
    // Built at the first check rather than at load: on Windows finding the
    // Documents folder loads shell32, which must not happen inside DllMain. An
    // empty list is tried again, in case the environment was not ready yet.
    if (candidates_.empty()) BuildCandidates();
    enabled_ = platform::HasEnv(kEnvName);
    folder_ = kNoFolder;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        if (platform::FileExists(candidates_[i].marker)) {
            enabled_ = true;
            folder_ = static_cast<int>(i);
            return;
        }
    }
    if (enabled_ && !candidates_.empty()) folder_ = 0;
}

}  // namespace fx::diag
