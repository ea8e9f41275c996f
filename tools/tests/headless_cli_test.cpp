// ffgl-host as a user runs it, against the fake plug-in: it must succeed on a
// well-behaved plug-in, stop with exit 1 and a readable reason on a broken
// one, and reject bad arguments with exit 2.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless/png_io.h"
#include "lying_png.h"

namespace {

struct HostRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

HostRun RunHost(const std::string& args) {
    HostRun run;
    const std::string command = std::string(FFGL_HOST_EXE) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::string kPlugin = HEADLESS_FAKE_PLUGIN;

TEST(FfglHostCli, ListShowsRegistrationAndEveryParameter) {
    const HostRun run = RunHost("list " + kPlugin);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* want : {"TEST", "Headless Fake", "effect", "Level", "range [0, 1]", "default 0.5",
                             "Fault_Mode", "\"Fault Mode\"", "option", "1 \"Leave_Texture\"=1", "group \"Test\""})
        EXPECT_NE(run.output.find(want), std::string::npos) << "missing " << want << " in:\n" << run.output;
}

TEST(FfglHostCli, RenderWritesTheLastFrame) {
    const std::string out = ::testing::TempDir() + "/headless_cli_frame.png";
    const HostRun run = RunHost("render " + kPlugin + " --out " + out + " --size 32x24 --hw-size 40x32 --frames 3 --set Level=1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(headless::ReadPng(out, &w, &h, &rgba, headless::RowOrder::kTopDown, &error)) << error;
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 24);
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{255, 64, 0, 255}));
    std::remove(out.c_str());
}

// A test host sends what it is told, even outside a parameter's range, to
// see how the plug-in copes; it says so.
TEST(FfglHostCli, OutOfRangeValuesAreSentWithAWarning) {
    const std::string out = ::testing::TempDir() + "/headless_cli_range.png";
    const HostRun run = RunHost("render " + kPlugin + " --out " + out + " --size 16x12 --set Level=2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("warning: Level=2 is outside its range 0 to 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Level = 2"), std::string::npos) << run.output;
    std::remove(out.c_str());
}

TEST(FfglHostCli, ExitCodesSayWhatWentWrong) {
    const std::string out = ::testing::TempDir() + "/headless_cli_bad.png";
    const std::string huge = ::testing::TempDir() + "/headless_cli_huge.png";
    {
        FILE* f = std::fopen(huge.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bytes = test_files::LyingPng(32767);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const struct {
        std::string args;
        int exitCode;
        const char* message;
    } cases[] = {
        // A broken contract, with the parameter found by display name and item label...
        {"render " + kPlugin + " --out " + out + " --size 16x12 --set 'fault mode=Leave texture'", 1, "on unit 5"},
        // ... or by name and item index.
        {"render " + kPlugin + " --out " + out + " --size 16x12 --set Fault_Mode=2", 1, "viewport is"},
        {"render " + kPlugin + " --out " + out + " --set Nope=1", 2, "no parameter named 'Nope'"},
        {"render " + kPlugin + " --out " + out + " --set Fault_Mode=Sideways", 2, "Fault_Mode has no item 'Sideways'"},
        {"render " + kPlugin + " --out " + out + " --set Level=high", 2, "Level takes a number from 0 to 1"},
        {"render " + kPlugin + " --size 16x12", 2, "--out"},
        {"render " + kPlugin + " --out " + out + " --size 16by12", 2, "--size takes WxH"},
        {"render /nonexistent.so --out " + out, 3, "cannot load"},
        {"frobnicate", 2, "unknown command"},
        // A 57-byte PNG that claims 32767x32767 is refused from its header.
        {"render " + kPlugin + " --out " + out + " --input " + huge, 3, "is 32767x32767, larger than 16384"},
        // An output that cannot be written is found before any frame is rendered.
        {"render " + kPlugin + " --out " + ::testing::TempDir() + "/no-such-folder/x.png", 3,
         "no-such-folder/' does not exist"},
        {"", 2, "usage:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const HostRun run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        if (c.exitCode != 1) {
            EXPECT_EQ(run.output.find("rendered"), std::string::npos) << run.output;
        }
    }
    std::remove(out.c_str());
    std::remove(huge.c_str());
}

// Files that are not what they are named as: each is refused at once (the
// test would hang on a FIFO that is opened), with the same words every tool
// uses, and is still there, unchanged, afterwards. The device is a copy of
// /dev/full made in the test's folder when root (a mistake then costs
// nothing of the machine's), else /dev/full itself, which a user cannot
// remove.
TEST(FfglHostCli, HostilePathsAreRefusedAtOnceAndLeftAsTheyWere) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("headless_cli_hostile_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string fifo = (dir / "fifo.png").string(), folder = (dir / "folder.png").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    std::string device = "/dev/full";
    if (geteuid() == 0 && mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        device = (dir / "full").string();
    std::ifstream in(kPlugin, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = (dir / "cut.so").string();
    std::ofstream(cut, std::ios::binary).write(whole.data(), std::streamsize(whole.size() / 2));
    const std::string picture = (dir / "in.png").string(), link = (dir / "link.png").string();
    const std::vector<uint8_t> grey(16 * 12 * 4, 128);
    ASSERT_TRUE(headless::WritePng(picture, 16, 12, grey, headless::RowOrder::kTopDown));
    fs::create_hard_link(picture, link);
    const std::string render = "render " + kPlugin + " --size 16x12 ";
    const struct {
        std::string args;
        int exitCode;
        std::string message;
    } cases[] = {
        {render + "--out " + fifo, 3, "cannot write '" + fifo + "': it is a FIFO"},
        {render + "--out " + folder, 3, "cannot write '" + folder + "': it is a folder"},
        {render + "--out " + device, 3, "cannot write '" + device + "': it is a device"},
        {"list " + fifo, 3, "cannot load plug-in '" + fifo + "': it is a FIFO"},
        {"list " + folder, 3, "cannot load plug-in '" + folder + "': it is a folder"},
        {"list /dev/zero", 3, "cannot load plug-in '/dev/zero': it is a device"},
        // What a build half way through writing the plug-in leaves: no SIGBUS.
        {"list " + cut, 3, "cannot load plug-in '" + cut + "': it is not a whole plug-in"},
        {"render " + cut + " --out " + (dir / "x.png").string(), 3, "it is not a whole plug-in"},
        {"render " + kPlugin + " --out " + (dir / "x.png").string() + " --input " + fifo, 3,
         "cannot read input '" + fifo + "': it is a FIFO"},
        {"render " + kPlugin + " --out " + (dir / "x.png").string() + " --input " + folder, 3,
         "cannot read input '" + folder + "': it is a folder"},
        // The input is never the output, by any name.
        {"render " + kPlugin + " --input " + picture + " --out " + link, 2, "is the --input file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const HostRun run = RunHost(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(headless::ReadPng(picture, &w, &h, &rgba, headless::RowOrder::kTopDown));
    EXPECT_EQ(rgba, grey);
    // Nothing else was left behind: no temporary, no private copy.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(entries, device == "/dev/full" ? 5u : 6u);
    fs::remove_all(dir);
}

}  // namespace
