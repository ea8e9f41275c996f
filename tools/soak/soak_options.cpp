#include "soak/soak_options.h"

#include <sstream>

#include "headless/cli_parse.h"

namespace soak {
namespace {

bool ParseSizes(const std::string& text, std::vector<std::pair<int, int>>* out) {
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
           "be written (the verdict is printed all the same). Default sizes: 64x36,96x54,80x80,48x27.\n";
}

bool ParseOptions(int argc, char** argv, Options* out, bool* help, std::string* error) {
    *help = false;
    Options o;
    o.sizes = {{64, 36}, {96, 54}, {80, 80}, {48, 27}};
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            *help = true;
            return true;
        }
        if (flag == "-q") {
            o.quiet = true;
            continue;
        }
        if (i + 1 >= argc) {
            *error = flag + ": unknown flag or missing value";
            return false;
        }
        const std::string value = argv[++i];
        long n = 0;
        bool ok = true;
        if (flag == "--frames") {
            ok = headless::ParseLong(value, 1, 100000000, &o.frames);
        } else if (flag == "--sample-every") {
            ok = headless::ParseLong(value, 50, 100000000, &o.sampleEvery);
        } else if (flag == "--warmup-samples") {
            ok = headless::ParseLong(value, 1, 1000000, &o.warmupSamples);
        } else if (flag == "--resize-every") {
            ok = headless::ParseLong(value, 1, 100000000, &o.resizeEvery);
        } else if (flag == "--seed") {
            ok = headless::ParseLong(value, 0, 4294967295L, &n);
            o.seed = static_cast<unsigned>(n);
        } else if (flag == "--sizes") {
            ok = ParseSizes(value, &o.sizes);
        } else if (flag == "--csv") {
            o.csv = value;
        } else if (flag == "--plugin") {
            o.plugin = value;
        } else {
            *error = flag + ": unknown flag";
            return false;
        }
        if (!ok) {
            *error = flag + ": bad value '" + value + "'";
            return false;
        }
    }
    *out = o;
    return true;
}

}  // namespace soak
