// nacrel-render's failures, end to end: a run that cannot do what it was asked
// never ends with exit 0, and its one line says what is wrong and where
// (which file, which value, what ffmpeg found), with control characters
// from names shown escaped. Fixtures are made at test time; the small fake
// plug-in renders, except where the real one's sizes are the point.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render_tool_run.h"

namespace {

using render_test::RunProgram;
using render_test::RunTool;
using render_test::Scratch;
using render_test::ToolRun;

std::string Show(const ToolRun& run) { return "exit " + std::to_string(run.exitCode) + "\nstderr:\n" + run.err; }

bool Ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
    return RunProgram(args).exitCode == 0;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::vector<std::string> says;  // each somewhere in the one line
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.push_back("-q");
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, c.code) << Show(run);
        for (const std::string& s : c.says) EXPECT_NE(run.err.find(s), std::string::npos) << s << "\n" << Show(run);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Show(run);
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "a control character reached the terminal";
    }
}

// Runs that cannot be what was asked fail, before anything is written.
TEST(RenderFailures, WhatCannotBeDoneIsNeverExitZero) {
    Scratch dir("failures_exit");
    const std::string fake = HEADLESS_FAKE_PLUGIN;
    // A sequence with a frame lost in the middle: 0, 1, 2, 4, 5.
    std::filesystem::create_directories(dir / "seq");
    for (int n : {0, 1, 2, 4, 5})
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=red:s=16x16", "-frames:v", "1",
                            dir / ("seq/a" + std::to_string(n) + ".png")}));
    const std::vector<Case> cases = {
        {"a missing frame of a sequence is named",
         {"--plugin", fake, "-i", dir / "seq/a%d.png", "-o", dir / "out.mp4"},
         3,
         {"seq/a3.png is missing (the sequence runs from ", "seq/a0.png to ", "seq/a5.png)"}},
        {"a sheet whose rows and columns set one parameter",
         {"--plugin", fake, "--sheet", "--size", "32x18", "--rows", "Level=0:1:2", "--cols", "Level=0:1:3", "-o",
          dir / "sheet.png"},
         2,
         {"--rows and --cols both set Level"}},
    };
    RunCases(cases);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mp4"));
    EXPECT_FALSE(std::filesystem::exists(dir / "sheet.png"));
}

// Each message names the file, the value or the size, and what is wrong.
TEST(RenderFailures, ErrorsSayWhatIsWrongAndWhere) {
    Scratch dir("failures_words");
    const std::string fake = HEADLESS_FAKE_PLUGIN;
    // A clip cut short before its index (an MP4 whose moov comes last).
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-frames:v", "10", "-c:v", "libx264",
                        dir / "whole.mp4"}));
    const std::string whole = ReadBytes(dir / "whole.mp4");
    WriteBytes(dir / "cut.mp4", whole.substr(0, 2000));
    WriteBytes(dir / "cut-index.mp4", whole.substr(0, whole.size() - 100));  // in the middle of the moov
    // A JPEG whose header claims 65535x65535 (its start-of-frame rewritten).
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=red:s=40x20", "-frames:v", "1", dir / "small.jpg"}));
    std::string jpeg = ReadBytes(dir / "small.jpg");
    const size_t sof = jpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    jpeg.replace(sof + 5, 4, "\xff\xff\xff\xff");
    WriteBytes(dir / "huge.jpg", jpeg);
    // A tall picture, taken at its own size by a plug-in that fails its frames
    // (the fake's Fail_Process stands for one that cannot take that size).
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=red:s=32x9000", "-frames:v", "1", dir / "tall.png"}));
    // A snapshot with a value out of its range.
    WriteBytes(dir / "look.json", "{\"plugin\": \"Headless Fake\", \"parameters\": {\"Level\": 7}}\n");
    // A name with an escape sequence that would retitle the terminal.
    const std::string odd = dir / "e\x1b]0;x\x07%d.png";
    for (const char* n : {"0", "2"}) WriteBytes(dir / ("e\x1b]0;x\x07" + std::string(n) + ".png"), "");

    const std::vector<Case> cases = {
        {"a clip cut before its index is incomplete, not without video",
         {"--plugin", fake, "-i", dir / "cut.mp4", "-o", dir / "out.mp4"},
         3,
         {"cut.mp4': the file is incomplete: it ends before its index", "(moov atom not found)"}},
        {"a clip cut inside its index is incomplete, not only at its end",
         {"--plugin", fake, "-i", dir / "cut-index.mp4", "-o", dir / "out.mp4"},
         3,
         {"cut-index.mp4': the file is incomplete: it ends in the middle of its header or index", "End of file)"}},
        {"a header's impossible size is said, with ffmpeg's line naming it",
         {"--plugin", fake, "-i", dir / "huge.jpg", "-o", dir / "out.png"},
         3,
         {"huge.jpg': its header claims a picture size that cannot be (Picture size 65535x65535 is invalid)"}},
        {"an input the plug-in cannot take at its own size suggests --size",
         {"--plugin", fake, "--set", "Fault_Mode=Fail_Process", "-i", dir / "tall.png", "-o", dir / "out.png",
          "--frames", "1"},
         1,
         {"at 32x9000, the size of the input '", "tall.png'", "Give --size WxH"}},
        {"a snapshot's value out of range names the file and the value",
         {"--plugin", fake, "--params", dir / "look.json", "--size", "32x18", "-o", dir / "out.png"},
         2,
         {"look.json: Level=7 is outside its range"}},
        {"control characters in a file name are shown escaped",
         {"--plugin", fake, "-i", odd, "-o", dir / "out.mp4"},
         3,
         {"e\\x1b]0;x\\x071.png is missing"}},
    };
    RunCases(cases);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mp4"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
}

}  // namespace
