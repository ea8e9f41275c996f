// nacrel-bench: the per-frame cost of the Nacrel plug-in, measured through
// plugMain alone in a headless GL context (see README.md, "Benchmarks").
//
//   nacrel-bench [--plugin PATH] [Google Benchmark flags]
//
// The plug-in is --plugin, else $NACREL_BENCH_PLUGIN, else Nacrel.so in this
// build tree. Sizes too slow for a default run are named Large/... and run
// only when --benchmark_filter picks them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_host.h"
#include "bench/cases.h"
#include "bench/frame_loop.h"
#include "bench/pass_times.h"
#include "bench/plugin_path.h"
#include "bench/table_reporter.h"
#include "headless/guarded_main.h"
#include "headless/interrupt.h"
#include "headless/printable.h"

namespace {

int Run(int argc, char** argv) {
    std::string plugin_path, error;
    if (!bench::TakePluginPath(&argc, argv, &plugin_path, &error)) {
        std::fprintf(stderr, "nacrel-bench: %s\n", headless::Printable(error).c_str());
        return 2;
    }

    // Without a filter of the user's, leave out the Large/ benchmarks.
    std::vector<char*> args(argv, argv + argc);
    bool filtered = false;
    for (char* a : args) filtered = filtered || std::strncmp(a, "--benchmark_filter", 18) == 0;
    std::string default_filter = std::string("--benchmark_filter=-") + bench::kLargePrefix;
    if (!filtered) args.push_back(default_filter.data());
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;

    // The pass timer reads FX_PASS_TIMES when the plug-in loads.
    bench::PassTimes passTimes;
    if (!passTimes.Start(&error)) {
        std::fprintf(stderr, "nacrel-bench: %s\n", headless::Printable(error).c_str());
        return 1;
    }
    double unused[bench::kSlotCount];
    std::unique_ptr<bench::BenchHost> host = bench::BenchHost::Open(plugin_path, &passTimes, &error);
    if (!host) {
        std::fprintf(stderr, "nacrel-bench: %s\n", headless::Printable(error).c_str());
        passTimes.TakeLatest(unused);  // passes the message on
        return 1;
    }
    bench::SetHost(host.get());
    benchmark::AddCustomContext("plugin", plugin_path);
    benchmark::AddCustomContext("renderer", host->Renderer());
    bench::RegisterCases();
    bench::TableReporter table;
    // Ctrl-C ends the case running (and skips the rest) in order: each
    // instance is de-instantiated and the plug-in unloaded as usual.
    headless::InstallInterruptHandlers();
    const size_t ran = benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    bench::SetHost(nullptr);
    passTimes.TakeLatest(unused);  // Google Benchmark's own words on a bad filter come first
    if (headless::Interrupted()) {
        std::fprintf(stderr, "nacrel-bench: interrupted\n");
        return 130;
    }
    if (ran == 0) {
        std::fprintf(stderr, "nacrel-bench: no case ran: the filter is not a valid expression or matches no case "
                             "(--benchmark_list_tests lists them)\n");
        return 2;
    }
    return bench::AnyCaseFailed() ? 1 : 0;
}

}  // namespace

// Whatever throws ends the run like any failure (headless/guarded_main.h).
int main(int argc, char** argv) {
    return headless::GuardedMain("nacrel-bench", 1, [&] { return Run(argc, argv); });
}
