// nacrel-render's command line.
#pragma once

#include <string>
#include <vector>

#include "render/background.h"
#include "render/ffmpeg_commands.h"
#include "render/key_filter.h"
#include "render/status.h"

namespace render {

// The most frames one run renders, whether given by --frames or --duration.
constexpr long kMaxFrames = 10000000;

struct Options {
    bool help = false;
    bool listParams = false;
    bool quiet = false;
    bool sheet = false;

    std::string plugin;  // empty: Nacrel.so next to the tool's build folder
    std::string input;   // empty: the synthetic performer
    std::string output;

    int width = 0, height = 0;  // 0: the input's size (640x360 for the performer)
    long frames = 0;            // 0: not given
    double duration = 0;        // seconds; 0: not given
    bool rateGiven = false;
    Rate rate;
    double bpm = 120;
    bool bpmGiven = false;  // over a snapshot's tempo
    double start = 0;  // host time of the first frame, seconds

    std::string paramsFile;         // a parameter snapshot, applied before the --set ones
    std::vector<std::string> sets;  // "Name=Value", in order
    size_t setsFromSnapshot = 0;    // the first ones came from paramsFile
    KeySpec key;                    // keying of a video or still input
    bool backgroundGiven = false;
    Background background;
    std::string sheetRows, sheetCols;  // axis specs; empty: the defaults
};

// Fills *options; a usage error (kExitUsage) names the bad argument.
Status ParseOptions(int argc, const char* const* argv, Options* options);

const char* UsageText();

}  // namespace render
