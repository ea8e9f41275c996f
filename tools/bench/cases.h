// The benchmarks nacrel-bench offers.
#pragma once

namespace bench {

// Benchmarks whose names start with this are left out unless the command line
// chooses them with --benchmark_filter (sizes too slow for the default run on
// a software renderer): 2560x1440 and 3840x2160, and debris at 1920x1080.
constexpr const char* kLargePrefix = "Large/";

void RegisterCases();

}  // namespace bench
