/*
 * Defines nacrel-render's command line: the help text and the parser that fills an Options.
 * ParseOptions registers the shared host options and the tool's own switches on a CLI11 app, then
 * parses. It copies the shared host block into Options and checks combinations that no single
 * option can check on its own. Every failure goes through Usage, so it returns kExitUsage with a
 * pointer to --help.
 */
#include "render/options.h"

#include "headless/cli_parse.h"
#include "headless/command_line.h"
#include "render/cli_options.h"

namespace render {
namespace {

// 8 is the smallest frame the analysis fields are meant for; 8192 keeps a
// frame's buffers well inside what llvmpipe and most GPUs allow.
constexpr long kMinSide = 8, kMaxSide = 8192;

// Each usage error ends with a hint to read --help.
Status Usage(const std::string& message) { return Fail(kExitUsage, message + " (see --help)"); }

}  // namespace

// The option names and defaults here are written out by hand, not taken from the parser below, so
// a change to either one leaves the other as it was.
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
           "  --bpm B              tempo for the beat info (default 120, or the snapshot's)\n"
           "parameters\n"
           "  --set NAME=VALUE     by name or display name, any case; options take an item\n"
           "                       label or index (--set Palette=\"Black Nacrel\"), on/off\n"
           "                       for booleans, numbers within the range (repeatable)\n"
           "  --params FILE        a parameter snapshot (JSON, as nacrel-live saves it),\n"
           "                       applied before any --set; its modulators move their\n"
           "                       parameters with the host time and its tempo is used\n"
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
    CLI::App app("nacrel-render");
    headless::PrepareApp(app);
    headless::HostOptions host;
    // The size limits are handed to the shared host options, which receive --size.
    headless::HostOptionSet which;
    which.minSide = kMinSide;
    which.maxSide = kMaxSide;
    headless::AddHostOptions(app, &host, which);
    headless::AddSwitch(app, "-h,--help", &o->help);
    headless::AddSwitch(app, "-q,--quiet", &o->quiet);
    headless::AddSwitch(app, "--list-params", &o->listParams);
    headless::AddSwitch(app, "--sheet", &o->sheet);
    headless::AddText(app, "-i,--input", &o->input, true, "a source");
    headless::AddText(app, "-o,--out,--output", &o->output, true, "a file name");
    // --frames is held to 1..kMaxFrames, so 0 left in Options means the option was not given.
    headless::AddCount(app, "--frames", &o->frames, 1, kMaxFrames, "a count of at least 1");
    // The check refuses 0, which keeps 0 free to mean that no duration was given.
    headless::AddNumber(app, "--duration", &o->duration, [](double v) { return v > 0; }, "seconds above 0");
    // Unlike --duration, a start at 0 is allowed, since it is the default host time.
    headless::AddNumber(app, "--start", &o->start, [](double v) { return v >= 0; }, "seconds, 0 or more");
    AddRateOption(app, &o->rate, &o->rateGiven);
    AddBackgroundOption(app, &o->background, &o->backgroundGiven);
    headless::AddText(app, "--rows", &o->sheetRows, true, "a parameter");
    headless::AddText(app, "--cols,--columns", &o->sheetCols, true, "a parameter");
    std::string error;
    if (!headless::ParseCommandLine(app, argc, argv, &error)) {
        // rfind at position 0 is a starts-with test; a bare word such as a file name given without
        // -o lands here, so the hint names the flags.
        if (error.rfind("unexpected argument", 0) == 0) error += " (an input goes after -i, an output after -o)";
        return Usage(error);
    }
    // The block every host tool shares.
    o->plugin = host.plugin;
    o->sets = host.sets;
    o->paramsFile = host.paramsFile;
    o->bpm = host.bpm;
    // Whether --bpm appeared is recorded separately from its value, so an explicit --bpm 120 still
    // overrides a snapshot's tempo.
    o->bpmGiven = app.count("--bpm") > 0;
    o->width = host.width;
    o->height = host.height;
    // The key is parsed only when --key was given; otherwise o->key keeps its default.
    if (app.count("--key") > 0 && !ParseKey(host.key, &o->key, &error)) return Usage(error);

    // Help returns before the checks that follow, so -h alone needs no -o.
    if (o->help) return Status::Ok();
    // Both being above 0 means both were given, since 0 stands for not given.
    if (o->frames > 0 && o->duration > 0) return Usage("give --frames or --duration, not both");
    // --list-params only prints, so it alone may run without an output.
    if (!o->listParams && o->output.empty()) return Usage("no output: give -o FILE");
    // Non-empty axis specs without --sheet are refused instead of being ignored.
    if ((!o->sheetRows.empty() || !o->sheetCols.empty()) && !o->sheet) return Usage("--rows and --cols go with --sheet");
    return Status::Ok();
}

}  // namespace render
