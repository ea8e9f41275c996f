// Unattended runs of nacrel-live (a script, --frames) and nacrel-bench: what
// was asked for happens, every step of it, or the run ends with a non-zero
// code and a line that says why and where. The small fake plug-in renders.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "render_tool_run.h"

namespace {

using render_test::RunProgram;
using render_test::Scratch;
using render_test::ToolRun;

// Formats the exit code and full stderr so that every failed expectation prints what the tool
// actually reported.
std::string Show(const ToolRun& run) { return "exit " + std::to_string(run.exitCode) + "\nstderr:\n" + run.err; }

// Every call writes to the same script.txt, so each case overwrites the previous case's script
// before running.
ToolRun RunLiveScript(const Scratch& dir, const std::string& script, std::vector<std::string> args) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program starts.
    std::ofstream(dir / "script.txt") << script;
    // timeout stops the run after 300 seconds and kills it 10 seconds later if it is still alive;
    // xvfb-run -a picks a free display, and -s passes the screen geometry to the X server.
    std::vector<std::string> argv = {"timeout", "-k", "10", "300", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                                     NACREL_LIVE_EXE, "--plugin", HEADLESS_FAKE_PLUGIN, "--size", "64x36",
                                     "--script", dir / "script.txt"};
    // The case's own arguments follow --script, so they come last on the command line.
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

TEST(UnattendedRuns, EveryStepRunsAndAFailureIsNeverExitZero) {
    Scratch dir("unattended");
    // Each case gives a trace label, a script, extra arguments, the expected exit code, substrings
    // that stderr must contain, and a check that runs afterwards.
    const struct {
        const char* what;
        std::string script;
        std::vector<std::string> args;
        int code;
        std::vector<std::string> says;
        std::function<void()> check;
    } cases[] = {
        {"two screenshots at one frame are both taken",
         "2 screenshot " + dir / "a.png" + "\n2 screenshot " + dir / "b.png" + "\n",
         {"--frames", "4"},
         0,
         {"screenshot " + dir / "a.png", "screenshot " + dir / "b.png"},
         [&] {
             // These lambdas capture dir by reference, which holds because they run inside the
             // loop while dir is still alive.
             EXPECT_TRUE(std::filesystem::is_regular_file(dir / "a.png"));
             EXPECT_TRUE(std::filesystem::is_regular_file(dir / "b.png"));
         }},
        {"a recording that cannot be written ends the run (exit 4)",
         "1 record on\n",
         {"--frames", "4", "--record", dir / "no such folder/take.mp4"},
         4,
         {"script.txt:1: not recording: ", "no such folder/' does not exist"},
         [] {}},
        {"a modulator of an unknown parameter names the script's line",
         "1 set Level=0.2\n2 mod Speed sine 1hz 0.5\n",
         {"--frames", "4"},
         2,
         {"script.txt:2: ", "Speed"},
         [] {}},
        {"a reload that fails ends the run non-zero once it is over",
         "1 reload " + dir / "missing.so" + "\n",
         {"--frames", "3"},
         1,
         {"error: the reload at frame 1 failed: ", "missing.so"},
         [] {}},
    };
    // EXPECT rather than ASSERT lets a failing case report its problem and still leave the later
    // cases to run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunLiveScript(dir, c.script, c.args);
        EXPECT_EQ(run.exitCode, c.code) << Show(run);
        // Each substring may appear anywhere in stderr; their order is not checked.
        for (const std::string& s : c.says) EXPECT_NE(run.err.find(s), std::string::npos) << s << "\n" << Show(run);
        c.check();
    }
}

// A filter that is no expression, or that matches no case, measures nothing:
// exit 2, with Google Benchmark's own words kept.
TEST(UnattendedRuns, BenchWithAFilterThatRunsNothingFails) {
    const struct {
        const char* filter;
        const char* says;
    } cases[] = {
        {"--benchmark_filter=Frame/[", "Could not compile benchmark re"},
        {"--benchmark_filter=NoSuchCase", "Failed to match any benchmarks against regex: NoSuchCase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // The benchmark runs directly, without timeout or a virtual display, and the filter is its
        // only argument.
        const ToolRun run = RunProgram({NACREL_BENCH_EXE, c.filter});
        EXPECT_EQ(run.exitCode, 2) << Show(run);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << Show(run);
        // Google Benchmark's message alone is not enough; the tool's own closing line must appear
        // as well.
        EXPECT_NE(run.err.find("nacrel-bench: no case ran"), std::string::npos) << Show(run);
    }
}

}  // namespace
