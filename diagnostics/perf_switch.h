// The process-wide on/off switch of the performance log and the folder it writes
// to. It is on when FX_PERF is set or a "perf_on" file or folder exists in one of
// the candidate folders; the first folder holding the marker wins, and with
// FX_PERF alone the first candidate is used. The marker is looked for at most
// every 3 s for the whole process, so creating or deleting it takes effect
// within about 3 s. Render thread only; no locks.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fx::diag {

class PerfSwitch {
public:
    static constexpr double kCheckSeconds = 3.0;
    // A check that lies further ahead than this means the clock went back.
    static constexpr double kClockWentBackSeconds = 10.0;
    // Folder() when there is no folder: the log is then opened by its bare name.
    static constexpr int kNoFolder = -1;

    // Each candidate ends with a path separator.
    using CandidateSource = std::function<std::vector<std::string>()>;

    // The process-wide switch over platform::PerfFolderCandidates().
    static PerfSwitch& Get();

    explicit PerfSwitch(CandidateSource candidates);
    PerfSwitch(const PerfSwitch&) = delete;
    PerfSwitch& operator=(const PerfSwitch&) = delete;

    // Re-evaluates the switch when its 3 s are up (or the clock went back);
    // otherwise keeps the last answer. `now` is steady-clock seconds.
    void Check(double now);

    bool Enabled() const { return enabled_; }
    // Index of the folder the log goes to, or kNoFolder. Indices stay valid for
    // the life of the switch: the candidate list is only ever built while empty.
    int Folder() const { return folder_; }
    // The log file of a folder index: folder + "perf.log", or "perf.log".
    const std::string& LogPath(int folder) const;

private:
    struct Candidate {
        std::string marker;  // folder + "perf_on"
        std::string log;     // folder + "perf.log"
    };

    void BuildCandidates();

    CandidateSource source_;
    // Paths are joined once, when the list is built, so that the checks made
    // inside frames do not build strings.
    std::vector<Candidate> candidates_;
    const std::string bareLog_;
    bool enabled_ = false;
    int folder_ = kNoFolder;
    double nextCheck_ = 0.0;
};

}  // namespace fx::diag
