#include <sys/stat.h>

#include <cmath>

#include "headless/cli_parse.h"
#include "render/run.h"
#include "render/sequence_pattern.h"

namespace render {
namespace {

// The files a name stands for: itself, or for a pattern the numbers a
// sequence is read from (0 to 4) or written from (1).
std::vector<std::string> NamedFiles(const std::string& name, bool pattern) {
    SequencePattern sequence;
    if (!pattern || !SequencePattern::Parse(name, &sequence)) return {name};
    std::vector<std::string> files;
    for (long n = 0; n <= 4; ++n) files.push_back(sequence.Format(n));
    return files;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

Status CheckInputAndOutput(const Options& o, bool output_sequence) {
    const InputKind kind = ClassifyInput(o.input);
    if (kind == InputKind::kSynthetic || kind == InputKind::kSyntheticOpaque) return Status::Ok();
    struct stat st {};
    if (stat(o.input.c_str(), &st) != 0 && SequencePattern::CountNumbers(o.input) > 1)
        return Fail(kExitUsage, "input '" + o.input + "' holds more than one %d: a sequence takes one (%% is a percent sign)");
    for (const std::string& in : NamedFiles(o.input, kind == InputKind::kSequence))
        for (const std::string& out : NamedFiles(o.output, output_sequence))
            if (SameFile(in, out))
                return Fail(kExitUsage, "the output '" + out + "' is the input '" + in +
                                            "' (the same file): choose another output name");
    return Status::Ok();
}

using headless::ParamInfo;
using headless::ParamSetting;

Status PlanInput(const Options& o, bool picture, int default_width, int default_height, InputPlan* plan) {
    constexpr long kPictureFrames = 10;  // enough for the effect's temporal fields to settle
    constexpr double kClipSeconds = 3;

    const InputKind kind = ClassifyInput(o.input);
    const Rate* resample = o.rateGiven ? &o.rate : nullptr;
    long wanted = o.frames;
    if (wanted == 0 && o.duration > 0 && o.rateGiven && o.duration * o.rate.Value() <= double(kMaxFrames))
        wanted = std::max(1L, std::lround(o.duration * o.rate.Value()));

    const std::string key = KeyFilter(o.key);
    if (!key.empty() && kind != InputKind::kStill && kind != InputKind::kVideo)
        return Fail(kExitUsage, "--key works on a video or a still image (see --help)");
    DecodeChoices how;
    how.keyFilter = key;
    Status s;
    switch (kind) {
        case InputKind::kSynthetic:
        case InputKind::kSyntheticOpaque:
            plan->source = MakeSyntheticSource(o.width ? o.width : default_width, o.height ? o.height : default_height,
                                               kind == InputKind::kSyntheticOpaque);
            break;
        case InputKind::kStill: s = OpenStillSource(o.input, &plan->source, key); break;
        case InputKind::kSequence: s = OpenSequenceSource(o.input, &plan->source); break;
        case InputKind::kVideo:
            s = OpenVideoSource(o.input, resample, picture && wanted == 0 ? kPictureFrames : wanted, &plan->source,
                                how);
            break;
    }
    if (!s.ok()) return s;
    FrameSource& src = *plan->source;

    const bool synthetic = kind == InputKind::kSynthetic || kind == InputKind::kSyntheticOpaque;
    plan->width = o.width ? o.width : synthetic ? default_width : src.Width();
    plan->height = o.height ? o.height : synthetic ? default_height : src.Height();

    Rate native;
    plan->rate = o.rateGiven ? o.rate : src.NativeRate(&native) ? native : Rate{30, 1};

    long frames = o.frames;
    if (frames == 0 && o.duration > 0) {
        const double wanted_frames = o.duration * plan->rate.Value();
        if (!(wanted_frames <= double(kMaxFrames)))
            return Fail(kExitUsage, "--duration " + headless::FormatNumber(o.duration) + " s at " + plan->rate.Text() +
                                        " fps is more than " + std::to_string(kMaxFrames) + " frames");
        frames = std::max(1L, std::lround(wanted_frames));
    }
    if (frames == 0) {
        if (src.Length() > 0)
            frames = picture ? std::min(src.Length(), kPictureFrames) : src.Length();
        else if (src.Endless() || picture)
            frames = picture ? kPictureFrames : std::lround(kClipSeconds * plan->rate.Value());
        else
            frames = -1;
    }
    plan->frames = frames;
    return Status::Ok();
}

Status WithSizeHint(const Options& o, const InputPlan& plan, Status status) {
    const InputKind kind = ClassifyInput(o.input);
    if (status.ok() || status.code != kExitPlugin || o.width != 0 || kind == InputKind::kSynthetic ||
        kind == InputKind::kSyntheticOpaque)
        return status;
    status.message += " at " + std::to_string(plan.width) + "x" + std::to_string(plan.height) +
                      ", the size of the input '" + o.input +
                      "': larger or narrower than the plug-in takes? Give --size WxH (say 1280x720) and the input "
                      "is fitted inside";
    return status;
}

Status ResolveSettings(const std::vector<ParamInfo>& params, const Options& o, std::vector<ParamSetting>* out) {
    out->clear();
    for (size_t i = 0; i < o.sets.size(); ++i) {
        ParamSetting setting;
        std::string error;
        if (!headless::ResolveSetting(params, o.sets[i], headless::OutOfRange::kRefuse, &setting, &error))
            return Fail(kExitUsage, (i < o.setsFromSnapshot ? o.paramsFile : "--set") + ": " + error);
        out->push_back(setting);
    }
    return Status::Ok();
}

Status ApplySettings(HostSession& session, const std::vector<ParamSetting>& settings) {
    for (const ParamSetting& s : settings)
        if (Status st = session.Set(s); !st.ok()) return st;
    return Status::Ok();
}

Status PrepareMotion(const RunContext& run, const std::vector<ParamInfo>& params,
                     const std::vector<ParamSetting>& settings, ClipMotion* out) {
    const SnapshotMotion& m = run.motion;
    out->bpm = m.hasTempo && !run.options.bpmGiven ? m.bpm : run.options.bpm;
    for (const Modulator& mod : m.modulators) {
        BoundModulator b;
        std::string error;
        if (!BindModulator(mod, params, &b, &error)) return Fail(kExitUsage, run.options.paramsFile + ": " + error);
        if (mod.depth <= 0) continue;
        float base = params[b.index].defaultValue;
        for (const ParamSetting& s : settings)
            if (s.index == params[b.index].index) base = s.value;
        out->bound.push_back(b);
        out->base.push_back(base);
        out->sent.push_back(base);
    }
    return Status::Ok();
}

Status ApplyMotion(HostSession& session, ClipMotion& motion, double seconds, long frame) {
    const double beats = seconds * motion.bpm / 60.0;
    for (size_t i = 0; i < motion.bound.size(); ++i) {
        const BoundModulator& b = motion.bound[i];
        const float v = ModulatedValue(b, motion.base[i], seconds, beats);
        if (v == motion.sent[i]) continue;
        ParamSetting s;
        s.index = static_cast<uint32_t>(b.index);
        s.value = v;
        s.name = b.mod.param;
        s.shown = "modulated, frame " + std::to_string(frame);
        if (Status st = session.Set(s); !st.ok()) return st;
        motion.sent[i] = v;
    }
    return Status::Ok();
}

}  // namespace render
