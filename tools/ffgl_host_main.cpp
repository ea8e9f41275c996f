// ffgl-host: loads an FFGL plug-in through its C exports, like a VJ host does,
// and either lists what it registers or renders frames of a synthetic
// performer through it in a headless OpenGL context.
//
// Every instantiate, process and de-instantiate call is followed by a check of
// the context-state contract; a broken rule or a failed call stops the run.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "headless/checked_calls.h"
#include "headless/cli_parse.h"
#include "headless/command_line.h"
#include "headless/egl_context.h"
#include "headless/file_checks.h"
#include "headless/frame_io.h"
#include "headless/host_gl.h"
#include "headless/interrupt.h"
#include "headless/image_ops.h"
#include "headless/object_count.h"
#include "headless/param_query.h"
#include "headless/param_table.h"
#include "headless/pending_file.h"
#include "headless/plugin.h"
#include "headless/png_io.h"
#include "headless/guarded_main.h"
#include "headless/printable.h"
#include "headless/release_version.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"

namespace {

using headless::FormatNumber;
using headless::ParamInfo;
using headless::Plugin;

// Exit codes.
constexpr int kExitOk = 0;
// Returned whenever a plug-in call answers with anything but success, or a checked call's report
// is not Ok; every such path prints its reason through Fail first.
constexpr int kExitPluginFault = 1;  // a call failed or the state contract broke
constexpr int kExitUsage = 2;        // bad arguments
constexpr int kExitEnvironment = 3;  // library, GL context or file trouble
// Returned only from the check at the top of each render frame, so an interrupted render never
// reaches the write and the earlier output file stays in place.
constexpr int kExitInterrupted = 130;

// Sent to each render instance through SetHostInfo right after instantiation, before any parameter
// is read or set.
constexpr const char* kHostName = "ffgl-host";
constexpr const char* kHostVersion = "1.0";

// Any size a GL 4.1 texture can take on common drivers.
constexpr long kMinSide = 1, kMaxSide = 16384;

// Printed to stdout for an explicit help request and to stderr after every usage error.
void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage:\n"
                 "  ffgl-host list PLUGIN.so\n"
                 "  ffgl-host render PLUGIN.so --out FILE.png [options]\n"
                 "\n"
                 "render options:\n"
                 "  --size WxH          output and input picture size (default 640x360;\n"
                 "                      a PNG input sets it when not given)\n"
                 "  --hw-size WxH       hardware size of the input texture, >= the picture\n"
                 "                      (default: the picture size); the padding is magenta\n"
                 "  --frames N          frames to render (default 1); the last is written\n"
                 "  --fps F             host clock step 1/F seconds per frame (default 30)\n"
                 "  --bpm B             tempo sent with the beat info (default 120)\n"
                 "  --set NAME=VALUE    set a parameter, by name or display name; option\n"
                 "                      parameters take an item label or an item index\n"
                 "                      (repeatable)\n"
                 "  --input SOURCE      synthetic (keyed performer, default), opaque (the\n"
                 "                      performer on a backdrop) or a PNG file\n"
                 "  --keep-alpha        write RGBA (straight alpha) instead of the\n"
                 "                      picture composited over black\n"
                 "\n"
                 "exit codes: 0 ok, 1 plug-in call failed or GL state left broken,\n"
                 "            2 bad arguments, 3 library / GL context / file trouble,\n"
                 "            130 interrupted (Ctrl-C, SIGTERM)\n");
}

// Prints the message, a blank line and the full usage to stderr, then returns kExitUsage so a
// caller can return its result directly.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "ffgl-host: %s\n\n", headless::Printable(message).c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

// Like UsageError but without the usage text; the code passes through unchanged so a caller can
// return it directly.
int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "ffgl-host: %s\n", headless::Printable(message).c_str());
    return code;
}

// Prints one line per parameter: option parameters list each item's index, label and value in
// place of a range, and other types show a range only when the plug-in declared one.
void PrintParameter(const ParamInfo& p) {
    std::printf("  %2u  %-20s", p.index, p.name.c_str());
    if (!p.displayName.empty()) std::printf("  \"%s\"", p.displayName.c_str());
    std::printf("  %s", headless::ParameterTypeName(p.type).c_str());
    if (p.type == ffgl::kParamOption) {
        std::printf("  default %s  items:", FormatNumber(p.defaultValue).c_str());
        for (size_t i = 0; i < p.items.size(); ++i)
            std::printf(" %zu \"%s\"=%s", i, p.items[i].label.c_str(), FormatNumber(p.items[i].value).c_str());
    } else {
        if (p.hasRange) std::printf("  range [%s, %s]", FormatNumber(p.min).c_str(), FormatNumber(p.max).c_str());
        std::printf("  default %s", FormatNumber(p.defaultValue).c_str());
    }
    if (!p.group.empty()) std::printf("  group \"%s\"", p.group.c_str());
    std::printf("\n");
}

// Only the three known plug-in types get a name; RunList prints the raw number beside it, so an
// unexpected value still shows.
std::string TypeName(uint32_t type) {
    switch (type) {
        case ffgl::kTypeEffect: return "effect";
        case ffgl::kTypeSource: return "source";
        case ffgl::kTypeMixer: return "mixer";
        default: return "unknown";
    }
}

// How many input textures to hand the plug-in: one where allowed, within the
// minimum and maximum it declares.
uint32_t InputCount(Plugin& plugin, const ffgl::PluginInfoStruct& info) {
    // Both capability queries are made; if either fails, the count comes from the plug-in type
    // alone.
    uint32_t min_inputs = plugin.Capability(ffgl::kCapMinInputFrames);
    uint32_t max_inputs = plugin.Capability(ffgl::kCapMaxInputFrames);
    if (min_inputs == ffgl::kFail || max_inputs == ffgl::kFail) {
        // Fallback when the capabilities are not answered: a source takes 0 inputs, a mixer 2 and
        // anything else 1, with the maximum set equal to the minimum.
        min_inputs = info.PluginType == ffgl::kTypeSource ? 0 : info.PluginType == ffgl::kTypeMixer ? 2 : 1;
        max_inputs = min_inputs;
    }
    // Takes the smaller of the maximum and 1, then raises it to the minimum; for example min 0,
    // max 8 gives 1, min 2, max 4 gives 2, and min 0, max 0 gives 0.
    uint32_t n = max_inputs < 1 ? max_inputs : 1;
    return n < min_inputs ? min_inputs : n;
}

// Owns the plug-in's global life (initialise .. de-initialise), the GL context
// and one instance, and tears them down in order on every exit path: the
// instance goes while its context is still current.
struct Session {
    // Kept even when a later start-up step fails, so the destructor can still de-instantiate and
    // de-initialise through it.
    std::unique_ptr<Plugin> plugin;
    std::unique_ptr<headless::GlContext> context;
    // Set only after Initialise succeeds, and cleared before an explicit Deinitialise, so the
    // destructor never de-initialises twice or without a successful initialise.
    bool initialised = false;
    // Non-null only while an instance is live; explicit teardown sets it to null before checking
    // the report, so the destructor never de-instantiates a second time.
    void* instance = nullptr;

    // The body runs before any member is destroyed, so the context still exists during
    // Deinstantiate; members then go in reverse declaration order, so the context is destroyed
    // before the plug-in.
    ~Session() {
        if (instance != nullptr) plugin->Deinstantiate(instance);
        if (initialised) plugin->Deinitialise();
    }
};

// Loads a private copy of the library, copies the plug-in info into *info and initialises it;
// returns kExitOk or an exit code whose message Fail has already printed.
int StartSession(const std::string& path, Session* s, ffgl::PluginInfoStruct* info) {
    std::string error;
    s->plugin = Plugin::LoadPrivateCopy(path, &error);
    if (!s->plugin) return Fail(kExitEnvironment, error);
    const auto got = s->plugin->Info();
    if (!got) return Fail(kExitPluginFault, "get info (code 0): " + s->plugin->LastError());
    *info = *got;
    if (s->plugin->Initialise() != ffgl::kSuccess)
        return Fail(kExitPluginFault, "initialise (code 34) failed: " + s->plugin->LastError());
    s->initialised = true;
    return kExitOk;
}

// Pending GL errors are drained and reported but never change the exit code; draining them also
// keeps one call's errors from being charged to the next.
void WarnGlErrors(const char* after) {
    const auto errors = headless::DrainGlErrors();
    if (!errors.empty())
        std::fprintf(stderr, "ffgl-host: warning: GL errors left pending after %s: %s\n", after,
                     headless::Printable(headless::JoinLines(errors)).c_str());
}

// ------------------------------------------------------------------ list

int RunList(const std::string& path) {
    Session s;
    ffgl::PluginInfoStruct info{};
    // A non-zero result has already been reported by StartSession, so it is returned unchanged.
    if (int rc = StartSession(path, &s, &info)) return rc;
    Plugin& plugin = *s.plugin;

    std::printf("plug-in   %s\n", path.c_str());
    std::printf("id        %s\n", headless::PluginIdString(info).c_str());
    std::printf("name      %s\n", headless::PluginNameString(info).c_str());
    std::printf("type      %s (%u)\n", TypeName(info.PluginType).c_str(), info.PluginType);
    std::printf("API       %u.%u\n", info.APIMajorVersion, info.APIMinorVersion);
    // Extended info and the release version are printed only when they are available; a missing
    // one leaves no line.
    if (const auto ext = plugin.ExtendedInfo())
        std::printf("version   %u.%u\n", ext->PluginMajorVersion, ext->PluginMinorVersion);
    if (const auto release = headless::ReleaseVersion(path)) std::printf("release   %s\n", release->c_str());
    std::printf("inputs    %u..%u\n", plugin.Capability(ffgl::kCapMinInputFrames),
                plugin.Capability(ffgl::kCapMaxInputFrames));
    // Only an answer of exactly 1 counts as support; a failed query prints "no".
    std::printf("host time %s\n", plugin.Capability(ffgl::kCapSetTime) == 1 ? "yes" : "no");

    // Display names are an instance query: they need a GL instance.
    std::string error;
    // For list, a missing GL context is only a warning: s.instance stays null and parameters are
    // still described without an instance.
    s.context = headless::GlContext::Create(&error);
    if (s.context && s.context->MakeCurrent(&error)) {
        // The viewport only has to let the instance exist; nothing is rendered through it.
        const auto report = headless::InstantiateChecked(plugin, {0, 0, 64, 48});
        if (!report.Ok()) return Fail(kExitPluginFault, report.Describe());
        s.instance = report.instance;
    } else {
        std::fprintf(stderr, "ffgl-host: warning: no GL context (%s); display names not shown\n",
                     headless::Printable(error).c_str());
    }

    std::vector<ParamInfo> params;
    if (!headless::DescribeParameters(plugin, s.instance, headless::DisplayNames::kRequired, &params, &error))
        return Fail(kExitPluginFault, error);
    std::printf("parameters (%zu):\n", params.size());
    for (const auto& p : params) PrintParameter(p);

    // Teardown is done explicitly here rather than left to the destructor, so a failed
    // de-instantiate or de-initialise gives an exit code and a message.
    if (s.instance != nullptr) {
        const auto report = headless::DeinstantiateChecked(plugin, s.instance);
        s.instance = nullptr;
        if (!report.Ok()) return Fail(kExitPluginFault, report.Describe("de-instantiate (code 19)"));
    }
    // Cleared before the call, so a failing Deinitialise is not repeated by the Session
    // destructor.
    s.initialised = false;
    if (plugin.Deinitialise() != ffgl::kSuccess) return Fail(kExitPluginFault, "de-initialise (code 2) failed");
    return kExitOk;
}

// ------------------------------------------------------------------ render

struct RenderOptions {
    std::string plugin;
    std::string out;
    // Default picture size; ParseRender replaces it only when --size is given.
    int width = 640, height = 360;
    // Records whether --size was given, so RunRender can reject a PNG input of a different size
    // instead of quietly taking the PNG's size.
    bool sizeGiven = false;
    // Zero means --hw-size was not given; ParseSize sets both sides together.
    int hwWidth = 0, hwHeight = 0;
    long frames = 1;
    double fps = 30;
    double bpm = 120;
    std::vector<std::string> sets;  // "Name=Value", in order
    std::string input = "synthetic";
    bool keepAlpha = false;
};

// Returns kExitOk or a usage error already reported.
int ParseRender(int argc, char** argv, RenderOptions* o) {
    // The plug-in path is taken positionally before option parsing, which is why the shared host
    // options switch off their own plug-in option.
    if (argc < 3) return UsageError("render needs a plug-in path");
    o->plugin = argv[2];
    CLI::App app("ffgl-host render");
    headless::PrepareApp(app);
    headless::HostOptions host;
    headless::HostOptionSet which;
    which.plugin = which.params = which.key = false;  // the plug-in is named before the options
    which.minSide = kMinSide;
    which.maxSide = kMaxSide;
    headless::AddHostOptions(app, &host, which);
    headless::AddSwitch(app, "--keep-alpha", &o->keepAlpha);
    headless::AddText(app, "--out", &o->out, true, "a file name");
    // A malformed or out-of-range size throws a CLI11 validation error, which ParseCommandLine
    // turns into a usage error like any other bad option.
    app.add_option_function<std::string>("--hw-size", [o](const std::string& v) {
        if (!headless::ParseSize(v, kMinSide, kMaxSide, &o->hwWidth, &o->hwHeight))
            throw CLI::ValidationError("--hw-size takes WxH with each side from 1 to 16384, e.g. 1024x512; not '" + v +
                                       "'");
    });
    // The frame count must lie between 1 and 1000000, so the per-frame average printed after
    // rendering never divides by zero.
    headless::AddCount(app, "--frames", &o->frames, 1, 1000000, "a count of at least 1");
    headless::AddNumber(app, "--fps", &o->fps, [](double v) { return v > 0; }, "a rate above 0");
    headless::AddText(app, "--input", &o->input, true, "synthetic, opaque or a PNG path");
    std::string error;
    // argv[2], the plug-in, stands where CLI11 expects the program's name.
    if (!headless::ParseCommandLine(app, argc - 2, argv + 2, &error)) return UsageError(error);
    // --set assignments and --bpm come from the shared host options; the size is copied only when
    // given, so otherwise the defaults and sizeGiven false remain.
    o->sets = host.sets;
    o->bpm = host.bpm;
    if (host.sizeGiven) {
        o->width = host.width;
        o->height = host.height;
        o->sizeGiven = true;
    }
    // --out is checked after parsing, so a missing output is reported as a usage error.
    if (o->out.empty()) return UsageError("render needs --out FILE.png");
    return kExitOk;
}

int RunRender(const RenderOptions& o) {
    // Both synthetic and opaque are generated figures; any other --input value is treated as a PNG
    // path.
    const bool synthetic = o.input == "synthetic" || o.input == "opaque";
    // Refused before anything is reserved, so the output step can never replace the very file
    // being read.
    if (!synthetic && headless::SameFile(o.input, o.out))
        return UsageError("--out '" + o.out + "' is the --input file: choose another output name");
    // The output is reserved before anything is rendered: a folder, device or
    // unwritable place fails at once, and the previous file stays until the
    // new picture is whole.
    headless::PendingFile out;
    {
        std::string error;
        // Reservation problems count as environment trouble, not as usage errors.
        if (!out.Reserve(o.out, &error)) return Fail(kExitEnvironment, error);
    }
    // The input picture first: a PNG decides the frame size.
    int width = o.width, height = o.height;
    // Filled only for a PNG input; synthetic inputs are generated fresh for each frame instead.
    std::vector<uint8_t> still;  // a PNG input, premultiplied, bottom-up
    // Used only for synthetic frames; for a PNG input the value is ignored.
    const auto background =
        o.input == "opaque" ? headless::FigureBackground::kOpaque : headless::FigureBackground::kTransparent;
    if (!synthetic) {
        int pw = 0, ph = 0;
        std::string error;
        if (!headless::ReadPng(o.input, &pw, &ph, &still, headless::RowOrder::kBottomUp, &error))
            return Fail(kExitEnvironment, "cannot read input '" + o.input + "': " + error);
        // An explicit --size must match the PNG exactly; without --size the PNG's own size
        // replaces the 640x360 default.
        if (o.sizeGiven && (pw != width || ph != height))
            return UsageError("--size " + std::to_string(width) + "x" + std::to_string(height) + " differs from " +
                              o.input + " (" + std::to_string(pw) + "x" + std::to_string(ph) + ")");
        width = pw;
        height = ph;
        // Converts the decoded PNG to premultiplied alpha to match the description of still above.
        headless::Premultiply(still);
    }
    // Runs only when --hw-size was given; each hardware side must be at least the matching picture
    // side, or the picture would not fit in the input texture.
    if (o.hwWidth != 0 && (o.hwWidth < width || o.hwHeight < height))
        return UsageError("--hw-size must be at least the picture size");

    Session s;
    ffgl::PluginInfoStruct info{};
    if (int rc = StartSession(o.plugin, &s, &info)) return rc;
    Plugin& plugin = *s.plugin;
    // Fixes how many input slots each process call receives; all of them point at the same
    // texture.
    const uint32_t inputs = InputCount(plugin, info);
    // SetTime is sent each frame only when the capability answers exactly 1.
    const bool wants_time = plugin.Capability(ffgl::kCapSetTime) == 1;

    std::string error;
    s.context = headless::GlContext::Create(&error);
    // The context must be current before the input texture, the target framebuffer and the
    // instance are created.
    if (!s.context || !s.context->MakeCurrent(&error)) return Fail(kExitEnvironment, "GL context: " + error);

    headless::InputTexture input;
    headless::HostFramebuffer target;
    // The input may be larger than the picture (the hardware size); the target always has the
    // picture size.
    if (!input.Create(width, height, o.hwWidth, o.hwHeight, &error) || !target.Create(width, height, &error))
        return Fail(kExitEnvironment, error);

    // Counted after the host's own texture and framebuffer exist and before instantiation, so the
    // comparison after de-instantiation shows only objects the plug-in left behind.
    const headless::GlObjectCounts objects_before = headless::CountGlObjects();
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    {
        const auto report = headless::InstantiateChecked(plugin, viewport);
        // Stored before the report is checked, so an instance that was created is still
        // de-instantiated by the Session destructor if the check fails.
        s.instance = report.instance;
        if (!report.Ok()) return Fail(kExitPluginFault, report.Describe());
    }
    WarnGlErrors("instantiate");
    if (plugin.SetHostInfo(s.instance, kHostName, kHostVersion) != ffgl::kSuccess)
        return Fail(kExitPluginFault, "host info (code 39) failed");

    std::vector<ParamInfo> params;
    if (!headless::DescribeParameters(plugin, s.instance, headless::DisplayNames::kRequired, &params, &error))
        return Fail(kExitPluginFault, error);
    // Assignments are applied in command-line order, so a later assignment to the same parameter
    // wins.
    for (const std::string& assignment : o.sets) {
        // Values outside what a parameter declares still go through, with a
        // warning: how a plug-in copes with them is worth seeing.
        headless::ParamSetting setting;
        // A name or value that cannot be resolved is a usage error; a value outside the declared
        // range only produces a warning.
        if (!headless::ResolveSetting(params, assignment, headless::OutOfRange::kSend, &setting, &error))
            return UsageError(error);
        if (!setting.warning.empty())
            std::fprintf(stderr, "ffgl-host: warning: %s\n", headless::Printable(setting.warning).c_str());
        if (plugin.SetParameter(s.instance, setting.index, setting.value) != ffgl::kSuccess)
            return Fail(kExitPluginFault, "set parameter (code 8) " + setting.name + " failed");
        // The plug-in's display text is shown only when it gives one; the set value is echoed
        // either way.
        const auto shown = plugin.ParameterDisplay(s.instance, setting.index);
        // The name and the value's text are the plug-in's words.
        std::fprintf(stderr, "ffgl-host: %s\n",
                     headless::Printable(setting.name + " = " + FormatNumber(setting.value) +
                                         (shown ? " (\"" + *shown + "\")" : ""))
                         .c_str());
    }

    // A PNG is uploaded once before the loop; a synthetic figure depends on t and is uploaded
    // again every frame.
    if (!synthetic && !input.Upload(still, &error)) return Fail(kExitEnvironment, error);
    // Holds one pointer to the same input texture for each input the plug-in takes; the list is
    // empty for a source.
    std::vector<const headless::InputTexture*> input_list(inputs, &input);

    // Timing starts after setup, so the reported figure covers uploads, host calls and processing
    // only.
    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < o.frames; ++frame) {
        // Checked at the start of each frame; the reserved output is never committed, so any
        // previous file is left as it was.
        if (headless::Interrupted()) return Fail(kExitInterrupted, "interrupted; nothing written");
        // Host time advances by 1/fps per frame: frame 45 at 30 fps gives t = 1.5 s.
        const double t = double(frame) / o.fps;
        if (synthetic && !input.Upload(headless::SyntheticFigure(width, height, t, background), &error))
            return Fail(kExitEnvironment, error);
        if (wants_time && plugin.SetTime(s.instance, t) != ffgl::kSuccess)
            return Fail(kExitPluginFault, "set time (code 20) failed at frame " + std::to_string(frame));
        // Bar phase is the fraction of a four-beat bar reached at t: at t = 1.5 s and 120 bpm,
        // beats = 3, so the phase is 3/4 − 0 = 0.75.
        const double beats = t * o.bpm / 60.0;
        const float bar_phase = static_cast<float>(beats / 4.0 - std::floor(beats / 4.0));
        if (plugin.SetBeatInfo(s.instance, static_cast<float>(o.bpm), bar_phase) != ffgl::kSuccess)
            return Fail(kExitPluginFault, "beat info (code 38) failed at frame " + std::to_string(frame));
        // Cleared to transparent black before every frame, so nothing from an earlier frame or
        // from the plug-in's own drawing carries over.
        target.Clear(0, 0, 0, 0);
        const auto report = headless::ProcessChecked(plugin, s.instance, input_list, target, viewport);
        if (!report.Ok())
            return Fail(kExitPluginFault, "frame " + std::to_string(frame) + ": " + report.Describe("process (code 17)"));
        WarnGlErrors("process");
    }
    // Waits for queued GL work, so the measured time includes rendering and not just command
    // submission.
    headless::GL().Finish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "ffgl-host: rendered %ld frame(s) at %dx%d in %.1f ms (%.2f ms/frame)\n", o.frames, width,
                 height, ms, ms / double(o.frames));

    // The picture is read before the plug-in is torn down, then either converted to straight alpha
    // or composited over black, depending on --keep-alpha.
    std::vector<uint8_t> pixels = target.ReadRgba();
    if (o.keepAlpha)
        headless::Unpremultiply(pixels);
    else
        headless::CompositeOverBlack(pixels);

    {
        const auto report = headless::DeinstantiateChecked(plugin, s.instance);
        s.instance = nullptr;
        if (!report.Ok()) return Fail(kExitPluginFault, report.Describe("de-instantiate (code 19)"));
    }
    // Object leaks are only a warning and do not change the exit code.
    const std::string leaked = headless::DescribeObjectChange(objects_before, headless::CountGlObjects());
    if (!leaked.empty())
        std::fprintf(stderr, "ffgl-host: warning: GL objects not released: %s\n", headless::Printable(leaked).c_str());
    // Cleared before the call, so the destructor does not de-initialise again after a failure.
    s.initialised = false;
    if (plugin.Deinitialise() != ffgl::kSuccess) return Fail(kExitPluginFault, "de-initialise (code 2) failed");

    // The picture is written to the reserved temporary path and moved into place only by Commit,
    // after the plug-in has been fully torn down.
    if (!headless::WritePng(out.TempPath(), width, height, pixels, headless::RowOrder::kBottomUp, &error))
        return Fail(kExitEnvironment, "cannot write '" + o.out + "': " + error);
    if (!out.Commit(&error)) return Fail(kExitEnvironment, error);
    std::fprintf(stderr, "ffgl-host: wrote %s\n", headless::Printable(o.out).c_str());
    return kExitOk;
}

int Run(int argc, char** argv) {
    // A help request returns before the interrupt handlers are installed; list and render both run
    // with the handlers in place.
    if (argc < 2) return UsageError("missing command");
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    headless::InstallInterruptHandlers();
    if (command == "list") {
        // List takes exactly the command and one path; extra arguments are a usage error rather
        // than being ignored.
        if (argc != 3) return UsageError("list takes exactly one plug-in path");
        return RunList(argv[2]);
    }
    if (command == "render") {
        RenderOptions options;
        if (int rc = ParseRender(argc, argv, &options)) return rc;
        return RunRender(options);
    }
    return UsageError("unknown command '" + command + "'");
}

}  // namespace

// Whatever throws ends the run like any failure (headless/guarded_main.h).
int main(int argc, char** argv) {
    // Hands the program name and kExitEnvironment to GuardedMain along with a call to Run, whose
    // result becomes the process exit code.
    return headless::GuardedMain("ffgl-host", kExitEnvironment, [&] { return Run(argc, argv); });
}
