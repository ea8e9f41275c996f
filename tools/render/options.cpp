#include "render/options.h"

#include "headless/cli_parse.h"

namespace render {
namespace {

using headless::ParseDouble;
using headless::ParseLong;

// 8 is the smallest frame the analysis fields are meant for; 8192 keeps a
// frame's buffers well inside what llvmpipe and most GPUs allow.
constexpr long kMinSide = 8, kMaxSide = 8192;

Status Usage(const std::string& message) { return Fail(kExitUsage, message + " (see --help)"); }

}  // namespace

const char* UsageText() {
    return "usage: nacrel-render [options] -o OUTPUT\n"
           "       nacrel-render [--plugin PLUGIN.so] --list-params\n"
           "\n"
           "Runs frames through an FFGL effect (Nacrel by default) the way a live host does\n"
           "and writes the result.\n"
           "\n"
           "input\n"
           "  -i, --input SOURCE   synthetic         the built-in performer, keyed (default)\n"
           "                       synthetic-opaque  the performer in front of a backdrop\n"
           "                       a video           anything ffmpeg reads; alpha kept when\n"
           "                                         the codec has it (ProRes 4444, VP9, PNG...)\n"
           "                       a still image     .png, .jpg, .tif, ...\n"
           "                       frames/%04d.png   a numbered PNG sequence\n"
           "  --key SPEC           key a video or still without alpha with ffmpeg's filters:\n"
           "                       chroma[:COLOUR[:SIMILARITY[:BLEND]]] (default\n"
           "                       chroma:#00ff00:0.15:0.05) or\n"
           "                       luma[:THRESHOLD[:TOLERANCE[:SOFTNESS]]] (luma:0:0.1:0.05)\n"
           "output\n"
           "  -o, --out OUTPUT     NAME.mp4          H.264, over the background\n"
           "                       NAME.mov          ProRes 4444 with alpha\n"
           "                       NAME.webm         VP9 with alpha\n"
           "                       NAME%04d.png      PNG sequence with alpha, from 1\n"
           "                       NAME.png          one PNG with alpha: the last frame\n"
           "                       (written under a temporary name, renamed when complete)\n"
           "  --background BG      black, white, grey, checker or #rrggbb: the .mp4\n"
           "                       background (default black); flattens alpha outputs too\n"
           "  --sheet              OUTPUT (.png) is a contact sheet: one tile per pair of\n"
           "                       values of two parameters, at the last frame, labelled\n"
           "  --rows SPEC, --cols SPEC\n"
           "                       the sheet's axes (default rows Preset, cols Palette):\n"
           "                       NAME (every item, or 5 values across a range),\n"
           "                       NAME=a,b,c (items or values), NAME=FROM:TO:COUNT\n"
           "frames and time\n"
           "  --size WxH           output size (default: the input's; 640x360 for the\n"
           "                       performer); inputs are fitted inside, aspect kept\n"
           "                       (for --sheet: the size of one tile)\n"
           "  --frames N           frames to render\n"
           "  --duration SECONDS   or a duration (default: the whole input; 3 s for the\n"
           "                       performer or a still; 10 frames for a .png or a sheet)\n"
           "  --fps F              frame rate (default: the video's, else 30); a video\n"
           "                       input is resampled to it\n"
           "  --start SECONDS      host time of the first frame (default 0)\n"
           "  --bpm B              tempo for the beat info (default 120)\n"
           "parameters\n"
           "  --set NAME=VALUE     by name or display name, any case; options take an item\n"
           "                       label or index (--set Palette=\"Black Nacrel\"), on/off\n"
           "                       for booleans, numbers within the range (repeatable)\n"
           "  --params FILE        a parameter snapshot (JSON, as nacrel-live saves it),\n"
           "                       applied before any --set\n"
           "  --list-params        print every parameter with its kind, range or items and\n"
           "                       default, and exit\n"
           "other\n"
           "  --plugin PATH        the FFGL plug-in (default: Nacrel.so in the build folder)\n"
           "  -q, --quiet          no progress, no notes (errors and warnings still)\n"
           "  -h, --help           this text\n"
           "\n"
           "exit codes: 0 done, 1 the plug-in failed or broke the GL state contract,\n"
           "  2 bad command line, 3 unreadable input, 4 output not written,\n"
           "  5 no GL context, no ffmpeg or out of memory, 130 interrupted\n";
}

Status ParseOptions(int argc, const char* const* argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const headless::CommandArg split = headless::SplitCommandArg(argv[i]);
        const std::string& arg = split.name;
        const bool has_inline = split.hasInline;
        std::string v;
        auto value = [&]() -> bool { return headless::TakeOptionValue(split, argc, argv, &i, &v); };
        const bool is_flag = arg == "--help" || arg == "--quiet" || arg == "--list-params" || arg == "--sheet";
        if (is_flag && has_inline) return Usage(arg + " takes no value");

        if (arg == "-h" || arg == "--help") {
            o->help = true;
        } else if (arg == "-q" || arg == "--quiet") {
            o->quiet = true;
        } else if (arg == "--list-params") {
            o->listParams = true;
        } else if (arg == "--sheet") {
            o->sheet = true;
        } else if (arg == "-i" || arg == "--input") {
            if (!value() || v.empty()) return Usage("--input needs a source");
            o->input = v;
        } else if (arg == "-o" || arg == "--out" || arg == "--output") {
            if (!value() || v.empty()) return Usage("--out needs a file name");
            o->output = v;
        } else if (arg == "--plugin") {
            if (!value() || v.empty()) return Usage("--plugin needs a path");
            o->plugin = v;
        } else if (arg == "--size") {
            if (!value() || !headless::ParseSize(v, kMinSide, kMaxSide, &o->width, &o->height))
                return Usage("--size takes WxH with each side from 8 to 8192, e.g. 640x360; not '" + v + "'");
        } else if (arg == "--frames") {
            if (!value() || !ParseLong(v, 1, kMaxFrames, &o->frames)) return Usage("--frames takes a count of at least 1");
        } else if (arg == "--duration") {
            if (!value() || !ParseDouble(v, &o->duration) || o->duration <= 0)
                return Usage("--duration takes seconds above 0");
        } else if (arg == "--fps") {
            if (!value() || !ParseRate(v, &o->rate)) return Usage("--fps takes a rate above 0 (30, 29.97, 30000/1001)");
            o->rateGiven = true;
        } else if (arg == "--bpm") {
            if (!value() || !ParseDouble(v, &o->bpm) || o->bpm <= 0 || o->bpm > 1000)
                return Usage("--bpm takes a tempo above 0");
        } else if (arg == "--start") {
            if (!value() || !ParseDouble(v, &o->start) || o->start < 0) return Usage("--start takes seconds, 0 or more");
        } else if (arg == "--set") {
            if (!value() || v.find('=') == std::string::npos) return Usage("--set takes NAME=VALUE");
            o->sets.push_back(v);
        } else if (arg == "--params") {
            if (!value() || v.empty()) return Usage("--params needs a file");
            o->paramsFile = v;
        } else if (arg == "--key") {
            std::string error;
            if (!value()) return Usage("--key needs chroma or luma");
            if (!ParseKey(v, &o->key, &error)) return Usage(error);
        } else if (arg == "--background") {
            if (!value() || !ParseBackground(v, &o->background))
                return Usage("--background takes black, white, grey, checker or #rrggbb; not '" + v + "'");
            o->backgroundGiven = true;
        } else if (arg == "--rows") {
            if (!value() || v.empty()) return Usage("--rows needs a parameter");
            o->sheetRows = v;
        } else if (arg == "--cols" || arg == "--columns") {
            if (!value() || v.empty()) return Usage("--cols needs a parameter");
            o->sheetCols = v;
        } else if (arg.empty() || arg[0] != '-') {
            return Usage("unexpected argument '" + arg + "' (an input goes after -i, an output after -o)");
        } else {
            return Usage("unknown option '" + std::string(argv[i]) + "'");
        }
    }
    if (o->help) return Status::Ok();
    if (o->frames > 0 && o->duration > 0) return Usage("give --frames or --duration, not both");
    if (!o->listParams && o->output.empty()) return Usage("no output: give -o FILE");
    if ((!o->sheetRows.empty() || !o->sheetCols.empty()) && !o->sheet) return Usage("--rows and --cols go with --sheet");
    return Status::Ok();
}

}  // namespace render
