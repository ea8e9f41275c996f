/*
 * Turns nacrel-soak's command line into Options through the shared CLI helpers. Defaults are set
 * on a local copy, each option checks its own range as it is parsed, and the copy reaches the
 * caller only when parsing succeeds and help was not asked for.
 */
#include "soak/soak_options.h"

#include <sstream>

#include "headless/cli_parse.h"
#include "headless/command_line.h"

namespace soak {
namespace {

// Splits the list on commas and passes each item to ParseSize with sides from 16 to 4096. One bad
// item fails the whole list, an empty list fails, and a trailing comma adds no item, so
// "64x36,96x54," gives two sizes.
bool ParseSizes(const std::string& text, std::vector<std::pair<int, int>>* out) {
    // On failure the partly filled list stays behind, but the caller then throws and never copies
    // it out.
    out->clear();
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        int w = 0, h = 0;
        if (!headless::ParseSize(item, 16, 4096, &w, &h)) return false;
        out->emplace_back(w, h);
    }
    return !out->empty();
}

}  // namespace

const char* UsageText() {
    return "usage: nacrel-soak [--frames N] [--sample-every N] [--warmup-samples N] [--sizes WxH,WxH...]\n"
           "                   [--resize-every N] [--seed N] [--csv FILE] [--plugin PATH] [-q]\n"
           "Runs one long-lived instance of the plug-in for N frames (default 10000) in one GL context,\n"
           "with parameter sweeps and random jumps, host time running, stalling and jumping, resizes,\n"
           "extra instances and a second GL context now and then. Every --sample-every frames (default\n"
           "500) it samples live GL objects, heap in use, resident memory and frame time. It fails\n"
           "(exit 1) when, after the warm-up (default 2 samples), a kind of GL object counts more than in\n"
           "every earlier sample, or the heap level (the lower of a sample and the next) rises more than\n"
           "4 MiB above the highest level of the warm-up; when no sample follows the warm-up; or when a\n"
           "call breaks the GL context-state contract, fails or leaves a GL error. Exit 4: the CSV cannot\n"
           "be written (the verdict is printed all the same). Exit 2: a bad command line; exit 5: no GL\n"
           "context, the plug-in does not load, or out of memory; exit 130: interrupted (Ctrl-C, SIGTERM).\n"
           "Default sizes: 64x36,96x54,80x80,48x27.\n";
}

bool ParseOptions(int argc, char** argv, Options* out, bool* help, std::string* error) {
    *help = false;
    Options o;
    o.sizes = {{64, 36}, {96, 54}, {80, 80}, {48, 27}};
    CLI::App app("nacrel-soak");
    headless::PrepareApp(app);
    headless::HostOptions host;
    headless::AddHostOptions(app, &host, headless::HostOptionSet::PluginOnly());  // the soak sweeps these itself
    headless::AddSwitch(app, "-h,--help", help);
    headless::AddSwitch(app, "-q,--quiet", &o.quiet);
    headless::AddCount(app, "--frames", &o.frames, 1, 100000000, "a count of at least 1");
    headless::AddCount(app, "--sample-every", &o.sampleEvery, 50, 100000000, "a count of frames, at least 50");
    headless::AddCount(app, "--warmup-samples", &o.warmupSamples, 1, 1000000, "a count of at least 1");
    headless::AddCount(app, "--resize-every", &o.resizeEvery, 1, 100000000, "a count of frames, at least 1");
    // Parsed as a long so that the whole range from 0 to 4294967295 can be read, then narrowed to
    // unsigned once parsing is done.
    long seed = 1;
    headless::AddCount(app, "--seed", &seed, 0, 4294967295L, "a number from 0 to 4294967295");
    app.add_option_function<std::string>("--sizes", [&o](const std::string& v) {
        if (!ParseSizes(v, &o.sizes))
            throw CLI::ValidationError("--sizes takes WxH,WxH... with each side from 16 to 4096; not '" + v + "'");
    });
    headless::AddText(app, "--csv", &o.csv, true, "a file");
    if (!headless::ParseCommandLine(app, argc, argv, error)) return false;
    // With --help set, *out keeps whatever the caller passed in.
    if (*help) return true;
    o.seed = static_cast<unsigned>(seed);
    // Only the plug-in path is taken from the host options.
    o.plugin = host.plugin;
    *out = o;
    return true;
}

}  // namespace soak
