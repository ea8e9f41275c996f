// nacrel-live end to end: the real plug-in in a GLFW window under Xvfb with
// Mesa's llvmpipe, driven by --frames, --script and --screenshot. Each run
// goes through `timeout`, so a hang fails the test instead of the suite.
// Sizes are small: llvmpipe takes a good part of a second per frame here.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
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
    WriteText(dir / "bad motion.json",
              "{\"parameters\": {}, \"modulators\": [{\"parameter\": \"Bands\", \"shape\": \"wobble\"}]}");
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
        {{"--record", dir / "one.png"}, 2, "--record takes a video or a PNG sequence"},
        {{"--record", dir / "take.avi"}, 2, "cannot tell the output format"},
        {{"--fps", "0"}, 2, "--fps takes a rate above 0"},
        {{"--params", dir / "bad motion.json"}, 2, "modulator 1: \"shape\" takes"},
        {{"--params", dir / "missing.json"}, 2, "cannot read parameter file"},
        {{"--params", "/dev/zero"}, 2, "it is a device"},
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

// ------------------------------------------------------------ the bench

// Every "{key}" in `text` replaced by its value.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values)
        for (size_t at; (at = text.find("{" + key + "}")) != std::string::npos;) text.replace(at, key.size() + 2, value);
    return text;
}

bool Same(const Picture& a, const Picture& b) { return a.w == b.w && a.h == b.h && a.rgba == b.rgba; }

// The largest channel difference between columns [x0, x1) of two pictures.
int WorstInColumns(const Picture& a, const Picture& b, int x0, int x1) {
    int worst = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t i = (size_t(y) * a.w + x) * 4 + c;
                worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
            }
    return worst;
}

// Nothing but `names` in the folder: no partial recording left anywhere.
void ExpectOnlyFiles(const std::string& dir, std::vector<std::string> names) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names);
}

// The bench's scripts: reload, modulation, the split view and recording,
// each a script run with the checks of what it left.
TEST(LiveCli, BenchScriptsReloadModulateSplitAndRecord) {
    Scratch dir("live_bench");
    const std::string nacrel_copy = dir / "nacrel.so";
    std::filesystem::copy_file(NACREL_PLUGIN, nacrel_copy);
    {  // a build cut short: the first 100 kB of the plug-in
        std::ifstream in(NACREL_PLUGIN, std::ios::binary);
        std::string head(100000, '\0');
        in.read(head.data(), std::streamsize(head.size()));
        WriteText(dir / "broken.so", head);
    }
    // An encoder that dies after a few frames, as on a full disk.
    std::filesystem::create_directory(dir / "bin");
    WriteText(dir / "bin/ffmpeg", "#!/bin/sh\nhead -c 100000 >/dev/null\nexit 1\n");
    std::filesystem::permissions(dir / "bin/ffmpeg", std::filesystem::perms::owner_all);
    const std::vector<std::pair<std::string, std::string>> names = {
        {"dir", dir.Path()}, {"fake", HEADLESS_FAKE_PLUGIN}, {"nacrel", nacrel_copy}, {"broken", dir / "broken.so"}};

    struct Case {
        const char* name;
        std::string plugin;
        const char* script;
        std::vector<std::string> args;
        std::function<void(const ToolRun&)> check;
        bool dyingEncoder = false;
    };
    const std::vector<uint8_t> performer5 = PerformerAt(kW, kH, 5);
    const std::vector<Case> cases = {
        {"a reload to another plug-in, a broken file and back keeps the values and every GL object is released",
         nacrel_copy,
         "1 set Bands=12\n1 mod Bands sine 1hz 0.3\n2 reload {fake}\n3 reload {broken}\n5 screenshot {dir}/broken.png\n"
         "6 reload {nacrel}\n7 save {dir}/look.json\n",
         {"--frames", "8", "--check"},
         [&](const ToolRun& run) {
             // The run goes on to its end, then says the reload failed (exit 1).
             EXPECT_EQ(run.exitCode, 1) << Show(run);
             EXPECT_NE(run.err.find("error: the reload at frame 3 failed: "), std::string::npos) << Show(run);
             EXPECT_NE(run.err.find("reloaded Headless Fake"), std::string::npos) << Show(run);
             EXPECT_NE(run.err.find("not a whole plug-in"), std::string::npos) << Show(run);
             EXPECT_NE(run.err.find("reloaded Orvo Nacrel"), std::string::npos) << Show(run);
             // Only the broken file's warning: no broken rule, no object left by a plug-in.
             EXPECT_EQ(run.err.find("warning: GL"), std::string::npos) << Show(run);
             EXPECT_NE(run.err.find("every GL object released (8 frames)"), std::string::npos) << Show(run);
             // With no plug-in the input is shown, as it came.
             Picture shot;
             ASSERT_TRUE(shot.Read(dir / "broken.png"));
             int worst = 0;
             for (size_t i = 0; i < performer5.size(); i += 4)
                 for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(performer5[i + c]) - int(shot.rgba[i + c])));
             EXPECT_LE(worst, 1) << "the window did not show the input while no plug-in was loaded";
             // The value and the modulator outlived the round trip.
             const std::string json = ReadText(dir / "look.json");
             EXPECT_NE(json.find("\"Bands\": 12,"), std::string::npos) << json;
             EXPECT_NE(json.find("{\"parameter\": \"Bands\", \"shape\": \"sine\", \"rate\": 1.0, \"unit\": \"hz\", "
                                 "\"depth\": 0.3, \"phase\": 0.0}"),
                       std::string::npos)
                 << json;
         }},
        {"the split shows the input left of the divider and the effect right of it, in screenshots too",
         HEADLESS_FAKE_PLUGIN,
         "1 set Level=0.9\n2 still on\n3 split 0.25\n4 screenshot {dir}/split.png\n5 ab on\n5 screenshot {dir}/input.png\n"
         "6 ab off\n6 screenshot {dir}/effect.png\n",
         {"--frames", "7", "--check"},
         [&](const ToolRun& run) {
             EXPECT_EQ(run.exitCode, 0) << Show(run);
             EXPECT_EQ(run.err.find("warning"), std::string::npos) << Show(run);
             Picture split, input, effect;
             ASSERT_TRUE(split.Read(dir / "split.png"));
             ASSERT_TRUE(input.Read(dir / "input.png"));
             ASSERT_TRUE(effect.Read(dir / "effect.png"));
             EXPECT_EQ(WorstInColumns(split, input, 0, kW / 4), 0);
             EXPECT_EQ(WorstInColumns(split, effect, kW / 4, kW), 0);
             EXPECT_GT(WorstInColumns(input, effect, 0, kW), 100) << "input and effect alike: the test proves nothing";
         }},
        {"an H.264 recording of frames 2 to 5", HEADLESS_FAKE_PLUGIN, "2 record on\n6 record off\n",
         {"--frames", "8", "--record", dir / "rec.mp4"},
         [&](const ToolRun& run) {
             EXPECT_EQ(run.exitCode, 0) << Show(run);
             const render_test::Media m = render_test::ProbeMedia(dir / "rec.mp4");
             EXPECT_EQ(m.codec, "h264");
             EXPECT_EQ(m.width, kW);
             EXPECT_EQ(m.height, kH);
             EXPECT_EQ(m.frames, 4);
         }},
        {"a VP9 recording keeps the effect's alpha", HEADLESS_FAKE_PLUGIN, "1 record on\n",
         {"--frames", "4", "--record", dir / "rec.webm", "--fps", "25"},
         [&](const ToolRun& run) {
             EXPECT_EQ(run.exitCode, 0) << Show(run);
             const render_test::Media m = render_test::ProbeMedia(dir / "rec.webm");
             EXPECT_EQ(m.codec, "vp9");
             EXPECT_EQ(m.frames, 3);  // recorded until the run ended, then kept
             EXPECT_EQ(m.maxAlpha, 255);
         }},
        {"a PNG-sequence recording of the split view", HEADLESS_FAKE_PLUGIN,
         "1 set Level=0.9\n1 split 0.5\n2 record on\n4 record off\n",
         {"--frames", "6", "--record", dir / "seq%04d.png", "--check"},
         [&](const ToolRun& run) {
             EXPECT_EQ(run.exitCode, 0) << Show(run);
             EXPECT_EQ(run.err.find("warning"), std::string::npos) << Show(run);
             Picture first;
             ASSERT_TRUE(first.Read(dir / "seq0001.png"));
             ASSERT_TRUE(Picture().Read(dir / "seq0002.png"));
             EXPECT_FALSE(std::filesystem::exists(dir / "seq0003.png"));
             // Left: the keyed performer's transparent corner; right: the
             // effect's opaque colour.
             EXPECT_EQ(first.rgba[(size_t(kH - 3) * kW + 2) * 4 + 3], 0);
             EXPECT_EQ(first.rgba[(size_t(kH - 3) * kW + kW - 3) * 4 + 3], 255);
         }},
        {"a dying encoder ends the unattended run with exit 4, in order, and leaves no file", HEADLESS_FAKE_PLUGIN, "",
         {"--frames", "12", "--record", dir / "lost.mp4", "--check"},
         [&](const ToolRun& run) {
             EXPECT_EQ(run.exitCode, 4) << Show(run);
             EXPECT_NE(run.err.find("error: recording stopped, nothing kept"), std::string::npos) << Show(run);
             EXPECT_NE(run.err.find("every GL object released"), std::string::npos) << Show(run);
             EXPECT_FALSE(std::filesystem::exists(dir / "lost.mp4"));
         },
         true},
    };
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(dir / "script.txt", Fill(c.script, names));
        std::vector<std::string> argv = {"timeout", "-k", "10", "600", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                                         NACREL_LIVE_EXE, "--plugin", c.plugin, "--size", "256x144", "--script",
                                         dir / "script.txt"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        setenv("FX_DEMO_CLOCK", "1", 1);
        if (c.dyingEncoder) setenv("PATH", (dir / "bin" + ":" + path).c_str(), 1);
        const ToolRun run = RunProgram(argv);
        setenv("PATH", path.c_str(), 1);
        ASSERT_NE(run.exitCode, kTimedOut) << Show(run);
        c.check(run);
    }
    // Whatever failed, no partial recording is left behind.
    ExpectOnlyFiles(dir.Path(), {"nacrel.so", "broken.so", "bin", "script.txt", "broken.png", "look.json", "split.png",
                                 "input.png", "effect.png", "rec.mp4", "rec.webm", "seq0001.png", "seq0002.png"});
}

// A modulated run repeats exactly, and its snapshot (tempo and modulators)
// renders the same frames offline, every time and as the live run did;
// without the modulators the picture differs.
TEST(LiveCli, ModulatedRunsRepeatAndTheirSnapshotRendersOffline) {
    Scratch dir("live_mod");
    // At frame 6 (0.2 s) Bands' square is in its low half at 140 bpm and in
    // its high half at 120: the offline run must take the snapshot's tempo.
    WriteText(dir / "mod.txt", "0 mod Bands square 0.9b 0.5\n0 mod Relief triangle 0.7hz 0.4 0.25\n0 save " +
                                   (dir / "mod.json") + "\n");
    WriteText(dir / "plain.txt", "0 save " + (dir / "plain.json") + "\n");
    for (const char* run_name : {"a", "b"}) {
        const ToolRun run = RunLive({"--size", "128x72", "--frames", "7", "--bpm", "140", "--script", dir / "mod.txt",
                                     "--screenshot", dir / (std::string(run_name) + ".png")});
        ASSERT_EQ(run.exitCode, 0) << Show(run);
    }
    const ToolRun plain = RunLive({"--size", "128x72", "--frames", "7", "--bpm", "140", "--script", dir / "plain.txt",
                                   "--screenshot", dir / "plain.png"});
    ASSERT_EQ(plain.exitCode, 0) << Show(plain);
    Picture a, b, p;
    ASSERT_TRUE(a.Read(dir / "a.png"));
    ASSERT_TRUE(b.Read(dir / "b.png"));
    ASSERT_TRUE(p.Read(dir / "plain.png"));
    EXPECT_TRUE(Same(a, b)) << "a modulated run did not repeat";
    EXPECT_GT(MeanDifferenceInside(a, p, PerformerAt(128, 72, 6)), 3.0) << "the modulators changed nothing";

    const std::string json = ReadText(dir / "mod.json");
    EXPECT_NE(json.find("\"tempo\": {\"bpm\":140.0}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"shape\": \"square\", \"rate\": 0.9, \"unit\": \"beats\""), std::string::npos) << json;
    auto render = [&](const std::string& snapshot, const std::string& out) {
        return RunProgram({NACREL_RENDER_EXE, "-q", "--plugin", NACREL_PLUGIN, "--params", snapshot, "--size", "128x72",
                           "--frames", "7", "--background", "black", "-o", out});
    };
    for (const char* out : {"r1.png", "r2.png"}) {
        const ToolRun run = render(dir / "mod.json", dir / out);
        ASSERT_EQ(run.exitCode, 0) << Show(run);
    }
    const ToolRun still = render(dir / "plain.json", dir / "rp.png");
    ASSERT_EQ(still.exitCode, 0) << Show(still);
    Picture r1, r2, rp;
    ASSERT_TRUE(r1.Read(dir / "r1.png"));
    ASSERT_TRUE(r2.Read(dir / "r2.png"));
    ASSERT_TRUE(rp.Read(dir / "rp.png"));
    EXPECT_TRUE(Same(r1, r2)) << "the snapshot rendered differently twice";
    // Offline, the same frames as live: the same host time, tempo and values.
    EXPECT_LE(WorstInColumns(a, r1, 0, 128), 2) << "nacrel-render's frame 7 is not the live run's";
    EXPECT_GT(MeanDifferenceInside(r1, rp, PerformerAt(128, 72, 6)), 3.0) << "nacrel-render ignored the modulators";
    // A modulator on what is not a range is refused, naming it.
    WriteText(dir / "bad.json", "{\"parameters\": {}, \"modulators\": [{\"parameter\": \"Palette\"}]}");
    const ToolRun bad = render(dir / "bad.json", dir / "never.png");
    EXPECT_EQ(bad.exitCode, 2) << Show(bad);
    EXPECT_NE(bad.err.find("not a range"), std::string::npos) << Show(bad);
}

// --watch in a live run: a rebuild written in two parts (as a linker does)
// reloads the plug-in once, after the file has gone quiet, while a
// recording goes on through the reload.
TEST(LiveCli, WatchReloadsARebuiltPluginOnceItIsWhole) {
    Scratch dir("live_watch");
    const std::string watched = dir / "watched.so";
    std::filesystem::copy_file(HEADLESS_FAKE_PLUGIN, watched);
    const std::string whole = ReadText(HEADLESS_FAKE_PLUGIN);
    std::thread rebuild([&] {
        // The recording starts once the window runs (30 frames): its pending
        // file says the run is under way.
        for (int i = 0; i < 600; ++i) {
            bool started = false;
            for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
                started |= e.path().filename().string().rfind(".clip.mp4.partial", 0) == 0;
            if (started) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ofstream out(watched, std::ios::binary | std::ios::trunc);
        out.write(whole.data(), std::streamsize(whole.size() / 2));
        out.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        out.write(whole.data() + whole.size() / 2, std::streamsize(whole.size() - whole.size() / 2));
    });
    const ToolRun run = RunProgram({"timeout", "-k", "10", "600", "xvfb-run", "-a", NACREL_LIVE_EXE, "--plugin", watched,
                                    "--watch", "--size", "64x36", "--duration", "8", "--record", dir / "clip.mp4"});
    rebuild.join();
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    const size_t first = run.err.find("reloaded Headless Fake from " + watched);
    EXPECT_NE(first, std::string::npos) << Show(run);
    EXPECT_EQ(run.err.find("reloaded", first + 1), std::string::npos) << "reloaded more than once\n" << Show(run);
    EXPECT_EQ(run.err.find("reload failed"), std::string::npos) << Show(run);
    EXPECT_NE(run.err.find("every GL object released"), std::string::npos) << Show(run);
    EXPECT_GT(render_test::ProbeMedia(dir / "clip.mp4").frames, 30);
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

// A path that is not what it should be gets the same words from every tool
// that takes it, at once (each run is bounded: a FIFO that were opened would
// hang it), and a non-zero exit: a FIFO or a cut-short file as the plug-in,
// a folder named like a picture as the input or the output.
TEST(ToolCommandLines, EveryToolSaysTheSameForTheSamePathMistake) {
    Scratch dir("tool_paths");
    const std::string fifo = dir / "fifo.so", folder = dir / "folder.png", cut = dir / "cut.so";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    std::ifstream in(HEADLESS_FAKE_PLUGIN, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary).write(whole.data(), std::streamsize(whole.size() / 2));
    const std::string fake = HEADLESS_FAKE_PLUGIN, out = dir / "never.png";
    const std::vector<std::string> timeout = {"timeout", "-k", "5", "120"};
    const auto live = [&](std::vector<std::string> args) {
        std::vector<std::string> argv = {"timeout", "-k", "5", "120", "xvfb-run", "-a", NACREL_LIVE_EXE, "--size",
                                         "64x36", "--frames", "1"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    };
    const auto tool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), timeout.begin(), timeout.end());
        return args;
    };
    const std::string no_plugin = "cannot load plug-in '";
    const struct {
        std::vector<std::string> argv;
        std::string message;
    } cases[] = {
        {tool({FFGL_HOST_EXE, "list", fifo}), no_plugin + fifo + "': it is a FIFO"},
        {tool({NACREL_RENDER_EXE, "--plugin", fifo, "-o", out}), no_plugin + fifo + "': it is a FIFO"},
        {tool({NACREL_SOAK_EXE, "--plugin", fifo, "--frames", "1"}), no_plugin + fifo + "': it is a FIFO"},
        {tool({NACREL_BENCH_EXE, "--plugin", fifo}), no_plugin + fifo + "': it is a FIFO"},
        {live({"--plugin", fifo}), no_plugin + fifo + "': it is a FIFO"},
        {tool({FFGL_HOST_EXE, "list", cut}), no_plugin + cut + "': it is not a whole plug-in"},
        {tool({NACREL_RENDER_EXE, "--plugin", cut, "-o", out}), no_plugin + cut + "': it is not a whole plug-in"},
        {tool({NACREL_SOAK_EXE, "--plugin", cut, "--frames", "1"}), no_plugin + cut + "': it is not a whole plug-in"},
        {tool({NACREL_BENCH_EXE, "--plugin", cut}), no_plugin + cut + "': it is not a whole plug-in"},
        {live({"--plugin", cut}), no_plugin + cut + "': it is not a whole plug-in"},
        {tool({FFGL_HOST_EXE, "render", fake, "--input", folder, "--out", out}),
         "cannot read input '" + folder + "': it is a folder"},
        {tool({NACREL_RENDER_EXE, "-i", folder, "-o", out}), "cannot read input '" + folder + "': it is a folder"},
        {live({"-i", folder}), "cannot read input '" + folder + "': it is a folder"},
        {tool({FFGL_HOST_EXE, "render", fake, "--out", folder}), "cannot write '" + folder + "': it is a folder"},
        {tool({NACREL_RENDER_EXE, "-o", folder}), "cannot write '" + folder + "': it is a folder"},
        {live({"--plugin", fake, "--screenshot", folder}), "cannot write '" + folder + "': it is a folder"},
        {tool({NACREL_SOAK_EXE, "--plugin", fake, "--frames", "1", "--csv", folder}),
         "cannot write '" + folder + "': it is a folder"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.argv) line += a + " ";
        SCOPED_TRACE(line);
        const ToolRun run = RunProgram(c.argv);
        EXPECT_NE(run.exitCode, 0) << Show(run);
        EXPECT_NE(run.exitCode, kTimedOut) << Show(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Show(run);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Ctrl-C and SIGTERM end every tool in order in the middle of its work:
// nacrel-render feeding its encoder, ffgl-host's frames, the soak's warm-up
// tour (a minute of first compilations on llvmpipe, which once ran to its end
// before the soak stopped) and the bench (which once went through every case
// still to come, making each one's frames and instance, some 20 s). A long
// run each, all started at once; each gets its signal half a second after its
// handlers are in, and must exit 130 with its message, having stopped where it
// was (within 20 s on a loaded machine: the frame in hand may be a first
// compilation; the faults above took 19 and 48 s), and leave its folder as it found it:
// no output, no temporary file (its outputs go there, and TMPDIR, where the
// plug-in's private copy is made).
TEST(ToolCommandLines, CtrlCAndSigtermEndEveryToolInOrder) {
    Scratch dir("interrupts");
    // The soak's tour and the bench's cases are the real plug-in's; the
    // others only need frames that keep coming.
    const std::string plugin = NACREL_PLUGIN, fake = HEADLESS_FAKE_PLUGIN;
    struct Run {
        std::string name;
        std::vector<std::string> argv;
        std::string message;  // on standard error
        std::string unseen;   // never on standard output: work after the signal
        int signal = 0;
        pid_t pid = -1;
        std::chrono::steady_clock::time_point signalled;
        int status = 0;
        bool reaped = false;
        double seconds = 0;
    };
    std::vector<Run> runs;
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::string sig = signal == SIGINT ? "int" : "term", work = dir / sig;
        std::filesystem::create_directory(work);
        const auto add = [&](const std::string& name, std::vector<std::string> argv, const std::string& message,
                             const std::string& unseen = "") {
            runs.push_back({name + " " + sig, std::move(argv), message, unseen, signal});
        };
        add("ffgl-host",
            {FFGL_HOST_EXE, "render", fake, "--size", "32x18", "--frames", "1000000", "--out", work + "/host.png"},
            "ffgl-host: interrupted; nothing written");
        add("nacrel-render",
            {NACREL_RENDER_EXE, "-q", "--plugin", fake, "--size", "32x18", "--frames", "1000000", "-o",
             work + "/clip.mp4"},
            "nacrel-render: error: interrupted; nothing written");
        add("nacrel-soak",
            {NACREL_SOAK_EXE, "--plugin", plugin, "--sizes", "32x18", "--frames", "1000000", "--csv",
             work + "/soak.csv"},
            "nacrel-soak: interrupted after 0 samples", "warm-up tour:");
        add("nacrel-bench", {NACREL_BENCH_EXE, "--plugin", plugin, "--benchmark_filter=^Size/"},
            "nacrel-bench: interrupted", "Size/1280x720");
    }
    std::filesystem::create_directory(dir / "logs");
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string saved_tmpdir = tmpdir ? tmpdir : "";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Run& r = runs[i];
        const std::string log = dir / ("logs/" + std::to_string(i));
        setenv("TMPDIR", (dir / (r.signal == SIGINT ? "int" : "term")).c_str(), 1);
        r.pid = fork();
        if (r.pid == 0) {
            const int out = open((log + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open((log + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& a : r.argv) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        ASSERT_GT(r.pid, 0);
    }
    if (tmpdir) {
        setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    // A handler is in once the process catches both signals (SigCgt in
    // /proc/PID/status, a mask in hex with bit N-1 for signal N).
    const auto handling = [](pid_t pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                return (mask >> (SIGINT - 1) & 1) && (mask >> (SIGTERM - 1) & 1);
            }
        return false;
    };
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::vector<Clock::time_point> ready(runs.size());
    for (std::size_t left = runs.size(); left > 0 && Clock::now() - start < std::chrono::seconds(60);) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            Run& r = runs[i];
            if (r.signalled != Clock::time_point()) continue;
            if (ready[i] == Clock::time_point()) {
                if (handling(r.pid)) ready[i] = Clock::now();
            } else if (Clock::now() - ready[i] > std::chrono::milliseconds(500)) {
                r.signalled = Clock::now();
                kill(r.pid, r.signal);
                --left;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (Run& r : runs)
        if (r.signalled == Clock::time_point()) r.signalled = Clock::now();  // never ready: shown below
    for (std::size_t left = runs.size(); left > 0;) {
        for (Run& r : runs) {
            if (r.reaped) continue;
            const bool late = Clock::now() - r.signalled > std::chrono::seconds(60);
            if (late) kill(r.pid, SIGKILL);
            if (waitpid(r.pid, &r.status, late ? 0 : WNOHANG) != r.pid) continue;
            r.seconds = std::chrono::duration<double>(Clock::now() - r.signalled).count();
            r.reaped = true;
            --left;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        const std::string out = ReadText(dir / ("logs/" + std::to_string(i) + ".out")),
                          err = ReadText(dir / ("logs/" + std::to_string(i) + ".err"));
        SCOPED_TRACE(r.name + ", " + std::to_string(r.seconds) + " s after the signal\nstdout:\n" +
                     out.substr(0, 2000) + "\nstderr:\n" + err.substr(0, 2000));
        if (!WIFEXITED(r.status)) {
            ADD_FAILURE() << "ended by signal " << WTERMSIG(r.status);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(r.status), 130);
        EXPECT_LT(r.seconds, 20);
        EXPECT_NE(err.find(r.message), std::string::npos);
        if (!r.unseen.empty()) {
            EXPECT_EQ(out.find(r.unseen), std::string::npos);
        }
    }
    for (const char* work : {"int", "term"})
        for (const auto& left : std::filesystem::directory_iterator(dir / work))
            ADD_FAILURE() << "left behind: " << left.path();
}

// The live tool's own cases: a script with no steps ends at once, as a
// script ends after its last step; a recording or screenshot is never the
// input, by any name; reloading a device is refused without reading it (it
// once copied /dev/zero until the disk was full).
TEST(LiveCli, EmptyScriptsEndAtOnceAndNoOutputIsTheInput) {
    Scratch dir("live_files");
    WriteText(dir / "empty.txt", "");
    WriteText(dir / "comments.txt", "# nothing to do\n\n   # still nothing\n");
    WriteText(dir / "zero.txt", "1 reload /dev/zero\n");
    const std::string still = dir / "still.png";
    const std::vector<uint8_t> grey(64 * 36 * 4, 128);
    ASSERT_TRUE(headless::WritePng(still, 64, 36, grey, headless::RowOrder::kTopDown));
    std::filesystem::create_hard_link(still, dir / "link.png");
    std::filesystem::create_hard_link(still, dir / "take3.png");  // the third frame of a recording
    const std::string fake = HEADLESS_FAKE_PLUGIN;
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"--script", dir / "empty.txt"}, 0, "every GL object released (0 frames)"},
        {{"--script", dir / "comments.txt"}, 0, "every GL object released (0 frames)"},
        {{"--script", dir / "zero.txt"}, -1, "cannot load plug-in '/dev/zero': it is a device"},
        {{"-i", still, "--frames", "1", "--screenshot", dir / "link.png"}, 2, "(the same file)"},
        {{"-i", still, "--frames", "1", "--record", dir / "take%d.png"}, 2, "take3.png' is the input"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {"timeout", "-k", "5", "120", "xvfb-run", "-a", NACREL_LIVE_EXE, "--plugin",
                                         fake, "--size", "64x36"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const ToolRun run = RunProgram(argv);
        EXPECT_NE(run.exitCode, kTimedOut) << Show(run);
        if (c.code >= 0) {
            EXPECT_EQ(run.exitCode, c.code) << Show(run);
        }
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Show(run);
    }
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(headless::ReadPng(still, &w, &h, &rgba, headless::RowOrder::kTopDown));
    EXPECT_EQ(rgba, grey);
}

}  // namespace
