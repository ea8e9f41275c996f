// nacrel-soak's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace soak {

struct Options {
    std::string plugin;                      // empty: Nacrel.so of the build tree
    long frames = 10000;                     // frames of the long-lived instance
    long sampleEvery = 500;                  // frames between two samples (one schedule epoch)
    long warmupSamples = 2;                  // samples taken before growth is judged
    std::vector<std::pair<int, int>> sizes;  // output sizes, cycled by the resizes
    long resizeEvery = 300;                  // frames between two resizes
    unsigned seed = 1;
    std::string csv;  // empty: no CSV
    bool quiet = false;
};

// Fills *out; on a bad command line returns false with a one-line *error.
// `--help` sets *help and returns true.
bool ParseOptions(int argc, char** argv, Options* out, bool* help, std::string* error);

const char* UsageText();

}  // namespace soak
