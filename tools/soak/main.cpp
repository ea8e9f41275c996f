// nacrel-soak: a long run of the plug-in in one process, watching for growth
// of GL objects and heap and for any broken call. See soak_options.cpp.
#include <cstdio>

#include "soak/soak_options.h"
#include "soak/soak_run.h"

int main(int argc, char** argv) {
    soak::Options options;
    bool help = false;
    std::string error;
    if (!soak::ParseOptions(argc, argv, &options, &help, &error)) {
        std::fprintf(stderr, "nacrel-soak: %s\n%s", error.c_str(), soak::UsageText());
        return 2;
    }
    if (help) {
        std::fputs(soak::UsageText(), stdout);
        return 0;
    }
    const soak::Outcome outcome = soak::RunSoak(options);
    if (!options.csv.empty() && !soak::WriteCsv(options.csv, outcome.samples)) {
        std::fprintf(stderr, "nacrel-soak: cannot write %s\n", options.csv.c_str());
        return 4;
    }
    for (const std::string& f : outcome.faults) std::fprintf(stderr, "FAIL: %s\n", f.c_str());
    if (outcome.setupFailed) return 5;
    if (!outcome.faults.empty()) return 1;
    std::printf("soak passed: %zu samples, heap tolerance %lld KiB between samples\n", outcome.samples.size(),
                soak::kHeapToleranceBytes / 1024);
    return 0;
}
