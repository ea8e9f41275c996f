/*
 * Holds the steps every render shares: refusing an output that would overwrite its own input,
 * planning the input source with its size, rate and frame count, adding a size hint to plug-in
 * errors, and turning settings and snapshot modulators into values sent to a HostSession. Files
 * are compared by device and inode, so another path or a hard link to the same file is still
 * caught. PrepareMotion fills the base and last-sent values of a ClipMotion, and ApplyMotion
 * updates them frame by frame.
 */
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <utility>

#include "headless/cli_parse.h"
#include "render/run.h"
#include "render/sequence_pattern.h"

namespace render {
namespace {

using FileId = std::pair<dev_t, ino_t>;

// The files an input is read from, by device and inode, with their names:
// itself, or every file of a sequence.
std::map<FileId, std::string> InputFiles(const std::string& input, bool sequence) {
    // Names that stat cannot read are skipped. A sequence with no files found gives an empty map,
    // so nothing can clash with it.
    std::map<FileId, std::string> files;
    const auto add = [&](const std::string& name) {
        struct stat st {};
        if (stat(name.c_str(), &st) == 0) files.emplace(FileId{st.st_dev, st.st_ino}, name);
    };
    SequencePattern pattern;
    long first = 0, count = 0;
    // A name that does not parse as a pattern is treated as one file, even when a sequence was
    // asked for.
    if (!sequence || !SequencePattern::Parse(input, &pattern)) {
        add(input);
    } else if (FindSequence(pattern, &first, &count)) {
        for (long n = first; n < first + count; ++n) add(pattern.Format(n));
    }
    return files;
}

// The first output file that is one of the input's files, or "". Only a
// file that exists now can be one, so a sequence's names are found among
// the files of its folder rather than by trying every number it may reach.
std::string OutputHittingInput(const std::string& output, bool sequence,
                               const std::map<FileId, std::string>& inputs, std::string* input_name) {
    const auto hits = [&](const std::string& name) {
        struct stat st {};
        if (stat(name.c_str(), &st) != 0) return false;
        const auto found = inputs.find(FileId{st.st_dev, st.st_ino});
        if (found == inputs.end()) return false;
        *input_name = found->second;
        return true;
    };
    SequencePattern pattern;
    if (!sequence || !SequencePattern::Parse(output, &pattern)) return hits(output) ? output : "";
    constexpr long kNumbersTried = 100000;  // a number in a folder's name: the first ones
    std::string folder;
    // When the number sits in a folder name there is no single folder to list, so the first 100000
    // numbers are tried one by one.
    if (!pattern.FolderPart(&folder)) {
        for (long n = 1; n <= kNumbersTried; ++n)
            if (hits(pattern.Format(n))) return pattern.Format(n);
        return "";
    }
    std::error_code error;
    // With an error_code, a folder that cannot be opened gives an empty loop rather than an
    // exception, and the output counts as clear.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = folder + entry.path().filename().string();
        long n = 0;
        // Number 0 is ignored, because a sequence's writes start from 1.
        if (pattern.Matches(name, &n) && n >= 1 && hits(name)) return name;
    }
    return "";
}

}  // namespace

Status CheckInputAndOutput(const Options& o, bool output_sequence) {
    const InputKind kind = ClassifyInput(o.input);
    // Generated inputs read no file, so they cannot clash with the output.
    if (kind == InputKind::kSynthetic || kind == InputKind::kSyntheticOpaque) return Status::Ok();
    struct stat st {};
    // Only a name that is not an existing file must follow the one-%d rule, so an existing file
    // whose name holds two %d is still read as that file.
    if (stat(o.input.c_str(), &st) != 0 && SequencePattern::CountNumbers(o.input) > 1)
        return Fail(kExitUsage, "input '" + o.input + "' holds more than one %d: a sequence takes one (%% is a percent sign)");
    return CheckNotTheInput(o.input, kind == InputKind::kSequence, o.output, output_sequence);
}

Status CheckNotTheInput(const std::string& input, bool input_sequence, const std::string& output,
                        bool output_sequence) {
    std::string in;
    const std::string out = OutputHittingInput(output, output_sequence, InputFiles(input, input_sequence), &in);
    if (out.empty()) return Status::Ok();
    return Fail(kExitUsage, "the output '" + out + "' is the input '" + in +
                                "' (the same file): choose another output name");
}

using headless::ParamInfo;
using headless::ParamSetting;

Status PlanInput(const Options& o, bool picture, int default_width, int default_height, InputPlan* plan) {
    constexpr long kPictureFrames = 10;  // enough for the effect's temporal fields to settle
    constexpr double kClipSeconds = 3;

    const InputKind kind = ClassifyInput(o.input);
    const Rate* resample = o.rateGiven ? &o.rate : nullptr;
    long wanted = o.frames;
    // The count passed to a video source: --frames, or else --duration when --rate is given (2 s
    // at 25 fps gives 50). A picture with neither asks for 10 frames.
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
    // Size comes from --size first, then from the default for a generated input, else from the
    // source itself.
    plan->width = o.width ? o.width : synthetic ? default_width : src.Width();
    plan->height = o.height ? o.height : synthetic ? default_height : src.Height();

    Rate native;
    // Rate comes from --rate first, then from the source's native rate, else 30 fps.
    plan->rate = o.rateGiven ? o.rate : src.NativeRate(&native) ? native : Rate{30, 1};

    long frames = o.frames;
    if (frames == 0 && o.duration > 0) {
        const double wanted_frames = o.duration * plan->rate.Value();
        // Written as !(x <= max) so that a NaN product is refused along with too many frames.
        if (!(wanted_frames <= double(kMaxFrames)))
            return Fail(kExitUsage, "--duration " + headless::FormatNumber(o.duration) + " s at " + plan->rate.Text() +
                                        " fps is more than " + std::to_string(kMaxFrames) + " frames");
        // Rounded, with at least one frame: 2.5 s at 24 fps gives 60, and 0.01 s gives 1.
        frames = std::max(1L, std::lround(wanted_frames));
    }
    // With neither a count nor a duration, a known length gives all of it (10 at most for a
    // picture). An endless input, or a picture of unknown length, gets 10 frames for a picture or
    // 3 seconds otherwise (90 at 30 fps). Anything else gets -1, which reads to the end.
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
    // Only plug-in failures get the hint, and only when the size came from the input file rather
    // than from --size or a generated source.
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
    // The first setsFromSnapshot entries come from the snapshot file and the rest from --set, so
    // an error names the source of the bad entry.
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
    // Sent in list order, so when two entries name one parameter, the later one is sent last.
    for (const ParamSetting& s : settings)
        if (Status st = session.Set(s); !st.ok()) return st;
    return Status::Ok();
}

Status PrepareMotion(const RunContext& run, const std::vector<ParamInfo>& params,
                     const std::vector<ParamSetting>& settings, ClipMotion* out) {
    const SnapshotMotion& m = run.motion;
    // The snapshot's tempo applies only when --bpm was not given.
    out->bpm = m.hasTempo && !run.options.bpmGiven ? m.bpm : run.options.bpm;
    for (const Modulator& mod : m.modulators) {
        BoundModulator b;
        std::string error;
        // Every modulator is bound before its depth is checked, so a bad parameter name is an
        // error even at zero depth; only modulators with positive depth are kept.
        if (!BindModulator(mod, params, &b, &error)) return Fail(kExitUsage, run.options.paramsFile + ": " + error);
        if (mod.depth <= 0) continue;
        float base = params[b.index].defaultValue;
        // The loop always runs to the end, so the last setting of a parameter becomes its base.
        for (const ParamSetting& s : settings)
            if (s.index == params[b.index].index) base = s.value;
        out->bound.push_back(b);
        out->base.push_back(base);
        // sent starts equal to base, so ApplyMotion sends nothing until the modulated value moves
        // away from it.
        out->sent.push_back(base);
    }
    return Status::Ok();
}

Status ApplyMotion(HostSession& session, ClipMotion& motion, double seconds, long frame) {
    // Beats are counted at the clip tempo: 2 s at 120 bpm is 4 beats.
    const double beats = seconds * motion.bpm / 60.0;
    for (size_t i = 0; i < motion.bound.size(); ++i) {
        const BoundModulator& b = motion.bound[i];
        const float v = ModulatedValue(b, motion.base[i], seconds, beats);
        // An exact comparison with the last value sent skips unchanged parameters, and sent is
        // updated only after a successful Set.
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
