// The three things nacrel-render does, each from parsed options to a Status:
// list the parameters, render a clip (or picture), render a contact sheet.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/frame_source.h"
#include "render/host_session.h"
#include "render/options.h"
#include "render/progress.h"
#include "render/snapshot_motion.h"
#include "render/status.h"

namespace render {

struct RunContext {
    Options options;
    std::string pluginPath;
    Progress::Style progress = Progress::Style::kSilent;
    std::function<void(const std::string&)> note;  // informational, silenced by --quiet
    std::function<void(const std::string&)> warn;  // always shown
    SnapshotMotion motion;  // the --params snapshot's tempo and modulators
};

Status ListParams(const RunContext& run);
Status RenderClip(const RunContext& run);
Status RenderSheet(const RunContext& run);

// ------------------------------------------------------------ shared steps

// The input, the output size, frame rate and frame count, from the options.
struct InputPlan {
    std::unique_ptr<FrameSource> source;
    int width = 0, height = 0;  // output (or tile) size
    Rate rate;
    long frames = -1;  // -1: until the input ends
};
// `picture`: one picture is wanted (a .png or a sheet), so an endless or long
// input defaults to a few frames rather than seconds of them;
// `default_size`: the output size for the performer when --size is absent.
Status PlanInput(const Options& options, bool picture, int default_width, int default_height, InputPlan* plan);

// Usage errors found before anything is opened: a name with two %d, and an
// output that is the input itself (the same file by any path or hard link),
// which the render would overwrite while reading it. `output_sequence`: the
// output is a NAME%04d.png pattern.
Status CheckInputAndOutput(const Options& options, bool output_sequence);
// The same for any tool: no file the output names (each number a sequence
// may write, from 1) may be a file the input is read from (each file of a
// sequence that exists). kExitUsage naming both otherwise.
Status CheckNotTheInput(const std::string& input, bool input_sequence, const std::string& output,
                        bool output_sequence);

// A plug-in that fails to start or to render its first frame at a size it
// was given by the input (no --size) is most likely refusing that size: the
// message says so and how to choose another. Other statuses pass unchanged.
Status WithSizeHint(const Options& options, const InputPlan& plan, Status status);

// Resolves the snapshot's settings and every --set against the plug-in's
// parameters (usage errors list the valid names or items, and name the
// snapshot file for its settings) without sending anything.
Status ResolveSettings(const std::vector<headless::ParamInfo>& params, const Options& options,
                       std::vector<headless::ParamSetting>* out);
Status ApplySettings(HostSession& session, const std::vector<headless::ParamSetting>& settings);

// The snapshot's modulators, bound to the plug-in's parameters, each with the
// value it swings around (the last setting of it, or its default).
struct ClipMotion {
    std::vector<BoundModulator> bound;
    std::vector<float> base, sent;
    double bpm = 120;  // --bpm, else the snapshot's tempo
};
Status PrepareMotion(const RunContext& run, const std::vector<headless::ParamInfo>& params,
                     const std::vector<headless::ParamSetting>& settings, ClipMotion* out);
// Sends each modulated parameter's value at `seconds` where it changed.
Status ApplyMotion(HostSession& session, ClipMotion& motion, double seconds, long frame);

}  // namespace render
