/*
 * Prints the bench's results as a fixed-width table on standard output. ReportContext prints the
 * machine line, the custom context entries, a legend and the header. ReportRuns prints one row per
 * run from the counters Measure sets, with a dash for each slot or ratio counter the run does not
 * have.
 */
#include "bench/table_reporter.h"

#include <cstdio>
#include <string>

#include "bench/frame_loop.h"
#include "bench/pass_times.h"

namespace bench {
namespace {

constexpr int kNameWidth = 30;

// Callers pass -1 as the fallback where a missing counter should print as a dash, and 0 where it
// should print as a number.
double CounterOr(const benchmark::BenchmarkReporter::Run& run, const char* name, double fallback) {
    const auto it = run.counters.find(name);
    return it == run.counters.end() ? fallback : static_cast<double>(it->second);
}

}  // namespace

bool TableReporter::ReportContext(const Context& context) {
    std::printf("%d CPUs at %.0f MHz", context.cpu_info.num_cpus, context.cpu_info.cycles_per_second / 1e6);
    // Holds the entries added with AddCustomContext, such as the plugin path and renderer that
    // main adds.
    if (const auto* custom = benchmark::internal::GetGlobalContext()) {
        for (const auto& kv : *custom) std::printf(", %s: %s", kv.first.c_str(), kv.second.c_str());
    }
    std::printf("\nframe: ms per frame; copy: ms of the host's copy pass at the same size; copies: frame / copy;\n"
                "slots: the pass timer's GPU time per slot, in copies; allocs: heap allocations of the plug-in's\n"
                "own code per steady-state frame; ratio: a paired case's frame over its baseline's, frame by frame\n\n");
    // The widths here (30, 9, 8, 8, then 7 per slot, allocs and ratio) must match the row formats
    // in ReportRuns.
    std::printf("%-*s %9s %8s %8s", kNameWidth, "benchmark", "frame", "copy", "copies");
    for (const char* slot : kSlotNames) std::printf(" %7s", slot);
    std::printf(" %7s %7s\n", "allocs", "ratio");
    std::fflush(stdout);
    return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        std::string name = run.benchmark_name();
        // Drops the "/iterations:N" suffix; with no suffix find gives npos and substr keeps the
        // whole name.
        name = name.substr(0, name.find("/iterations:"));
        // A case skipped after Ctrl-C gets no row; any other error prints as a failed row without
        // counters.
        if (run.error_occurred && run.error_message == kNotRunAfterInterrupt) continue;
        if (run.error_occurred) {
            std::printf("%-*s failed: %s\n", kNameWidth, name.c_str(), run.error_message.c_str());
            continue;
        }
        // ms_per_frame and copy_ms are missing when no frame was timed, and then print as 0.
        std::printf("%-*s %9.1f %8.2f %8.1f", kNameWidth, name.c_str(), CounterOr(run, "ms_per_frame", 0.0),
                    CounterOr(run, "copy_ms", 0.0), CounterOr(run, "copies", 0.0));
        for (const char* slot : kSlotNames) {
            const double v = CounterOr(run, slot, -1.0);
            if (v < 0.0) std::printf(" %7s", "-");
            else std::printf(" %7.1f", v);
        }
        std::printf(" %7.1f", CounterOr(run, "allocs_per_frame", 0.0));
        const double ratio = CounterOr(run, "ratio", -1.0);
        if (ratio < 0.0) std::printf(" %7s\n", "-");
        else std::printf(" %7.3f\n", ratio);
    }
    // Flushed so each row shows as its benchmark finishes, even when output goes to a pipe.
    std::fflush(stdout);
}

}  // namespace bench
