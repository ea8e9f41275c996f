// nacrel-live end to end: the real plug-in in a GLFW window under Xvfb with
// Mesa's llvmpipe, driven by --frames, --script and --screenshot. Each run
// goes through `timeout`, so a hang fails the test instead of the suite.
// Sizes are small: llvmpipe takes a good part of a second per frame here.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless/png_io.h"
#include "headless/synthetic_figure.h"
#include "render_tool_run.h"

namespace {

using render_test::RunProgram;
using render_test::Scratch;
using render_test::ToolRun;

constexpr int kW = 256, kH = 144;
// Exit code of `timeout` when the time ran out.
constexpr int kTimedOut = 124;

ToolRun RunLive(std::vector<std::string> args) {
    // The plug-in's shader time follows the host's clock, so runs repeat.
    setenv("FX_DEMO_CLOCK", "1", 1);
    std::vector<std::string> argv = {"timeout", "-k", "10", "600", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                                     NACREL_LIVE_EXE, "--plugin", NACREL_PLUGIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

std::string Show(const ToolRun& run) { return "exit " + std::to_string(run.exitCode) + "\nstderr:\n" + run.err; }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // bottom-up
    bool Read(const std::string& path) {
        return headless::ReadPng(path, &w, &h, &rgba, headless::RowOrder::kBottomUp);
    }
    int Luma(size_t px) const { return (rgba[px * 4] * 3 + rgba[px * 4 + 1] * 6 + rgba[px * 4 + 2]) / 10; }
};

// The keyed performer the run was fed at host frame `frame` (1/30 s each).
std::vector<uint8_t> PerformerAt(int w, int h, long frame) {
    return headless::SyntheticPerformer(w, h, double(frame) / 30.0);
}

// Mean absolute difference of two pictures' colour over the pixels where
// `mask` (premultiplied RGBA) is opaque.
double MeanDifferenceInside(const Picture& a, const Picture& b, const std::vector<uint8_t>& mask) {
    double sum = 0;
    long n = 0;
    for (size_t px = 0; px * 4 < mask.size(); ++px) {
        if (mask[px * 4 + 3] < 250) continue;
        for (int c = 0; c < 3; ++c) sum += std::abs(int(a.rgba[px * 4 + c]) - int(b.rgba[px * 4 + c]));
        n += 3;
    }
    return n ? sum / double(n) : 0;
}

TEST(LiveCli, RendersMetalWhereThePerformerIsAndShowsTheUntouchedInputOnAB) {
    Scratch dir("live_metal");
    WriteText(dir / "ab.txt", "6 screenshot " + (dir / "metal.png") + "\n7 ab on\n7 screenshot " +
                                  (dir / "input.png") + "\n");
    const ToolRun run = RunLive({"--size", "256x144", "--frames", "8", "--check", "--script", dir / "ab.txt"});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << Show(run);
    EXPECT_NE(run.err.find("every GL object released (8 frames)"), std::string::npos) << Show(run);

    Picture metal, input;
    ASSERT_TRUE(metal.Read(dir / "metal.png"));
    ASSERT_TRUE(input.Read(dir / "input.png"));
    ASSERT_EQ(metal.w, kW);
    ASSERT_EQ(metal.h, kH);

    // A/B shows exactly what was fed in (over black: the premultiplied colour).
    const std::vector<uint8_t> fed = PerformerAt(kW, kH, 7);
    int worst = 0;
    for (size_t i = 0; i < fed.size(); i += 4)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(fed[i + c]) - int(input.rgba[i + c])));
    EXPECT_LE(worst, 1) << "the A/B picture is not the input";

    // Metal where the performer is: bright, and not the performer's own colours.
    const std::vector<uint8_t> body = PerformerAt(kW, kH, 6);
    long inside = 0, lit = 0;
    double inside_luma = 0;
    std::vector<bool> column_has_body(kW, false);
    for (size_t px = 0; px < size_t(kW) * kH; ++px) {
        if (body[px * 4 + 3] > 0) column_has_body[px % kW] = true;
        if (body[px * 4 + 3] < 250) continue;
        ++inside;
        inside_luma += metal.Luma(px);
        lit += metal.Luma(px) > 12;
    }
    ASSERT_GT(inside, 500);
    EXPECT_GT(inside_luma / double(inside), 25.0);
    EXPECT_GT(double(lit) / double(inside), 0.6);
    Picture performer;
    performer.w = kW;
    performer.h = kH;
    performer.rgba = body;
    EXPECT_GT(MeanDifferenceInside(metal, performer, body), 12.0) << "the output looks like the input";

    // Black well away from the performer (a gap of 24 columns).
    long far = 0, dark = 0;
    for (int x = 0; x < kW; ++x) {
        bool near = false;
        for (int d = -24; d <= 24 && !near; ++d) near = x + d >= 0 && x + d < kW && column_has_body[x + d];
        if (near) continue;
        for (int y = 0; y < kH; ++y) {
            ++far;
            dark += metal.Luma(size_t(y) * kW + x) <= 6;
        }
    }
    ASSERT_GT(far, 1000);
    EXPECT_GT(double(dark) / double(far), 0.98);
}

TEST(LiveCli, ScriptedParameterChangeChangesThePictureAndItsSnapshotRendersOffline) {
    Scratch dir("live_script");
    WriteText(dir / "plain.txt", "5 screenshot " + (dir / "plain.png") + "\n");
    WriteText(dir / "cobalt.txt", "2 set Palette=Cobalt\n3 set Bands=12\n5 screenshot " + (dir / "cobalt.png") +
                                      "\n5 save " + (dir / "look.json") + "\n6 quit\n");
    // No quit, no --frames: the run ends after the last step's frame.
    const ToolRun plain = RunLive({"--size", "256x144", "--script", dir / "plain.txt"});
    ASSERT_EQ(plain.exitCode, 0) << Show(plain);
    // No --frames: the script's quit ends the run.
    const ToolRun cobalt = RunLive({"--size", "256x144", "--script", dir / "cobalt.txt"});
    ASSERT_EQ(cobalt.exitCode, 0) << Show(cobalt);

    Picture a, b;
    ASSERT_TRUE(a.Read(dir / "plain.png"));
    ASSERT_TRUE(b.Read(dir / "cobalt.png"));
    EXPECT_GT(MeanDifferenceInside(a, b, PerformerAt(kW, kH, 5)), 10.0) << "the palette change did not show";

    const std::string json = ReadText(dir / "look.json");
    EXPECT_NE(json.find("\"plugin\": \"Orvo Nacrel\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"Palette\": \"Cobalt\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"Bands\": 12,"), std::string::npos) << json;

    // The same file loads back into the live host and into nacrel-render.
    const ToolRun reload = RunLive({"--size", "64x36", "--frames", "1", "--params", dir / "look.json"});
    EXPECT_EQ(reload.exitCode, 0) << Show(reload);
    const ToolRun offline = RunProgram({NACREL_RENDER_EXE, "-q", "--plugin", NACREL_PLUGIN, "--params",
                                        dir / "look.json", "--size", "64x36", "--frames", "1", "-o",
                                        dir / "offline.png"});
    EXPECT_EQ(offline.exitCode, 0) << Show(offline);
    WriteText(dir / "broken.json", "{\"parameters\": {\"Palette\": \"Teal\"}}");
    const ToolRun refused = RunProgram({NACREL_RENDER_EXE, "-q", "--plugin", NACREL_PLUGIN, "--params",
                                        dir / "broken.json", "--size", "64x36", "--frames", "1", "-o",
                                        dir / "never.png"});
    EXPECT_EQ(refused.exitCode, 2) << Show(refused);
    EXPECT_NE(refused.err.find("Teal"), std::string::npos) << Show(refused);
}

TEST(LiveCli, ResizeReinstantiatesCleanlyAtTheNewSize) {
    Scratch dir("live_resize");
    WriteText(dir / "resize.txt", "2 resize 160x96\n");
    const ToolRun run = RunLive({"--size", "256x144", "--frames", "5", "--check", "--script", dir / "resize.txt",
                                 "--screenshot", dir / "after.png"});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_NE(run.err.find("re-instantiated at 160x96"), std::string::npos) << Show(run);
    // No broken rule, no object left by the first instance or at the end.
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << Show(run);
    EXPECT_NE(run.err.find("every GL object released"), std::string::npos) << Show(run);
    Picture after;
    ASSERT_TRUE(after.Read(dir / "after.png"));
    EXPECT_EQ(after.w, 160);
    EXPECT_EQ(after.h, 96);
    // The new instance got a performer of the new size, and its parameters.
    const std::vector<uint8_t> body = PerformerAt(160, 96, 4);
    long inside = 0;
    double luma = 0;
    for (size_t px = 0; px * 4 < body.size(); ++px)
        if (body[px * 4 + 3] >= 250) {
            ++inside;
            luma += after.Luma(px);
        }
    ASSERT_GT(inside, 100);
    EXPECT_GT(luma / double(inside), 25.0);
}

TEST(LiveCli, APluginThatBreaksTheContractOrFailsMidRunEndsCleanlyWithExitCode1) {
    const struct {
        const char* script;  // the fault, switched on at frame 2
        const char* message;
    } cases[] = {
        {"2 set Fault_Mode=Leave_Texture\n", "left bound"},
        {"2 set Fault_Mode=Leave_Viewport\n", "viewport is (0, 0, 1, 1)"},
        {"2 set Fault_Mode=Fail_Process\n", "process (code 17) failed"},
    };
    Scratch dir("live_fault");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        WriteText(dir / "fault.txt", c.script);
        const ToolRun run = RunProgram({"timeout", "-k", "10", "600", "xvfb-run", "-a", NACREL_LIVE_EXE, "--plugin",
                                        HEADLESS_FAKE_PLUGIN, "--size", "64x36", "--frames", "4", "--check",
                                        "--script", dir / "fault.txt"});
        EXPECT_EQ(run.exitCode, 1) << Show(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Show(run);
        // The instance is still de-instantiated and its texture released.
        EXPECT_NE(run.err.find("every GL object released"), std::string::npos) << Show(run);
    }
}

TEST(LiveCli, BrokenInputGivesAClearMessageAndExitCodeNeverAHang) {
    Scratch dir("live_broken");
    WriteText(dir / "not a video.mp4", "this is text");
    WriteText(dir / "bad script.txt", "3 dance\n");
    WriteText(dir / "late.txt", "1 still on\n2 quit\n");
    WriteText(dir / "escape.txt", "3 \x1b[2J\n");
    WriteText(dir / "playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + (dir / "not a video.mp4") +
                                        "\n#EXT-X-ENDLIST\n");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"-i", dir / "missing.mp4"}, 3, "cannot read input"},
        {{"-i", dir / "not a video.mp4"}, 3, "cannot read input"},
        {{"-i", dir / "missing.png"}, 3, "cannot read input"},
        {{"-i", "camera:63"}, 3, "no camera at /dev/video63"},
        {{"-i", "synthetic", "--key", "luma"}, 2, "--key works on"},
        {{"--key", "chroma:#00ff00:2"}, 2, "--key takes"},
        {{"--set", "Palette=Teal"}, 2, "Teal"},
        {{"--script", dir / "bad script.txt"}, 2, "unknown command 'dance'"},
        {{"--script", dir / "missing.txt"}, 3, "cannot read script"},
        {{"--params", dir / "not a video.mp4"}, 2, "not a parameter snapshot"},
        {{"--params", dir / "missing.json"}, 2, "cannot read parameter file"},
        {{"--params", "/dev/zero"}, 2, "it is not a regular file"},
        {{"--script", dir / "late.txt"}, 2, "late.txt:2: frame 2 is at or beyond --frames 2"},
        {{"--script", dir / "escape.txt"}, 2, "unknown command '\\x1b[2J'"},
        {{"-i", dir / "playlist.mp4"}, 3, "a list that names other files"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "64x36", "--frames", "2"});
        const ToolRun run = RunLive(args);
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ASSERT_NE(run.exitCode, kTimedOut) << Show(run);
        EXPECT_EQ(run.exitCode, c.code) << Show(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Show(run);
    }
    // Refused before a window is needed.
    const ToolRun plugin = RunProgram({NACREL_LIVE_EXE, "--plugin", dir / "missing.so"});
    EXPECT_EQ(plugin.exitCode, 1) << Show(plugin);
    EXPECT_NE(plugin.err.find("no plug-in at"), std::string::npos) << Show(plugin);
    const ToolRun shot = RunProgram({NACREL_LIVE_EXE, "--screenshot", dir / "x.png"});
    EXPECT_EQ(shot.exitCode, 2) << Show(shot);
    EXPECT_NE(shot.err.find("--screenshot goes with --frames"), std::string::npos) << Show(shot);
}

TEST(LiveCli, KeyedFootageBecomesAPerformer) {
    Scratch dir("live_key");
    // A grey box on a green backdrop, 2 s of it, no alpha.
    const ToolRun made = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "color=c=0x00ff00:size=128x72:rate=25:duration=2", "-vf",
                                     "drawbox=x=48:y=16:w=32:h=48:color=0x808080:t=fill", "-c:v", "libx264",
                                     "-pix_fmt", "yuv444p", "-qp", "0", "-f", "mp4", "file:" + (dir / "green.mp4")});
    ASSERT_EQ(made.exitCode, 0) << Show(made);
    WriteText(dir / "ab.txt", "3 ab on\n");
    const ToolRun run = RunLive({"-i", dir / "green.mp4", "--key", "chroma:#00ff00:0.2:0.02", "--size", "128x72",
                                 "--frames", "4", "--script", dir / "ab.txt", "--screenshot", dir / "keyed.png"});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    Picture keyed;
    ASSERT_TRUE(keyed.Read(dir / "keyed.png"));
    // Over black: the green is gone, the box stays.
    const auto at = [&](int x, int y) { return &keyed.rgba[(size_t(71 - y) * 128 + x) * 4]; };
    for (int c = 0; c < 3; ++c) EXPECT_LE(at(10, 10)[c], 8) << "backdrop channel " << c;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(at(64, 40)[c], 128, 12) << "box channel " << c;

    // nacrel-render keys the same way: its output is transparent where the
    // backdrop was, and the effect covers the box.
    const ToolRun render = RunProgram({NACREL_RENDER_EXE, "-q", "--plugin", NACREL_PLUGIN, "-i", dir / "green.mp4",
                                       "--key", "chroma:#00ff00:0.2:0.02", "--frames", "3", "-o",
                                       dir / "rendered.png"});
    ASSERT_EQ(render.exitCode, 0) << Show(render);
    Picture rendered;
    ASSERT_TRUE(rendered.Read(dir / "rendered.png"));
    ASSERT_EQ(rendered.w, 128);
    EXPECT_EQ(rendered.rgba[(size_t(71 - 10) * 128 + 10) * 4 + 3], 0) << "the backdrop was not keyed out";
    EXPECT_GT(rendered.rgba[(size_t(71 - 40) * 128 + 64) * 4 + 3], 200) << "the box is not there";
}

TEST(LiveCli, PlaysALoopingVideoLiveAndShutsDownInOrder) {
    Scratch dir("live_loop");
    // 0.4 s of video: played for longer, it must loop rather than end.
    const ToolRun made = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=size=96x54:rate=25", "-frames:v", "10", "-c:v", "libvpx-vp9",
                                     "-f", "webm", "file:" + (dir / "short.webm")});
    ASSERT_EQ(made.exitCode, 0) << Show(made);
    const ToolRun run = RunLive({"-i", dir / "short.webm", "--size", "96x54", "--duration", "4", "--check"});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << Show(run);
    EXPECT_NE(run.err.find("every GL object released"), std::string::npos) << Show(run);
    EXPECT_NE(run.err.find(" fps;"), std::string::npos) << Show(run);
}

TEST(LiveCli, HostLinksNeitherGlewNorAGlLibrary) {
    const ToolRun elf = RunProgram({"readelf", "-d", NACREL_LIVE_EXE});
    ASSERT_EQ(elf.exitCode, 0) << Show(elf);
    EXPECT_NE(elf.out.find("libglfw"), std::string::npos) << elf.out;
    for (const char* lib : {"libGLEW", "libGL.so", "libOpenGL", "libGLX"})
        EXPECT_EQ(elf.out.find(lib), std::string::npos) << lib << " in\n" << elf.out;
}

// Every tool reads its command line the same way: the same mistake gets the
// same line and exit code 2, whichever tool is given it. (nacrel-bench hands
// options it does not know to Google Benchmark, which has its own words.)
TEST(ToolCommandLines, EveryToolSaysTheSameForTheSameMistake) {
    const std::vector<std::string> render = {NACREL_RENDER_EXE}, live = {NACREL_LIVE_EXE},
                                   soak = {NACREL_SOAK_EXE}, bench = {NACREL_BENCH_EXE},
                                   host = {FFGL_HOST_EXE, "render", HEADLESS_FAKE_PLUGIN, "--out",
                                           ::testing::TempDir() + "never-written.png"};
    const struct {
        std::vector<std::string> mistake;
        std::vector<std::vector<std::string>> tools;
        const char* message;
    } cases[] = {
        {{"--plugin"}, {render, live, soak, bench}, "--plugin needs a path"},
        {{"--plugin="}, {render, live, soak, bench}, "--plugin needs a path"},
        {{"--bogus"}, {render, live, soak, host}, "unknown option '--bogus'"},
        {{"--frames=0"}, {render, live, soak, host}, "--frames takes a count of at least 1; not '0'"},
        {{"--frames", "0"}, {render, live, soak, host}, "--frames takes a count of at least 1; not '0'"},
        {{"--set", "=1"}, {render, live, host}, "--set takes NAME=VALUE; not '=1'"},
        {{"--bpm=0"}, {render, live, host}, "--bpm takes a tempo above 0, at most 1000; not '0'"},
        {{"--size", "0x0"}, {render, live, host}, "--size takes WxH with each side from "},
    };
    for (const auto& c : cases)
        for (const auto& tool : c.tools) {
            std::vector<std::string> argv = tool;
            argv.insert(argv.end(), c.mistake.begin(), c.mistake.end());
            SCOPED_TRACE(argv[0] + " " + c.mistake[0]);
            const ToolRun run = RunProgram(argv);
            EXPECT_EQ(run.exitCode, 2) << Show(run);
            EXPECT_NE(run.err.find(c.message), std::string::npos) << Show(run);
        }
}

}  // namespace
