#include "live/live_options.h"

#include "headless/cli_parse.h"
#include "render/key_filter.h"

namespace live {
namespace {

using render::Fail;
using render::kExitUsage;
using render::Status;

Status Usage(const std::string& message) { return Fail(kExitUsage, message + " (see --help)"); }

}  // namespace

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
           "  --bpm B              tempo for the beat info (default 120)\n"
           "  --check              check the GL context-state contract after every plug-in\n"
           "                       call and before each frame; broken rules show on screen\n"
           "  --pass-times         show the plug-in's per-slot GPU pass times (FX_PASS_TIMES)\n"
           "  --no-panel           start with the panel hidden (Tab shows it)\n"
           "  --plugin PATH        the FFGL plug-in (default: Nacrel.so in the build folder)\n"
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
           "keys\n"
           "  Tab panel   Space still input   B A/B (input untouched)   S screenshot\n"
           "  G background   C check the contract   Esc / Q quit\n"
           "\n"
           "exit codes: 0 done, 1 the plug-in failed (or broke the GL state contract in an\n"
           "  unattended --check run), 2 bad command line, 3 unreadable input or camera,\n"
           "  4 screenshot not written, 5 no display, GL context or ffmpeg, or out of memory,\n"
           "  130 interrupted\n"
           "  (Ctrl-C; shut down in order all the same)\n";
}

Status ParseLiveOptions(int argc, const char* const* argv, LiveOptions* o) {
    for (int i = 1; i < argc; ++i) {
        const headless::CommandArg split = headless::SplitCommandArg(argv[i]);
        const std::string& arg = split.name;
        const bool has_inline = split.hasInline;
        std::string v;
        auto value = [&]() -> bool { return headless::TakeOptionValue(split, argc, argv, &i, &v); };
        const bool is_flag = arg == "--help" || arg == "--check" || arg == "--no-panel" || arg == "--pass-times";
        if (is_flag && has_inline) return Usage(arg + " takes no value");

        if (arg == "-h" || arg == "--help") {
            o->help = true;
        } else if (arg == "--check") {
            o->check = true;
        } else if (arg == "--no-panel") {
            o->hidePanel = true;
        } else if (arg == "--pass-times") {
            o->passTimes = true;
        } else if (arg == "-i" || arg == "--input") {
            if (!value() || v.empty()) return Usage("--input needs a source");
            o->input = v;
        } else if (arg == "--key") {
            if (!value()) return Usage("--key needs chroma or luma");
            o->keySpec = v;
        } else if (arg == "--plugin") {
            if (!value() || v.empty()) return Usage("--plugin needs a path");
            o->plugin = v;
        } else if (arg == "--size") {
            if (!value() || !headless::ParseSize(v, 16, 8192, &o->width, &o->height))
                return Usage("--size takes WxH with each side from 16 to 8192, e.g. 640x360; not '" + v + "'");
        } else if (arg == "--background") {
            if (!value() || !render::ParseBackground(v, &o->background))
                return Usage("--background takes black, white, grey, checker or #rrggbb; not '" + v + "'");
        } else if (arg == "--params") {
            if (!value() || v.empty()) return Usage("--params needs a file");
            o->paramsFile = v;
            o->paramsGiven = true;
        } else if (arg == "--set") {
            if (!value() || v.find('=') == std::string::npos) return Usage("--set takes NAME=VALUE");
            o->sets.push_back(v);
        } else if (arg == "--bpm") {
            if (!value() || !headless::ParseDouble(v, &o->bpm) || o->bpm <= 0 || o->bpm > 1000)
                return Usage("--bpm takes a tempo above 0");
        } else if (arg == "--frames") {
            if (!value() || !headless::ParseLong(v, 1, 100000000, &o->frames))
                return Usage("--frames takes a count of at least 1");
        } else if (arg == "--duration") {
            if (!value() || !headless::ParseDouble(v, &o->seconds) || o->seconds <= 0)
                return Usage("--duration takes seconds above 0");
        } else if (arg == "--screenshot") {
            if (!value() || v.empty()) return Usage("--screenshot needs a file");
            o->screenshot = v;
        } else if (arg == "--script") {
            if (!value() || v.empty()) return Usage("--script needs a file");
            o->script = v;
        } else if (arg.empty() || arg[0] != '-') {
            return Usage("unexpected argument '" + arg + "' (an input goes after -i)");
        } else {
            return Usage("unknown option '" + std::string(argv[i]) + "'");
        }
    }
    if (o->help) return Status::Ok();
    if (!o->screenshot.empty() && o->frames == 0) return Usage("--screenshot goes with --frames N");
    if (o->seconds > 0 && (o->frames > 0 || !o->script.empty()))
        return Usage("--duration plays live; --frames and --script run frame by frame");
    std::string error;
    if (!ParseSourceSpec(o->input, &o->source, &error)) return Usage(error);
    if (!o->keySpec.empty()) {
        render::KeySpec key;
        if (!render::ParseKey(o->keySpec, &key, &error)) return Usage(error);
        if (o->source.kind == SourceSpec::kSynthetic || o->source.kind == SourceSpec::kSyntheticOpaque)
            return Usage("--key works on a video, a still image or a camera");
        o->source.keyFilter = render::KeyFilter(key);
    }
    if (o->paramsFile.empty()) o->paramsFile = "nacrel-live-params.json";
    return Status::Ok();
}

}  // namespace live
