// The pass timer and the text of both instruments' lines, through a scripted GPU.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "diagnostics/log_lines.h"
#include "diagnostics/pass_timer.h"
#include "tests/core/diagnostics_fakes.h"

namespace {

using diagtest::Drain;
using diagtest::FakeQueries;
using diagtest::Lines;
using fx::diag::PassTimer;
using fx::diag::Slot;

constexpr Slot kAllSlots[] = {Slot::Stab, Slot::Fields, Slot::Hist, Slot::Pre,
                              Slot::State, Slot::Main, Slot::Blit, Slot::Debris};

TEST(DiagnosticsLines, PassLineByteForByte) {
    struct Case {
        double ms[fx::diag::kSlotCount];
        const char* expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0},
         "passes ms: stab 0.000 fields 0.000 hist 0.000 pre 0.000 state 0.000 main 0.000 blit 0.000 debris 0.000\n"},
        {{0.0421, 1.25, 0.0004, 2.5, 0.125, 13.0625, 0.75, 104.5},
         "passes ms: stab 0.042 fields 1.250 hist 0.000 pre 2.500 state 0.125 main 13.062 blit 0.750 debris 104.500\n"},
    };
    for (const Case& c : cases) {
        char line[fx::diag::kLineCapacity];
        const std::size_t n = fx::diag::FormatPassLine(line, sizeof line, c.ms);
        EXPECT_EQ(std::string(line, n), c.expected);
    }
}

TEST(DiagnosticsLines, PerfLineByteForByte) {
    const platform::LocalTime when{2024, 3, 5, 7, 8, 9, 999};
    struct Case {
        const char* what;
        fx::diag::PerfLineValues values;
        const char* expected;
    };
    const Case cases[] = {
        {"ordinary window",
         {when, "Orvo Nacrel", 1920, 1080, 1.0, 59.94, 2.5, 4.0, 5.3354, 62.5},
         "2024-03-05 07:08:09  Orvo Nacrel        1920x1080  scale 100%   59.9 fps  gpu   2.50 ms (max   4.00)"
         "  cpu  5.34 ms (max 62.50)\n"},
        {"no GPU sample, scaled, small viewport",
         {when, "Orvo Nacrel", 640, 360, 0.5f, 8.0, -1.0, 0.0, 0.25, 0.5},
         "2024-03-05 07:08:09  Orvo Nacrel         640x360   scale  50%    8.0 fps  gpu  -1.00 ms (max   0.00)"
         "  cpu  0.25 ms (max  0.50)\n"},
        {"no name, wide numbers keep their full width",
         {{2031, 12, 31, 23, 59, 58, 0}, nullptr, 123456, 7, 0.92f, 1234.56, 123.456, 1234.5, 99.999, 123.4},
         "2031-12-31 23:59:58                    123456x7     scale  92%  1234.6 fps  gpu 123.46 ms (max 1234.50)"
         "  cpu 100.00 ms (max 123.40)\n"},
    };
    for (const Case& c : cases) {
        char line[fx::diag::kLineCapacity];
        const std::size_t n = fx::diag::FormatPerfLine(line, sizeof line, c.values);
        EXPECT_EQ(std::string(line, n), c.expected) << c.what;
    }
}

TEST(DiagnosticsLines, ACutLineStillEndsTheLine) {
    const double ms[fx::diag::kSlotCount] = {};
    char line[20];
    const std::size_t n = fx::diag::FormatPassLine(line, sizeof line, ms);
    ASSERT_EQ(n, sizeof line - 1);
    EXPECT_EQ(std::string(line, n), "passes ms: stab 0.\n");
}

// Runs one render call the way the frame pipeline does: every slot opened in
// order, whatever work it has, then the frame end. `nsPerSlot` is what the GPU
// reports for each slot's query in this call.
void RenderCall(PassTimer& timer, FakeQueries& gpu, const std::uint64_t (&nsPerSlot)[fx::diag::kSlotCount]) {
    for (Slot slot : kAllSlots) timer.OpenSlot(slot);
    // Queries are numbered 1..8 in slot order by the fake, and the timer made
    // them before the first slot opened.
    for (int i = 0; i < fx::diag::kSlotCount; ++i) gpu.elapsed[static_cast<std::uint32_t>(i + 1)] = nsPerSlot[i];
    timer.EndFrame();
}

TEST(PassTimer, TwoInstancesShareOneLineEveryThirtyCalls) {
    FakeQueries gpu;
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    PassTimer timer(true, gpu, sink);
    // Instance A's slots take (i+1) ms, instance B's 3(i+1) ms; the skipped "blit"
    // slot measures almost nothing in both.
    std::uint64_t a[8], b[8];
    for (int i = 0; i < 8; ++i) {
        a[i] = static_cast<std::uint64_t>(i + 1) * 1000000;
        b[i] = 3 * a[i];
    }
    a[6] = 1000;
    b[6] = 3000;
    for (int frame = 0; frame < 14; ++frame) {
        RenderCall(timer, gpu, a);
        RenderCall(timer, gpu, b);
    }
    RenderCall(timer, gpu, a);
    EXPECT_EQ(Drain(sink), "") << "29 calls in total: no line yet";
    RenderCall(timer, gpu, b);  // call 30: 15 frames of each instance
    const char* const kLine =
        "passes ms: stab 2.000 fields 4.000 hist 6.000 pre 8.000 state 10.000 main 12.000 blit 0.002 debris 16.000";
    EXPECT_EQ(Lines(Drain(sink)), std::vector<std::string>{kLine});

    // The sums start again after each line: 30 more calls give the same averages.
    for (int frame = 0; frame < 15; ++frame) {
        RenderCall(timer, gpu, a);
        RenderCall(timer, gpu, b);
    }
    EXPECT_EQ(Lines(Drain(sink)), (std::vector<std::string>{kLine, kLine}));
    EXPECT_EQ(gpu.generated, 8) << "one set of queries for the process";
    EXPECT_EQ(gpu.faults, 0);
    std::fclose(sink);
}

TEST(PassTimer, EndsEachSlotBeforeTheNextAndReadsEveryOpenedSlot) {
    FakeQueries gpu;
    std::FILE* sink = std::tmpfile();
    PassTimer timer(true, gpu, sink);
    timer.OpenSlot(Slot::Stab);
    timer.OpenSlot(Slot::Fields);
    timer.OpenSlot(Slot::Main);  // a pipeline that skipped slots would look like this
    timer.EndFrame();
    const std::vector<std::string> expected{"gen 8", "begin 1", "end", "begin 2", "end", "begin 6", "end"};
    EXPECT_EQ(gpu.calls, expected);
    EXPECT_EQ(gpu.waits, 3) << "exactly the opened slots are read";
    EXPECT_EQ(gpu.faults, 0);
    std::fclose(sink);
}

TEST(PassTimer, QueriesTheDriverCouldNotMakeAreTriedAgainNextSlot) {
    FakeQueries gpu;
    gpu.namelessGenerations = 3;  // out of memory for three tries
    std::FILE* sink = std::tmpfile();
    PassTimer timer(true, gpu, sink);
    timer.OpenSlot(Slot::Stab);
    timer.OpenSlot(Slot::Fields);
    timer.EndFrame();  // no query ever began, so none may be ended or read
    timer.OpenSlot(Slot::Stab);
    timer.OpenSlot(Slot::Fields);  // the driver recovered: this slot is measured
    timer.EndFrame();
    const std::vector<std::string> expected{"gen 8", "delete 8", "gen 8", "delete 8", "gen 8", "delete 8",
                                            "gen 8", "begin 2", "end"};
    EXPECT_EQ(gpu.calls, expected);
    EXPECT_EQ(gpu.waits, 1);
    EXPECT_EQ(gpu.faults, 0);
    std::fclose(sink);
}

TEST(PassTimer, OffTouchesNoQueryAndPrintsNothing) {
    FakeQueries gpu;
    std::FILE* sink = std::tmpfile();
    PassTimer timer(false, gpu, sink);
    const std::uint64_t ns[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (int call = 0; call < 90; ++call) RenderCall(timer, gpu, ns);
    EXPECT_TRUE(gpu.calls.empty());
    EXPECT_EQ(Drain(sink), "");
    std::fclose(sink);
}

TEST(PassTimer, AnyValueOfTheVariableSwitchesItOn) {
    struct Case {
        const char* value;  // null: unset
        bool on;
    };
    for (const Case c : {Case{"", true}, Case{"0", true}, Case{"1", true}, Case{nullptr, false}}) {
        diagtest::ScopedEnv env("FX_PASS_TIMES", c.value);
        EXPECT_EQ(PassTimer::EnabledFromEnvironment(), c.on) << (c.value ? c.value : "(unset)");
    }
}

// The process-wide timer reads the variable while the library loads. A death
// test in "threadsafe" style starts this program afresh with the environment
// set here, so the child's load-time decision is the one observed.
TEST(PassTimerDeathTest, DecidedWhenTheLibraryLoads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        diagtest::ScopedEnv env("FX_PASS_TIMES", "");
        EXPECT_EXIT(std::exit(PassTimer::Get().On() ? 7 : 8), ::testing::ExitedWithCode(7), "");
    }
    {
        diagtest::ScopedEnv env("FX_PASS_TIMES", nullptr);
        EXPECT_EXIT(std::exit(PassTimer::Get().On() ? 7 : 8), ::testing::ExitedWithCode(8), "");
        // Set only after the child has loaded: it keeps the decision it made.
        EXPECT_EXIT(
            {
                setenv("FX_PASS_TIMES", "", 1);
                std::exit(PassTimer::Get().On() ? 7 : 8);
            },
            ::testing::ExitedWithCode(8), "");
    }
}

}  // namespace
