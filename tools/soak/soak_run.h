// The soak itself: one process, one GL context, one long-lived instance.
#pragma once

#include <vector>

#include "soak/soak_options.h"
#include "soak/soak_sample.h"

namespace soak {

struct Outcome {
    std::vector<Sample> samples;
    std::vector<std::string> faults;  // failed calls, broken state, growth; empty when the soak passed
    bool setupFailed = false;         // no GL context or no plug-in: nothing was soaked
    bool interrupted = false;         // Ctrl-C or SIGTERM: ended in order before the last frame
};

// Runs the soak; prints the sample table to standard output as it goes unless
// options.quiet.
Outcome RunSoak(const Options& options);

}  // namespace soak
