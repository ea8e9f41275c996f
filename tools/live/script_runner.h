// Carries out a script's steps at their frames: the steps that only change
// what is shown go to the ViewState, the others to the ScriptTarget (the
// running app), so the runner knows nothing of windows or plug-ins.
#pragma once

#include <string>
#include <vector>

#include "headless/param_table.h"
#include "live/run_script.h"
#include "live/view_state.h"
#include "render/status.h"

namespace live {

class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual render::Status SetParam(const headless::ParamSetting& setting) = 0;
    virtual render::Status ResizeWindow(int width, int height) = 0;
    virtual render::Status LoadSnapshot(const std::string& path) = 0;
    virtual render::Status SaveSnapshot(const std::string& path) = 0;
    // The bench: the plug-in again (`path` empty) or another; a modulator;
    // the recording on or off.
    virtual render::Status Reload(const std::string& path) = 0;
    virtual render::Status Modulate(const render::Modulator& mod) = 0;
    virtual render::Status Record(bool on) = 0;
};

class ScriptRunner {
public:
    // Reads and parses the script (nothing to do for an empty path); with
    // `frames` above 0, a step at or beyond it is refused.
    render::Status Read(const std::string& path, long frames);
    // Checks the parameter names against the loaded plug-in's.
    render::Status Resolve(const std::vector<headless::ParamInfo>& params);
    // Whether the script switches the recording itself (then --record waits for it).
    bool HasRecordSteps() const;
    // A script without quit has played out once its last step has run; one
    // with no step at all (empty, or comments only) before anything.
    bool PlayedOut() const { return !path_.empty() && next_ >= steps_.size() && !EndsWithQuit(steps_); }
    // Every step due at or before `frame` that has not run yet.
    render::Status RunDue(long frame, ViewState& view, ScriptTarget& target);

private:
    render::Status Apply(const ScriptStep& step, ViewState& view, ScriptTarget& target);

    std::string path_;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
};

}  // namespace live
