/*
 * Turns nacrel-live's argv into LiveOptions and holds the --help text. ParseLiveOptions registers
 * the shared host options, in a local HostOptions block, and the tool's own options on one
 * CLI::App, then parses. It copies the shared block into the options and checks combinations no
 * single option can: --watch against --no-watch, --screenshot needing --frames, --duration
 * excluding --frames and --script, and --key only on footage. Every failure comes back as a Status
 * with kExitUsage, which main prints and exits with.
 */
#include "live/live_options.h"

#include "headless/command_line.h"
#include "render/cli_options.h"
#include "render/frame_sink.h"
#include "render/key_filter.h"

namespace live {
namespace {

using render::Fail;
using render::kExitUsage;
using render::Status;

// Every usage error ends the same way, e.g. "give --watch or --no-watch, not both (see --help)".
Status Usage(const std::string& message) { return Fail(kExitUsage, message + " (see --help)"); }

}  // namespace

// main prints this unchanged on --help; the lines "unattended" and "keys" are section headings
// within it.
const char* LiveUsageText() {
    return "usage: nacrel-live [options]\n"
           "\n"
           "Plays an FFGL effect (Nacrel by default) live in a window, on the synthetic\n"
           "performer, a video, a still image or a camera, with a panel of the plug-in's\n"
           "parameters and the host's numbers.\n"
           "\n"
           "  -i, --input SOURCE   synthetic         the built-in performer, keyed (default)\n"
           "                       synthetic-opaque  the performer in front of a backdrop\n"
           "                       a video           anything ffmpeg reads, looped; alpha kept\n"
           "                       a still image     .png, .jpg, .tif, ...\n"
           "                       camera[:N]        /dev/videoN (default 0) through video4linux2\n"
           "  --key SPEC           key footage without alpha with ffmpeg's filters:\n"
           "                       chroma[:COLOUR[:SIMILARITY[:BLEND]]] or\n"
           "                       luma[:THRESHOLD[:TOLERANCE[:SOFTNESS]]]\n"
           "  --size WxH           the picture and window size (default 640x360)\n"
           "  --background BG      black (default), white, grey, checker or #rrggbb\n"
           "  --params FILE        parameter snapshot (JSON) loaded at start (it must exist);\n"
           "                       the panel's Save writes it (default, not loaded:\n"
           "                       nacrel-live-params.json); nacrel-render --params reads it\n"
           "  --set NAME=VALUE     a parameter, after the snapshot (repeatable)\n"
           "  --bpm B              tempo for the beat info and beat-rate modulators (default\n"
           "                       120, or the snapshot's); T taps it\n"
           "  --check              check the GL context-state contract after every plug-in\n"
           "                       call and before each frame; broken rules show on screen\n"
           "  --pass-times         show the plug-in's per-slot GPU pass times (FX_PASS_TIMES)\n"
           "  --no-panel           start with the panel hidden (Tab shows it)\n"
           "  --plugin PATH        the FFGL plug-in (default: Nacrel.so in the build folder)\n"
           "  --watch, --no-watch  reload the plug-in when its file changes and has been\n"
           "                       still for 0.3 s (default: on in live runs of a plug-in in\n"
           "                       a build tree)\n"
           "  --record FILE        record the view (no panel) from the start (or from the\n"
           "                       script's record on): .mp4 (H.264 over the background),\n"
           "                       .mov (ProRes 4444, alpha), .webm (VP9, alpha), NAME%04d.png;\n"
           "                       at the rate the window achieves, or --fps unattended\n"
           "  --fps RATE           an unattended recording's frame rate (default 30)\n"
           "unattended\n"
           "  --frames N           render N frames and exit; time advances 1/30 s a frame and\n"
           "                       every input frame is used, so runs repeat exactly\n"
           "  --screenshot FILE    with --frames: the last frame as PNG, over the background\n"
           "  --duration SECONDS   play live (wall-clock time, newest input frame) this long\n"
           "                       and exit\n"
           "  --script FILE        commands at frames, one a line; '#' at a line's start or\n"
           "                       as a word of its own begins a comment; every step before\n"
           "                       --frames; without quit or --frames, the run ends after\n"
           "                       the last step:\n"
           "                         N set NAME=VALUE | N resize WxH | N screenshot FILE\n"
           "                         N still on|off | N ab on|off | N background BG\n"
           "                         N params FILE | N save FILE | N quit\n"
           "                         N reload [PATH] | N mod NAME SHAPE RATE DEPTH [PHASE]\n"
           "                         N split 0.5 | N record on|off\n"
           "                       SHAPE sine, triangle, saw, square, s&h or off; RATE in Hz\n"
           "                       (2hz) or beats a cycle (4b); DEPTH of the range, 0 to 1\n"
           "keys\n"
           "  Tab panel   Space still input   B effect / input / split (drag the divider)\n"
           "  S screenshot   G background   C check the contract   L reload the plug-in\n"
           "  T tap tempo   V record on/off   Esc / Q quit\n"
           "\n"
           "exit codes: 0 done, 1 the plug-in failed (or broke the GL state contract in an\n"
           "  unattended --check run), 2 bad command line, 3 unreadable input or camera,\n"
           "  4 screenshot not written, 5 no display, GL context or ffmpeg, or out of memory,\n"
           "  130 interrupted\n"
           "  (Ctrl-C; shut down in order all the same)\n";
}

// Fills `o` in place. Plugin, sets, params file, bpm and key are always overwritten from the
// shared block, the size only when --size was given, and watch only when either switch was. Other
// fields keep what `o` held when not on the command line.
Status ParseLiveOptions(int argc, const char* const* argv, LiveOptions* o) {
    CLI::App app("nacrel-live");
    headless::PrepareApp(app);
    headless::HostOptions host;
    headless::HostOptionSet which;
    // The bounds handed to the shared options for one side of the picture, 16 to 8192 pixels.
    which.minSide = 16;
    which.maxSide = 8192;
    headless::AddHostOptions(app, &host, which);
    headless::AddSwitch(app, "-h,--help", &o->help);
    headless::AddSwitch(app, "--check", &o->check);
    headless::AddSwitch(app, "--no-panel", &o->hidePanel);
    headless::AddSwitch(app, "--pass-times", &o->passTimes);
    headless::AddText(app, "-i,--input", &o->input, true, "a source");
    render::AddBackgroundOption(app, &o->background);
    // Accepts 1 to 100000000, so the default 0 is free to mean "not given" in the checks below.
    headless::AddCount(app, "--frames", &o->frames, 1, 100000000, "a count of at least 1");
    // The predicate refuses 0 and below, so `seconds > 0` later means --duration was given.
    headless::AddNumber(app, "--duration", &o->seconds, [](double v) { return v > 0; }, "seconds above 0");
    headless::AddText(app, "--screenshot", &o->screenshot, true, "a file");
    headless::AddText(app, "--script", &o->script, true, "a file");
    // The bench's options.
    bool watch = false, noWatch = false;
    headless::AddSwitch(app, "--watch", &watch);
    headless::AddSwitch(app, "--no-watch", &noWatch);
    // A CLI::ValidationError thrown in this callback becomes a parse error that ParseCommandLine
    // reports, so a bad --record never reaches o->record. A single .png is refused because a
    // recording writes many frames.
    app.add_option_function<std::string>("--record", [o](const std::string& v) {
        render::OutputKind kind;
        std::string why;
        if (!render::ClassifyOutput(v, &kind, &why)) throw CLI::ValidationError("--record: " + why);
        if (kind == render::OutputKind::kSinglePng)
            throw CLI::ValidationError("--record takes a video or a PNG sequence (NAME%04d.png), not one .png");
        o->record = v;
    });
    render::AddRateOption(app, &o->fps);
    std::string error;
    if (!headless::ParseCommandLine(app, argc, argv, &error)) {
        // A stray positional word is most likely an input given without -i, hence the hint. rfind
        // from position 0 only tests for the prefix.
        if (error.rfind("unexpected argument", 0) == 0) error += " (an input goes after -i)";
        return Usage(error);
    }
    // The block every host tool shares.
    o->plugin = host.plugin;
    o->sets = host.sets;
    o->paramsFile = host.paramsFile;
    o->paramsGiven = host.paramsGiven;
    o->bpm = host.bpm;
    // Counted on the app rather than taken from host.bpm, so an explicit `--bpm 120` can still win
    // over a snapshot's tempo even though it equals the default.
    o->bpmGiven = app.count("--bpm") > 0;
    if (watch && noWatch) return Usage("give --watch or --no-watch, not both");
    // 1 for --watch, 0 for --no-watch; with neither, the -1 from LiveOptions stays.
    if (watch || noWatch) o->watch = watch ? 1 : 0;
    o->keySpec = host.key;
    // Without --size, the 640x360 default of LiveOptions stays, whatever host.width and
    // host.height hold.
    if (host.sizeGiven) {
        o->width = host.width;
        o->height = host.height;
    }
    // Returned before the checks below, so --help prints the help even alongside conflicting
    // options.
    if (o->help) return Status::Ok();
    // `--screenshot a.png` without --frames fails here, because frames is still 0.
    if (!o->screenshot.empty() && o->frames == 0) return Usage("--screenshot goes with --frames N");
    if (o->seconds > 0 && (o->frames > 0 || !o->script.empty()))
        return Usage("--duration plays live; --frames and --script run frame by frame");
    // The source is parsed before the key, because the key check needs source.kind.
    if (!ParseSourceSpec(o->input, &o->source, &error)) return Usage(error);
    if (!o->keySpec.empty()) {
        render::KeySpec key;
        if (!render::ParseKey(o->keySpec, &key, &error)) return Usage(error);
        // Both synthetic kinds are the built-in performer, so there is no footage for ffmpeg's key
        // filters to work on.
        if (o->source.kind == SourceSpec::kSynthetic || o->source.kind == SourceSpec::kSyntheticOpaque)
            return Usage("--key works on a video, a still image or a camera");
        o->source.keyFilter = render::KeyFilter(key);
    }
    // Filled in only after parsing, so paramsGiven still tells whether the user named a file. This
    // default is the panel's Save target and is not loaded at start.
    if (o->paramsFile.empty()) o->paramsFile = "nacrel-live-params.json";
    return Status::Ok();
}

}  // namespace live
