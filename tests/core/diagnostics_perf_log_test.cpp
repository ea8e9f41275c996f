// The performance log through a scripted GPU and a hand-driven clock: when it is
// on, where it writes, what one window's line says, and that it never waits for
// the GPU.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "diagnostics/perf_log.h"
#include "diagnostics/perf_switch.h"
#include "tests/core/diagnostics_fakes.h"

namespace {

using diagtest::Exists;
using diagtest::FakeClock;
using diagtest::FakeQueries;
using diagtest::Lines;
using diagtest::ReadFile;
using diagtest::ScopedEnv;
using diagtest::TempDir;
using diagtest::Touch;
using fx::diag::PerfLog;
using fx::diag::PerfSwitch;

constexpr char kRecordName[16] = {'O', 'r', 'v', 'o', ' ', 'N', 'a', 'c', 'r', 'e', 'l'};
constexpr double kPeriod = 0.125;       // 8 frames a second, exact in binary
constexpr double kCpu = 1.0 / 256.0;    // 3.90625 ms of CPU per frame
constexpr std::uint64_t kGpuNs = 2000000;

// One instance over two candidate folders "one/" and "two/" in a temp folder.
struct Rig {
    TempDir dir;
    std::vector<std::string> folders{dir.Folder("one", false), dir.Folder("two", false)};
    FakeClock clock;
    FakeQueries gpu;
    PerfSwitch perfSwitch{[this] { return folders; }};
    PerfLog log{perfSwitch, gpu, clock};

    Rig() { clock.steady = 100.0; }

    void Frame(double cpuSeconds = kCpu, std::uint64_t gpuNs = kGpuNs, float scale = 1.0f) {
        log.BeginFrame();
        clock.steady += cpuSeconds;
        gpu.gpuNanos += gpuNs;
        log.EndFrame(1920, 1080, scale);
    }
    // Frames every kPeriod from now until `until` (exclusive).
    void RunUntil(double until) {
        while (clock.steady < until) {
            const double start = clock.steady;
            Frame();
            clock.steady = start + kPeriod;
        }
    }
    std::string LogIn(int folder) const { return ReadFile(folders[static_cast<std::size_t>(folder)] + "perf.log"); }
};

class PerfLogTest : public ::testing::Test {
protected:
    void SetUp() override { PerfLog::SetPluginName(kRecordName, sizeof kRecordName); }
    ScopedEnv noPerfVariable_{"FX_PERF", nullptr};
};

TEST_F(PerfLogTest, OneLinePerFiveSecondWindowByteForByte) {
    Rig rig;
    rig.dir.Folder("one", true);
    Touch(rig.folders[0] + "perf_on");
    // Frame k starts at 100 + k/8 and spends (1 + k mod 4) ms on the GPU; frame 7
    // spends 62.5 ms on the CPU, every other one 3.90625 ms.
    for (int k = 0; rig.clock.steady < 105.0; ++k) {
        rig.clock.steady = 100.0 + k * kPeriod;
        rig.Frame(k == 7 ? 0.0625 : kCpu, static_cast<std::uint64_t>(1 + k % 4) * 1000000);
    }
    // Frame 40 ends at 105.0039, the first moment past the 5 s window: 41 frames,
    // 40 GPU samples (frame 40's own is still in flight), CPU (40 x 3.90625 + 62.5) / 41.
    EXPECT_EQ(rig.LogIn(0),
              "2024-03-05 07:08:09  Orvo Nacrel        1920x1080  scale 100%    8.2 fps  gpu   2.50 ms (max   4.00)"
              "  cpu  5.34 ms (max 62.50)\n");
    // Then a line every window, appended.
    rig.clock.steady = 105.125;
    rig.RunUntil(115.1);
    const std::vector<std::string> lines = Lines(rig.LogIn(0));
    ASSERT_EQ(lines.size(), 3u);
    // Window two: 40 frames in exactly 5 s; frame 40's 1 ms sample arrives in it
    // beside 39 of 2 ms, and the maxima start again.
    EXPECT_EQ(lines[1].substr(21),
              "Orvo Nacrel        1920x1080  scale 100%    8.0 fps  gpu   1.98 ms (max   2.00)  cpu  3.91 ms (max  3.91)");
    EXPECT_EQ(rig.gpu.faults, 0);
}

TEST_F(PerfLogTest, FramesPerSecondUseTheWindowsRealLength) {
    Rig rig;
    rig.dir.Folder("one", true);
    Touch(rig.folders[0] + "perf_on");
    // A frame every 0.75 s: the window closes with the frame that ends at
    // 105.254, after 8 frames in 5.254 s (not 8 in 5 s, which would print 1.6).
    for (int k = 0; rig.clock.steady < 105.0; ++k) {
        rig.clock.steady = 100.0 + k * 0.75;
        rig.Frame();
    }
    const std::vector<std::string> lines = Lines(rig.LogIn(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("    1.5 fps"), std::string::npos) << lines[0];
}

TEST_F(PerfLogTest, WhereTheLogGoes) {
    struct Case {
        const char* what;
        bool folderExists[2];
        bool marker[2];
        const char* fxPerf;  // null: unset
        bool on;
        bool written[2];
    };
    const Case cases[] = {
        {"marker in the second folder only", {true, true}, {false, true}, nullptr, true, {false, true}},
        {"markers in both: the first wins", {true, true}, {true, true}, nullptr, true, {true, false}},
        {"FX_PERF and no marker: the first folder", {true, true}, {false, false}, "", true, {true, false}},
        {"FX_PERF, no marker, first folder missing: line lost", {false, true}, {false, false}, "1", true,
         {false, false}},
        {"neither marker nor FX_PERF: off", {true, true}, {false, false}, nullptr, false, {false, false}},
    };
    for (const Case& c : cases) {
        ScopedEnv perf("FX_PERF", c.fxPerf);
        Rig rig;
        for (int i = 0; i < 2; ++i) {
            if (c.folderExists[i]) rig.dir.Folder(i == 0 ? "one" : "two", true);
            if (c.marker[i]) Touch(rig.folders[static_cast<std::size_t>(i)] + "perf_on");
        }
        rig.RunUntil(105.5);
        EXPECT_EQ(rig.log.On(), c.on) << c.what;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Lines(rig.LogIn(i)).size(), c.written[i] ? 1u : 0u) << c.what << ", folder " << i;
        // Off costs no GL work at all; on, measuring goes on even when the line is lost.
        EXPECT_EQ(rig.gpu.generated, c.on ? 8 : 0) << c.what;
    }
}

TEST_F(PerfLogTest, NoCandidateFolderWritesBesideTheHost) {
    ScopedEnv perf("FX_PERF", "");
    TempDir cwd;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    {
        Rig rig;
        rig.folders.clear();
        rig.RunUntil(105.5);
    }
    EXPECT_EQ(Lines(ReadFile(cwd.path() + "/perf.log")).size(), 1u);
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(PerfLogTest, DeletingTheMarkerStopsWithinThreeSecondsAndDropsTheWindow) {
    Rig rig;
    rig.dir.Folder("one", true);
    const std::string marker = rig.folders[0] + "perf_on";
    Touch(marker);
    rig.RunUntil(101.0);
    ASSERT_TRUE(rig.log.On());
    ASSERT_EQ(std::remove(marker.c_str()), 0);
    rig.RunUntil(104.0);
    EXPECT_FALSE(rig.log.On()) << "off at the next 3 s check";
    const std::size_t callsWhenOff = rig.gpu.calls.size();
    rig.RunUntil(110.0);
    EXPECT_FALSE(Exists(rig.folders[0] + "perf.log")) << "the unfinished window is never written";
    EXPECT_EQ(rig.gpu.calls.size(), callsWhenOff) << "no GPU work while off";

    // Back on: a fresh window, its first line about 5 s after switching on.
    Touch(marker);
    rig.RunUntil(112.0);
    ASSERT_FALSE(rig.log.On()) << "the instance looks again only at 112";
    rig.RunUntil(116.9);
    EXPECT_FALSE(Exists(rig.folders[0] + "perf.log"));
    rig.RunUntil(117.1);
    const std::vector<std::string> lines = Lines(rig.LogIn(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("    8.2 fps"), std::string::npos) << "41 frames in 5.004 s: " << lines[0];
}

TEST_F(PerfLogTest, TheMarkerIsSearchedAtMostEveryThreeSecondsPerProcess) {
    TempDir dir;
    const std::string folder = dir.Folder("one", true);
    int listsBuilt = 0;
    std::vector<std::string> offered;  // empty until the folder "appears"
    PerfSwitch perfSwitch([&] {
        ++listsBuilt;
        return offered;
    });
    perfSwitch.Check(100.0);
    perfSwitch.Check(103.0);
    EXPECT_EQ(listsBuilt, 2) << "an empty list is built again at the next check";
    offered = {folder};
    Touch(folder + "perf_on");
    perfSwitch.Check(104.0);
    EXPECT_FALSE(perfSwitch.Enabled()) << "no search before 106";
    perfSwitch.Check(106.0);
    EXPECT_TRUE(perfSwitch.Enabled());
    EXPECT_EQ(perfSwitch.Folder(), 0);
    EXPECT_EQ(perfSwitch.LogPath(0), folder + "perf.log");

    ASSERT_EQ(std::remove((folder + "perf_on").c_str()), 0);
    perfSwitch.Check(108.9);
    EXPECT_TRUE(perfSwitch.Enabled());
    perfSwitch.Check(109.0);
    EXPECT_FALSE(perfSwitch.Enabled());
    EXPECT_EQ(perfSwitch.Folder(), PerfSwitch::kNoFolder);
    EXPECT_EQ(perfSwitch.LogPath(PerfSwitch::kNoFolder), "perf.log");

    Touch(folder + "perf_on");
    perfSwitch.Check(111.9);
    EXPECT_FALSE(perfSwitch.Enabled());
    perfSwitch.Check(101.0);  // the clock went back more than 10 s behind the next search
    EXPECT_TRUE(perfSwitch.Enabled());
    EXPECT_EQ(listsBuilt, 3) << "a list that is not empty is kept";
}

TEST_F(PerfLogTest, TwoInstancesShareTheSwitchButKeepTheirOwnWindows) {
    Rig rig;
    rig.dir.Folder("one", true);
    Touch(rig.folders[0] + "perf_on");
    FakeQueries secondGpu;
    PerfLog second(rig.perfSwitch, secondGpu, rig.clock);
    rig.RunUntil(100.5);
    ASSERT_EQ(std::remove((rig.folders[0] + "perf_on").c_str()), 0);
    // The second instance's first look falls inside the process's 3 s: still on.
    second.BeginFrame();
    second.EndFrame(640, 360, 1.0f);
    EXPECT_TRUE(second.On());
    rig.clock.steady = 103.5;
    second.BeginFrame();  // its next look; the process searches again and finds no marker
    EXPECT_FALSE(second.On());
    EXPECT_EQ(secondGpu.generated, 8);
}

TEST_F(PerfLogTest, NeverWaitsForTheGpuAndSkipsFramesWhoseQueriesAreBusy) {
    Rig rig;
    rig.dir.Folder("one", true);
    Touch(rig.folders[0] + "perf_on");
    rig.gpu.holdResults = true;
    // Frames 0..3 take 1..4 ms and fill the ring; frames 4..9 find every pair
    // busy and get no GPU sample.
    for (int k = 0; k < 10; ++k) {
        rig.clock.steady = 100.0 + k * kPeriod;
        rig.Frame(kCpu, static_cast<std::uint64_t>(k < 4 ? k + 1 : 50) * 1000000);
    }
    EXPECT_EQ(rig.gpu.CountCalls("stamp"), 8) << "four pairs, then nothing";
    EXPECT_EQ(rig.gpu.waits, 0) << "no result read before it was available";
    rig.gpu.holdResults = false;
    rig.clock.steady = 100.0 + 10 * kPeriod;
    rig.RunUntil(105.1);
    // Samples: 1, 2, 3, 4 ms, then 2 ms for frames 10..39: (10 + 60) / 34.
    const std::vector<std::string> lines = Lines(rig.LogIn(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("gpu   2.06 ms (max   4.00)"), std::string::npos) << lines[0];
    EXPECT_EQ(rig.gpu.faults, 0);
}

TEST_F(PerfLogTest, QueriesTheDriverCouldNotMakeAreTriedAgainNextFrame) {
    Rig rig;
    rig.dir.Folder("one", true);
    Touch(rig.folders[0] + "perf_on");
    rig.gpu.namelessGenerations = 2;  // out of memory for the first two frames
    rig.RunUntil(105.1);
    EXPECT_EQ(rig.gpu.generated, 8) << "one full set once the driver recovered";
    EXPECT_EQ(rig.gpu.CountCalls("stamp 0"), 0) << "no timestamp into name 0";
    // 41 frames in the window, the first two without GPU time: every other one has 2 ms.
    const std::vector<std::string> lines = Lines(rig.LogIn(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("gpu   2.00 ms (max   2.00)"), std::string::npos) << lines[0];
    EXPECT_EQ(rig.gpu.faults, 0);
}

TEST_F(PerfLogTest, TimestampsOutOfOrderGiveNoSample) {
    Rig rig;
    rig.dir.Folder("one", true);
    Touch(rig.folders[0] + "perf_on");
    for (int k = 0; rig.clock.steady < 105.0; ++k) {
        rig.clock.steady = 100.0 + k * kPeriod;
        rig.log.BeginFrame();
        rig.clock.steady += kCpu;
        if (k % 2 == 1) rig.gpu.gpuNanos -= 1000;  // end before start; even frames: end == start
        rig.log.EndFrame(1920, 1080, 1.0f);
    }
    const std::vector<std::string> lines = Lines(rig.LogIn(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("gpu  -1.00 ms (max   0.00)"), std::string::npos) << lines[0];
}

TEST_F(PerfLogTest, ReleaseDeletesTheQueriesAndKeepsTheWindow) {
    Rig rig;
    rig.dir.Folder("one", true);
    Touch(rig.folders[0] + "perf_on");
    rig.RunUntil(102.0);
    ASSERT_EQ(rig.gpu.live.size(), 8u);
    rig.log.Release();
    EXPECT_TRUE(rig.gpu.live.empty());
    rig.log.Release();  // nothing left to delete
    EXPECT_EQ(rig.gpu.CountCalls("delete"), 1);
    EXPECT_TRUE(rig.log.On());
    rig.RunUntil(105.1);
    EXPECT_EQ(rig.gpu.generated, 16) << "new queries at the next frame";
    // The window counts the frames before and after the release: 41 in 5.004 s.
    const std::vector<std::string> lines = Lines(rig.LogIn(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("    8.2 fps"), std::string::npos) << lines[0];
    EXPECT_EQ(rig.gpu.faults, 0);
}

TEST_F(PerfLogTest, TheNameComesFromTheSixteenCharacterField) {
    struct Case {
        const char* field;
        std::size_t size;
        const char* printed;  // 16 columns
    };
    const char full[] = "ABCDEFGHIJKLMNOPQRS";  // longer than the field: no terminator inside it
    const Case cases[] = {
        {kRecordName, sizeof kRecordName, "Orvo Nacrel     "},
        {full, 16, "ABCDEFGHIJKLMNOP"},
        {kRecordName, 4, "Orvo            "},
        {nullptr, 16, "                "},
    };
    for (const Case& c : cases) {
        PerfLog::SetPluginName(c.field, c.size);
        Rig rig;
        rig.dir.Folder("one", true);
        Touch(rig.folders[0] + "perf_on");
        rig.RunUntil(105.1);
        const std::string text = rig.LogIn(0);
        ASSERT_GE(text.size(), 40u);
        EXPECT_EQ(text.substr(21, 18), std::string(c.printed) + "  ") << c.printed;
    }
}

}  // namespace
