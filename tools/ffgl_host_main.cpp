// ffgl-host: loads an FFGL plug-in through its C exports, like a VJ host does,
// and either lists what it registers or renders frames of a synthetic
// performer through it in a headless OpenGL context.
//
// Every instantiate, process and de-instantiate call is followed by a check of
// the context-state contract; a broken rule or a failed call stops the run.

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "headless/checked_calls.h"
#include "headless/egl_context.h"
#include "headless/frame_io.h"
#include "headless/host_gl.h"
#include "headless/image_ops.h"
#include "headless/object_count.h"
#include "headless/plugin.h"
#include "headless/png_io.h"
#include "headless/state_check.h"
#include "headless/synthetic_figure.h"

namespace {

using headless::Plugin;

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitPluginFault = 1;  // a call failed or the state contract broke
constexpr int kExitUsage = 2;        // bad arguments
constexpr int kExitEnvironment = 3;  // library, GL context or file trouble

constexpr const char* kHostName = "ffgl-host";
constexpr const char* kHostVersion = "1.0";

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
                 "            2 bad arguments, 3 library / GL context / file trouble\n");
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "ffgl-host: %s\n\n", message.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "ffgl-host: %s\n", message.c_str());
    return code;
}

bool ParseInt(const std::string& s, long min, long max, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

bool ParseFloat(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseSize(const std::string& s, int* w, int* h) {
    const size_t x = s.find('x');
    long lw = 0, lh = 0;
    if (x == std::string::npos || !ParseInt(s.substr(0, x), 1, 16384, &lw) ||
        !ParseInt(s.substr(x + 1), 1, 16384, &lh))
        return false;
    *w = static_cast<int>(lw);
    *h = static_cast<int>(lh);
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Names compare without case, and an underscore matches a space, so
// "motion mode" finds "Motion_Mode".
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        char y = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
        if (x == '_') x = ' ';
        if (y == '_') y = ' ';
        if (x != y) return false;
    }
    return true;
}

std::string FormatFloat(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// ------------------------------------------------------------------ parameters

struct ParamItem {
    std::string name;
    float value = 0;
};

struct ParamInfo {
    uint32_t index = 0;
    std::string name;
    std::string displayName;  // empty when no instance could answer code 51
    uint32_t type = ffgl::kParamStandard;
    bool hasRange = false;
    ffgl::RangeStruct range{0, 1};
    float defaultValue = 0;
    std::vector<ParamItem> items;  // option parameters
    std::string group;
};

// Everything the plug-in says about its parameters. `instance` may be null
// (no GL context): then display names are left empty.
bool DescribeParameters(Plugin& plugin, void* instance, std::vector<ParamInfo>* params, std::string* error) {
    const auto count = plugin.NumParameters();
    if (!count) {
        *error = "parameter count: " + plugin.LastError();
        return false;
    }
    for (uint32_t i = 0; i < *count; ++i) {
        ParamInfo p;
        p.index = i;
        const auto name = plugin.ParameterName(i);
        const auto type = plugin.ParameterType(i);
        const auto def = plugin.ParameterDefault(i);
        if (!name || !type || !def) {
            *error = "parameter " + std::to_string(i) + ": " + plugin.LastError();
            return false;
        }
        p.name = *name;
        p.type = *type;
        p.defaultValue = *def;
        if (instance != nullptr) {
            const auto display = plugin.ParameterDisplayName(instance, i);
            if (!display) {
                *error = "display name of parameter " + std::to_string(i) + ": " + plugin.LastError();
                return false;
            }
            p.displayName = *display;
        }
        if (p.type == ffgl::kParamOption) {
            const auto items = plugin.NumParameterElements(i);
            for (uint32_t e = 0; items && e < *items; ++e) {
                ParamItem item;
                const auto item_name = plugin.ParameterElementName(i, e);
                const auto item_value = plugin.ParameterElementValue(i, e);
                item.name = item_name ? *item_name : "?";
                item.value = item_value ? *item_value : static_cast<float>(e);
                p.items.push_back(item);
            }
        } else if (const auto range = plugin.ParameterRange(i)) {
            p.hasRange = true;
            p.range = *range;
        }
        if (const auto group = plugin.ParameterGroup(i)) p.group = *group;
        params->push_back(p);
    }
    return true;
}

const ParamInfo* FindParameter(const std::vector<ParamInfo>& params, const std::string& key) {
    for (const auto& p : params)
        if (p.name == key || p.displayName == key) return &p;
    for (const auto& p : params)
        if (SameName(p.name, key) || (!p.displayName.empty() && SameName(p.displayName, key))) return &p;
    return nullptr;
}

// The float a --set value stands for, or an error message.
bool ResolveValue(const ParamInfo& p, const std::string& text, float* value, std::string* error) {
    if (p.type == ffgl::kParamOption) {
        for (const auto& item : p.items)
            if (SameName(item.name, text)) {
                *value = item.value;
                return true;
            }
        long index = 0;
        if (ParseInt(text, 0, static_cast<long>(p.items.size()) - 1, &index)) {
            *value = p.items[static_cast<size_t>(index)].value;
            return true;
        }
        *error = "'" + text + "' is neither an item nor an item index of " + p.name + " (items:";
        for (size_t i = 0; i < p.items.size(); ++i) *error += " " + std::to_string(i) + "=\"" + p.items[i].name + "\"";
        *error += ")";
        return false;
    }
    if (p.type == ffgl::kParamBoolean || p.type == ffgl::kParamEvent) {
        const std::string t = Lower(text);
        if (t == "on" || t == "true" || t == "yes") {
            *value = 1;
            return true;
        }
        if (t == "off" || t == "false" || t == "no") {
            *value = 0;
            return true;
        }
    }
    double v = 0;
    if (!ParseFloat(text, &v)) {
        *error = "'" + text + "' is not a number (parameter " + p.name + ")";
        return false;
    }
    *value = static_cast<float>(v);
    if (p.hasRange && (v < p.range.min || v > p.range.max))
        std::fprintf(stderr, "ffgl-host: warning: %s=%g is outside its range [%g, %g]\n", p.name.c_str(), v,
                     p.range.min, p.range.max);
    return true;
}

void PrintParameter(const ParamInfo& p) {
    std::printf("  %2u  %-20s", p.index, p.name.c_str());
    if (!p.displayName.empty()) std::printf("  \"%s\"", p.displayName.c_str());
    std::printf("  %s", headless::ParameterTypeName(p.type).c_str());
    if (p.type == ffgl::kParamOption) {
        std::printf("  default %s  items:", FormatFloat(p.defaultValue).c_str());
        for (size_t i = 0; i < p.items.size(); ++i)
            std::printf(" %zu \"%s\"=%s", i, p.items[i].name.c_str(), FormatFloat(p.items[i].value).c_str());
    } else {
        if (p.hasRange) std::printf("  range [%s, %s]", FormatFloat(p.range.min).c_str(), FormatFloat(p.range.max).c_str());
        std::printf("  default %s", FormatFloat(p.defaultValue).c_str());
    }
    if (!p.group.empty()) std::printf("  group \"%s\"", p.group.c_str());
    std::printf("\n");
}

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
    uint32_t min_inputs = plugin.Capability(ffgl::kCapMinInputFrames);
    uint32_t max_inputs = plugin.Capability(ffgl::kCapMaxInputFrames);
    if (min_inputs == ffgl::kFail || max_inputs == ffgl::kFail) {
        min_inputs = info.PluginType == ffgl::kTypeSource ? 0 : info.PluginType == ffgl::kTypeMixer ? 2 : 1;
        max_inputs = min_inputs;
    }
    uint32_t n = max_inputs < 1 ? max_inputs : 1;
    return n < min_inputs ? min_inputs : n;
}

// Owns the plug-in's global life (initialise .. de-initialise), the GL context
// and one instance, and tears them down in order on every exit path: the
// instance goes while its context is still current.
struct Session {
    std::unique_ptr<Plugin> plugin;
    std::unique_ptr<headless::GlContext> context;
    bool initialised = false;
    void* instance = nullptr;

    ~Session() {
        if (instance != nullptr) plugin->Deinstantiate(instance);
        if (initialised) plugin->Deinitialise();
    }
};

int StartSession(const std::string& path, Session* s, ffgl::PluginInfoStruct* info) {
    std::string error;
    s->plugin = Plugin::Load(path, &error);
    if (!s->plugin) return Fail(kExitEnvironment, error);
    const auto got = s->plugin->Info();
    if (!got) return Fail(kExitPluginFault, "get info (code 0): " + s->plugin->LastError());
    *info = *got;
    if (s->plugin->Initialise() != ffgl::kSuccess)
        return Fail(kExitPluginFault, "initialise (code 34) failed: " + s->plugin->LastError());
    s->initialised = true;
    return kExitOk;
}

void WarnGlErrors(const char* after) {
    const auto errors = headless::DrainGlErrors();
    if (!errors.empty())
        std::fprintf(stderr, "ffgl-host: warning: GL errors left pending after %s: %s\n", after,
                     headless::JoinLines(errors).c_str());
}

// ------------------------------------------------------------------ list

int RunList(const std::string& path) {
    Session s;
    ffgl::PluginInfoStruct info{};
    if (int rc = StartSession(path, &s, &info)) return rc;
    Plugin& plugin = *s.plugin;

    std::printf("plug-in   %s\n", path.c_str());
    std::printf("id        %s\n", headless::PluginIdString(info).c_str());
    std::printf("name      %s\n", headless::PluginNameString(info).c_str());
    std::printf("type      %s (%u)\n", TypeName(info.PluginType).c_str(), info.PluginType);
    std::printf("API       %u.%u\n", info.APIMajorVersion, info.APIMinorVersion);
    if (const auto ext = plugin.ExtendedInfo())
        std::printf("version   %u.%u\n", ext->PluginMajorVersion, ext->PluginMinorVersion);
    std::printf("inputs    %u..%u\n", plugin.Capability(ffgl::kCapMinInputFrames),
                plugin.Capability(ffgl::kCapMaxInputFrames));
    std::printf("host time %s\n", plugin.Capability(ffgl::kCapSetTime) == 1 ? "yes" : "no");

    // Display names are an instance query: they need a GL instance.
    std::string error;
    s.context = headless::GlContext::Create(&error);
    if (s.context && s.context->MakeCurrent(&error)) {
        const auto report = headless::InstantiateChecked(plugin, {0, 0, 64, 48});
        if (!report.Ok()) return Fail(kExitPluginFault, report.Describe());
        s.instance = report.instance;
    } else {
        std::fprintf(stderr, "ffgl-host: warning: no GL context (%s); display names not shown\n", error.c_str());
    }

    std::vector<ParamInfo> params;
    if (!DescribeParameters(plugin, s.instance, &params, &error)) return Fail(kExitPluginFault, error);
    std::printf("parameters (%zu):\n", params.size());
    for (const auto& p : params) PrintParameter(p);

    if (s.instance != nullptr) {
        const auto report = headless::DeinstantiateChecked(plugin, s.instance);
        s.instance = nullptr;
        if (!report.Ok()) return Fail(kExitPluginFault, report.Describe("de-instantiate (code 19)"));
    }
    s.initialised = false;
    if (plugin.Deinitialise() != ffgl::kSuccess) return Fail(kExitPluginFault, "de-initialise (code 2) failed");
    return kExitOk;
}

// ------------------------------------------------------------------ render

struct RenderOptions {
    std::string plugin;
    std::string out;
    int width = 640, height = 360;
    bool sizeGiven = false;
    int hwWidth = 0, hwHeight = 0;
    long frames = 1;
    double fps = 30;
    double bpm = 120;
    std::vector<std::pair<std::string, std::string>> sets;
    std::string input = "synthetic";
    bool keepAlpha = false;
};

// Returns kExitOk or a usage error already reported.
int ParseRender(int argc, char** argv, RenderOptions* o) {
    if (argc < 3) return UsageError("render needs a plug-in path");
    o->plugin = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--keep-alpha") {
            o->keepAlpha = true;
        } else if (arg == "--out") {
            if (!value(&o->out)) return UsageError("--out needs a file name");
        } else if (arg == "--size") {
            if (!value(&v) || !ParseSize(v, &o->width, &o->height)) return UsageError("--size takes WxH, e.g. 640x360");
            o->sizeGiven = true;
        } else if (arg == "--hw-size") {
            if (!value(&v) || !ParseSize(v, &o->hwWidth, &o->hwHeight))
                return UsageError("--hw-size takes WxH, e.g. 1024x512");
        } else if (arg == "--frames") {
            if (!value(&v) || !ParseInt(v, 1, 1000000, &o->frames)) return UsageError("--frames takes a count >= 1");
        } else if (arg == "--fps") {
            if (!value(&v) || !ParseFloat(v, &o->fps) || o->fps <= 0) return UsageError("--fps takes a rate > 0");
        } else if (arg == "--bpm") {
            if (!value(&v) || !ParseFloat(v, &o->bpm) || o->bpm <= 0) return UsageError("--bpm takes a tempo > 0");
        } else if (arg == "--set") {
            const size_t eq = (value(&v) ? v.find('=') : std::string::npos);
            if (eq == std::string::npos || eq == 0) return UsageError("--set takes NAME=VALUE");
            o->sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (arg == "--input") {
            if (!value(&o->input) || o->input.empty()) return UsageError("--input takes synthetic, opaque or a PNG path");
        } else {
            return UsageError("unknown option '" + arg + "'");
        }
    }
    if (o->out.empty()) return UsageError("render needs --out FILE.png");
    return kExitOk;
}

int RunRender(const RenderOptions& o) {
    // The input picture first: a PNG decides the frame size.
    int width = o.width, height = o.height;
    std::vector<uint8_t> still;  // a PNG input, premultiplied, bottom-up
    const bool synthetic = o.input == "synthetic" || o.input == "opaque";
    const auto background =
        o.input == "opaque" ? headless::FigureBackground::kOpaque : headless::FigureBackground::kTransparent;
    if (!synthetic) {
        int pw = 0, ph = 0;
        std::string error;
        if (!headless::ReadPng(o.input, &pw, &ph, &still, headless::RowOrder::kBottomUp, &error))
            return Fail(kExitEnvironment, error);
        if (o.sizeGiven && (pw != width || ph != height))
            return UsageError("--size " + std::to_string(width) + "x" + std::to_string(height) + " differs from " +
                              o.input + " (" + std::to_string(pw) + "x" + std::to_string(ph) + ")");
        width = pw;
        height = ph;
        headless::Premultiply(still);
    }
    if (o.hwWidth != 0 && (o.hwWidth < width || o.hwHeight < height))
        return UsageError("--hw-size must be at least the picture size");

    Session s;
    ffgl::PluginInfoStruct info{};
    if (int rc = StartSession(o.plugin, &s, &info)) return rc;
    Plugin& plugin = *s.plugin;
    const uint32_t inputs = InputCount(plugin, info);
    const bool wants_time = plugin.Capability(ffgl::kCapSetTime) == 1;

    std::string error;
    s.context = headless::GlContext::Create(&error);
    if (!s.context || !s.context->MakeCurrent(&error)) return Fail(kExitEnvironment, "GL context: " + error);

    headless::InputTexture input;
    headless::HostFramebuffer target;
    if (!input.Create(width, height, o.hwWidth, o.hwHeight, &error) || !target.Create(width, height, &error))
        return Fail(kExitEnvironment, error);

    const headless::GlObjectCounts objects_before = headless::CountGlObjects();
    const ffgl::FFGLViewportStruct viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    {
        const auto report = headless::InstantiateChecked(plugin, viewport);
        s.instance = report.instance;
        if (!report.Ok()) return Fail(kExitPluginFault, report.Describe());
    }
    WarnGlErrors("instantiate");
    if (plugin.SetHostInfo(s.instance, kHostName, kHostVersion) != ffgl::kSuccess)
        return Fail(kExitPluginFault, "host info (code 39) failed");

    std::vector<ParamInfo> params;
    if (!DescribeParameters(plugin, s.instance, &params, &error)) return Fail(kExitPluginFault, error);
    for (const auto& [key, text] : o.sets) {
        const ParamInfo* p = FindParameter(params, key);
        if (p == nullptr) return UsageError("no parameter named '" + key + "' (see: ffgl-host list " + o.plugin + ")");
        float value = 0;
        if (!ResolveValue(*p, text, &value, &error)) return UsageError(error);
        if (plugin.SetParameter(s.instance, p->index, value) != ffgl::kSuccess)
            return Fail(kExitPluginFault, "set parameter (code 8) " + p->name + " failed");
        const auto shown = plugin.ParameterDisplay(s.instance, p->index);
        std::fprintf(stderr, "ffgl-host: %s = %s%s\n", p->name.c_str(), FormatFloat(value).c_str(),
                     shown ? (" (\"" + *shown + "\")").c_str() : "");
    }

    if (!synthetic && !input.Upload(still, &error)) return Fail(kExitEnvironment, error);
    std::vector<const headless::InputTexture*> input_list(inputs, &input);

    const auto start = std::chrono::steady_clock::now();
    for (long frame = 0; frame < o.frames; ++frame) {
        const double t = double(frame) / o.fps;
        if (synthetic && !input.Upload(headless::SyntheticFigure(width, height, t, background), &error))
            return Fail(kExitEnvironment, error);
        if (wants_time && plugin.SetTime(s.instance, t) != ffgl::kSuccess)
            return Fail(kExitPluginFault, "set time (code 20) failed at frame " + std::to_string(frame));
        const double beats = t * o.bpm / 60.0;
        const float bar_phase = static_cast<float>(beats / 4.0 - std::floor(beats / 4.0));
        if (plugin.SetBeatInfo(s.instance, static_cast<float>(o.bpm), bar_phase) != ffgl::kSuccess)
            return Fail(kExitPluginFault, "beat info (code 38) failed at frame " + std::to_string(frame));
        target.Clear(0, 0, 0, 0);
        const auto report = headless::ProcessChecked(plugin, s.instance, input_list, target, viewport);
        if (!report.Ok())
            return Fail(kExitPluginFault, "frame " + std::to_string(frame) + ": " + report.Describe("process (code 17)"));
        WarnGlErrors("process");
    }
    headless::GL().Finish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "ffgl-host: rendered %ld frame(s) at %dx%d in %.1f ms (%.2f ms/frame)\n", o.frames, width,
                 height, ms, ms / double(o.frames));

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
    const std::string leaked = headless::DescribeObjectChange(objects_before, headless::CountGlObjects());
    if (!leaked.empty()) std::fprintf(stderr, "ffgl-host: warning: GL objects not released: %s\n", leaked.c_str());
    s.initialised = false;
    if (plugin.Deinitialise() != ffgl::kSuccess) return Fail(kExitPluginFault, "de-initialise (code 2) failed");

    if (!headless::WritePng(o.out, width, height, pixels, headless::RowOrder::kBottomUp, &error))
        return Fail(kExitEnvironment, error);
    std::fprintf(stderr, "ffgl-host: wrote %s\n", o.out.c_str());
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return UsageError("missing command");
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    if (command == "list") {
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
