// nacrel-soak: a long run of the plug-in in one process, watching for growth
// of GL objects and heap and for any broken call. See soak_options.cpp.
#include <cstdio>
#include <fstream>

#include "headless/guarded_main.h"
#include "headless/printable.h"
#include "soak/soak_options.h"
#include "soak/soak_run.h"

namespace {

int Run(int argc, char** argv) {
    soak::Options options;
    bool help = false;
    std::string error;
    if (!soak::ParseOptions(argc, argv, &options, &help, &error)) {
        std::fprintf(stderr, "nacrel-soak: %s\n%s", headless::Printable(error).c_str(), soak::UsageText());
        return 2;
    }
    if (help) {
        std::fputs(soak::UsageText(), stdout);
        return 0;
    }
    // Opened before the run, so that a path that cannot be written fails at
    // once rather than after an hour of soaking.
    std::ofstream csv;
    if (!options.csv.empty()) {
        csv.open(options.csv);
        if (!csv) {
            std::fprintf(stderr, "nacrel-soak: cannot write %s\n", options.csv.c_str());
            return 4;
        }
    }
    const soak::Outcome outcome = soak::RunSoak(options);
    // The verdict is printed whatever becomes of the CSV.
    const bool csvWritten = !csv.is_open() || soak::WriteCsv(csv, outcome.samples);
    for (const std::string& f : outcome.faults) std::fprintf(stderr, "FAIL: %s\n", headless::Printable(f).c_str());
    if (outcome.faults.empty())
        std::printf("soak passed: %zu samples, heap within %lld KiB of the warm-up's highest level\n",
                    outcome.samples.size(), soak::kHeapToleranceBytes / 1024);
    if (!csvWritten) std::fprintf(stderr, "nacrel-soak: cannot write %s\n", options.csv.c_str());
    if (outcome.setupFailed) return 5;
    if (!outcome.faults.empty()) return 1;
    return csvWritten ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) { return headless::GuardedMain("nacrel-soak", 5, [&] { return Run(argc, argv); }); }
