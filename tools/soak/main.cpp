// nacrel-soak: a long run of the plug-in in one process, watching for growth
// of GL objects and heap and for any broken call. See soak_options.cpp.
#include <cstdio>
#include <fstream>

#include "headless/guarded_main.h"
#include "headless/interrupt.h"
#include "headless/pending_file.h"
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
    // Reserved before the run, so that a path that cannot be written fails
    // at once rather than after an hour of soaking; the previous CSV stays
    // until the new one is whole (a run that fails to start leaves it).
    headless::PendingFile csv;
    if (!options.csv.empty() && !csv.Reserve(options.csv, &error)) {
        std::fprintf(stderr, "nacrel-soak: %s\n", headless::Printable(error).c_str());
        return 4;
    }
    headless::InstallInterruptHandlers();
    const soak::Outcome outcome = soak::RunSoak(options);
    if (outcome.interrupted) {
        for (const std::string& f : outcome.faults) std::fprintf(stderr, "FAIL: %s\n", headless::Printable(f).c_str());
        std::fprintf(stderr, "nacrel-soak: interrupted after %zu samples; no verdict, no CSV written\n",
                     outcome.samples.size());
        return 130;
    }
    // The verdict is printed whatever becomes of the CSV.
    for (const std::string& f : outcome.faults) std::fprintf(stderr, "FAIL: %s\n", headless::Printable(f).c_str());
    if (outcome.faults.empty())
        std::printf("soak passed: %zu samples, heap within %lld KiB of the warm-up's highest level\n",
                    outcome.samples.size(), soak::kHeapToleranceBytes / 1024);
    if (outcome.setupFailed) return 5;
    bool csvWritten = true;
    if (!options.csv.empty()) {
        std::ofstream out(csv.TempPath(), std::ios::trunc);
        csvWritten = soak::WriteCsv(out, outcome.samples);
        out.close();
        if (!csvWritten || !out) {
            csvWritten = false;
            error = "cannot write '" + options.csv + "': the samples could not be written";
        } else {
            csvWritten = csv.Commit(&error);
        }
        if (!csvWritten) std::fprintf(stderr, "nacrel-soak: %s\n", headless::Printable(error).c_str());
    }
    if (!outcome.faults.empty()) return 1;
    return csvWritten ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) { return headless::GuardedMain("nacrel-soak", 5, [&] { return Run(argc, argv); }); }
