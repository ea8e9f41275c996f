// nacrel-render end to end with the real plug-in: inputs through Nacrel to
// every output format, read back with ffprobe/ffmpeg/libpng; the contact
// sheet; the errors a user can make; file names a shell would trip over.
// Sizes are tiny: the look costs about 0.3 s a frame on llvmpipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless/png_io.h"
#include "lying_png.h"
#include "render/contact_sheet.h"
#include "render_tool_run.h"

namespace {

using render_test::Media;
using render_test::ProbeMedia;
using render_test::ToolRun;
using render_test::RunTool;
using render_test::Scratch;

std::string Show(const ToolRun& run) { return "exit " + std::to_string(run.exitCode) + "\nstderr:\n" + run.err; }

TEST(RenderCli, ListParamsShowsEveryParameterWithKindRangeAndItems) {
    const ToolRun run = RunTool({"--list-params"});  // the plug-in found next to the build folder
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    for (const char* want : {"Orvo Nacrel", "Preset", "option", "2 \"Mercury\"", "\"Black Nacrel\"", "Bands",
                             "range", "1 to 30", "default 2.5", "Rim_3D", "\"Rim 3D\"", "Render_Scale"})
        EXPECT_NE(run.out.find(want), std::string::npos) << "missing " << want << " in:\n" << run.out;
}

TEST(RenderCli, InputsReachEveryOutputFormatWithFramesSizeAndAlpha) {
    Scratch dir("formats");
    const std::string clip = dir / "clip with alpha.webm";
    ASSERT_TRUE(render_test::MakeAlphaClip(clip, 3));
    const struct {
        const char* input;  // "" for the performer
        const char* output;
        bool alpha;
    } cases[] = {
        {"", "performer.mp4", false},
        {"", "performer-%04d.png", true},
        {"", "performer.webm", true},
        {"clip", "clip.mp4", false},
        {"clip", "clip-%04d.png", true},
        {"clip", "clip.mov", true},
        {"clip", "clip.webm", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        const bool performer = std::string(c.input).empty();
        std::vector<std::string> args = {"-q", "-o", dir / c.output, "--frames", "3"};
        if (performer)
            args.insert(args.end(), {"--size", "64x36"});
        else
            args.insert(args.end(), {"-i", clip});
        const ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << Show(run);
        const int w = performer ? 64 : 96, h = performer ? 36 : 64;

        if (std::string(c.output).find('%') != std::string::npos) {
            const std::string stem = std::string(c.output).substr(0, std::string(c.output).find('%'));
            int min_alpha = 255, frames = 0;
            for (int n = 1; n <= 4; ++n) {
                char name[64];
                std::snprintf(name, sizeof name, "%s%04d.png", stem.c_str(), n);
                int pw = 0, ph = 0;
                std::vector<uint8_t> rgba;
                if (!headless::ReadPng(dir / name, &pw, &ph, &rgba, headless::RowOrder::kTopDown)) continue;
                ++frames;
                EXPECT_EQ(pw, w);
                EXPECT_EQ(ph, h);
                for (size_t i = 3; i < rgba.size(); i += 4) min_alpha = std::min<int>(min_alpha, rgba[i]);
            }
            EXPECT_EQ(frames, 3);
            EXPECT_LT(min_alpha, 255) << "alpha all opaque";
        } else {
            const Media m = ProbeMedia(dir / c.output);
            EXPECT_EQ(m.frames, 3);
            EXPECT_EQ(m.width, w);
            EXPECT_EQ(m.height, h);
            EXPECT_GT(m.maxAlpha, 0) << "nothing decoded";
            if (c.alpha)
                EXPECT_LT(m.minAlpha, 128) << "alpha lost";
            else
                EXPECT_EQ(m.minAlpha, 255);
        }
    }
    // Nothing half-written stays behind.
    for (const std::string& f : dir.Files()) EXPECT_EQ(f.find(".partial"), std::string::npos) << f;
}

TEST(RenderCli, ContactSheetHasFiveByFiveLabelledTilesOfEachPresetAndPalette) {
    Scratch dir("sheet");
    const ToolRun run = RunTool({"-q", "--sheet", "-o", dir / "sheet.png", "--size", "64x36", "--frames", "1"});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(headless::ReadPng(dir / "sheet.png", &w, &h, &rgba, headless::RowOrder::kTopDown, &error)) << error;
    const render::SheetLayout layout = render::LayoutSheet(64, 36, /*cols=*/6, /*rows=*/5);
    ASSERT_EQ(w, layout.Width());
    ASSERT_EQ(h, layout.Height());

    // Per tile: the picture's mean colour and the two caption lines' ink.
    auto mean = [&](int x0, int y0) {
        double sum[3] = {0, 0, 0};
        for (int y = y0; y < y0 + layout.tileHeight; ++y)
            for (int x = x0; x < x0 + layout.tileWidth; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += rgba[(size_t(y) * w + x) * 4 + c];
        return std::vector<double>{sum[0], sum[1], sum[2]};
    };
    auto ink = [&](int x0, int y0, int line) {
        std::vector<uint8_t> mask;
        const int top = y0 + layout.tileHeight + line * 8 * layout.textScale;
        for (int y = top; y < top + 8 * layout.textScale; ++y)
            for (int x = x0; x < x0 + layout.tileWidth; ++x) mask.push_back(rgba[(size_t(y) * w + x) * 4] > 200);
        return mask;
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE("tile row " + std::to_string(r) + " col " + std::to_string(c));
            const int x = layout.TileX(c), y = layout.TileY(r);
            const auto colour = mean(x, y);
            EXPECT_GT(colour[0] + colour[1] + colour[2], 0) << "empty tile";
            const auto preset = ink(x, y, 0), palette = ink(x, y, 1);
            EXPECT_GT(std::count(preset.begin(), preset.end(), 1), 20) << "no first caption line";
            EXPECT_GT(std::count(palette.begin(), palette.end(), 1), 20) << "no second caption line";
            // Rows name presets, columns palettes: each caption line changes
            // along its own axis only, and palettes change the colour.
            if (c > 0) {
                EXPECT_EQ(preset, ink(layout.TileX(c - 1), y, 0));
                EXPECT_NE(palette, ink(layout.TileX(c - 1), y, 1));
                EXPECT_NE(colour, mean(layout.TileX(c - 1), y));
            }
            if (r > 0) {
                EXPECT_NE(preset, ink(x, layout.TileY(r - 1), 0));
                EXPECT_EQ(palette, ink(x, layout.TileY(r - 1), 1));
            }
        }
}

TEST(RenderCli, MistakesExitNonZeroWithOneLineAndLeaveNoFile) {
    Scratch dir("errors");
    const std::string not_a_video = dir / "notes.mov";
    {
        FILE* f = std::fopen(not_a_video.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a video\n", f);
        std::fclose(f);
    }
    const std::string out = dir / "out.mp4";
    const std::string fake = HEADLESS_FAKE_PLUGIN;
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"-o", out, "--set", "Speed=2"}, 2, "no parameter named 'Speed' (parameters: Preset, Palette"},
        {{"-o", out, "--set", "Palette=Purple"}, 2, "Palette has no item 'Purple' (items: 0 \"Silver\""},
        {{"-o", out, "--set", "Palette=6"}, 2, "has no item '6'"},
        {{"-o", out, "--set", "Bands=99"}, 2, "Bands=99 is outside its range 1 to 30"},
        {{"-o", out, "--size", "64x"}, 2, "--size takes WxH"},
        {{"-o", out, "--size", "4x4"}, 2, "--size takes WxH"},
        {{"-o", out, "--size", "65x36"}, 2, "even width and height"},
        {{"-o", dir / "out.avi"}, 2, "cannot tell the output format"},
        {{"-o", out, "--frames", "0"}, 2, "--frames"},
        {{"-o", out, "--bogus"}, 2, "unknown option '--bogus'"},
        {{"-o", out, "-i", dir / "missing.mov"}, 3, "cannot read input"},
        {{"-o", out, "-i", not_a_video}, 3, "cannot read input"},
        {{"-o", out, "-i", dir / "frames/%04d.png"}, 3, "cannot read input"},
        {{"-o", dir / "no such folder/out.mp4", "--size", "64x36"}, 4, "does not exist"},
        {{"-o", out, "--plugin", dir / "missing.so"}, 1, "no plug-in at"},
        {{"-o", out, "--plugin", not_a_video}, 1, "cannot load plug-in"},
        // A plug-in that leaves a texture bound after its first frame.
        {{"-o", out, "--plugin", fake, "--size", "64x36", "--set", "Fault_Mode=Leave_Texture"},
         1,
         "broke the GL context-state contract in process (code 17) at frame 0: texture"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::vector<std::string> args = c.args;
        args.push_back("-q");  // the notes on what is being rendered go; the error stays
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, c.code) << Show(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Show(run);
        EXPECT_EQ(run.err.rfind("nacrel-render: ", 0), 0u) << Show(run);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Show(run);
        auto files = dir.Files();
        EXPECT_EQ(files, std::vector<std::string>{"notes.mov"}) << "left behind: " << files.back();
    }
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Files that lie about what they are, names that cannot be one output, and
// requests too large to honour: each is one line, the documented code, and
// nothing left behind (no output, no temporary).
TEST(RenderCli, HostileInputsAreRefusedWithOneLineAndLeaveNothing) {
    Scratch dir("hostile");
    const std::string clip = dir / "clip.webm";
    ASSERT_TRUE(render_test::MakeAlphaClip(clip, 2));
    // A "video" that is a playlist or a concatenation list naming the clip:
    // ffmpeg would read the clip (or any local file) through it.
    WriteFile(dir / "playlist.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + clip + "\n#EXT-X-ENDLIST\n");
    WriteFile(dir / "list.mov", "ffconcat version 1.0\nfile '" + clip + "'\n");
    WriteFile(dir / "huge.png", test_files::LyingPng(32767));
    // A sequence whose second frame lies about its size.
    std::filesystem::create_directories(dir / "seq");
    ASSERT_EQ(RunTool({"-q", "-o", dir / "seq/f%04d.png", "--size", "64x36", "--frames", "1"}).exitCode, 0);
    WriteFile(dir / "seq/f0002.png", test_files::LyingPng(32767));
    std::filesystem::create_hard_link(clip, dir / "link.webm");
    const std::vector<std::string> before = dir.Files();

    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"-i", dir / "playlist.mp4", "-o", dir / "out.mp4"}, 3, "it is a 'hls' file, a list that names other files"},
        {{"-i", dir / "list.mov", "-o", dir / "out.mp4"}, 3, "it is a 'concat' file"},
        {{"-i", dir / "huge.png", "-o", dir / "out.png"}, 3, "is 32767x32767, larger than 16384 pixels a side"},
        {{"-i", dir / "seq/f%04d.png", "-o", dir / "out-%04d.png"}, 3, "is 32767x32767, larger than 16384"},
        {{"-i", clip, "-o", clip}, 2, "is the input"},
        {{"-i", clip, "-o", dir / "link.webm"}, 2, "is the input"},
        {{"-i", dir / "seq/f%04d.png", "-o", dir / "seq/f%04d.png"}, 2, "is the input"},
        {{"-i", "", "-o", dir / "out.mp4"}, 2, "--input needs a source"},
        {{"--size", "64x36", "-o", dir / "d%d%d.png"}, 2, "holds more than one %d"},
        {{"-i", dir / "d%d%d.png", "-o", dir / "out.png"}, 2, "holds more than one %d"},
        {{"--size", "64x36", "-o", dir / "out.mp4", "--duration", "1e300"}, 2, "is more than 10000000 frames"},
        // Control characters in what a message repeats are shown, not sent to the terminal.
        {{"-o", dir / "out.mp4", "--set", "\x1b]0;title\x07=1"}, 2, "no parameter named '\\x1b]0;title\\x07'"},
        {{"--sheet", "--size", "2048x2048", "--rows", "Bands=1:30:64", "--cols", "Smooth=0:1:64", "-o",
          dir / "sheet.png"},
         2,
         "larger than 16384 pixels a side"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::vector<std::string> args = c.args;
        args.push_back("-q");
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, c.code) << Show(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Show(run);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << Show(run);
        EXPECT_EQ(dir.Files(), before);
    }
}

TEST(RenderCli, RotatedFootageIsReadUprightAndLongNamesAreWritten) {
    Scratch dir("rotated");
    // A 96x64 clip stored with a quarter-turn display rotation, as a phone
    // stores upright footage: it is shown (and read) 64x96.
    // (ffmpeg writes the rotation when it copies the stream, not when it encodes.)
    const std::string upright = dir / "upright.mp4", rotated = dir / "rotated.mp4";
    ASSERT_EQ(render_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                       "testsrc2=size=96x64:rate=24", "-frames:v", "2", "-c:v", "libx264",
                                       "-pix_fmt", "yuv420p", "file:" + upright})
                  .exitCode,
              0);
    ASSERT_EQ(render_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", "file:" + upright, "-c",
                                       "copy", "-metadata:s:v:0", "rotate=90", "file:" + rotated})
                  .exitCode,
              0);
    // The longest name a folder takes (255 bytes) less a little: the
    // temporary name beside it must fit too.
    const std::string long_name = dir / (std::string(246, 'n') + ".mp4");
    const ToolRun run = RunTool({"-q", "-i", rotated, "-o", long_name});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    const Media m = ProbeMedia(long_name);
    EXPECT_EQ(m.width, 64);
    EXPECT_EQ(m.height, 96);
    EXPECT_EQ(m.frames, 2);
}

TEST(RenderCli, FileNamesWithShellCharactersAreOnlyFileNames) {
    Scratch dir("names");
    const std::string folder = dir / "it's a \"folder\"; touch PWNED";
    std::filesystem::create_directories(folder);
    // Relative names, run from inside the folder, so that nothing stands in
    // front of them: quotes, `;`, `&`, `$(...)`, backticks, a `%d`, a
    // leading `-`, and a "concat:" that ffmpeg reads as a protocol unless it
    // is told the name is a plain file.
    struct Cwd {
        std::filesystem::path saved = std::filesystem::current_path();
        ~Cwd() { std::filesystem::current_path(saved); }
    } cwd;
    std::filesystem::current_path(folder);
    const std::string input = "concat:-i clip $(touch PWNED) `touch PWNED` %d.webm";
    const std::string output = "-out; touch PWNED & %d.mp4";
    ASSERT_TRUE(render_test::MakeAlphaClip(input, 2));
    const ToolRun run = RunTool({"-q", "-i", input, "-o", output});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    const Media m = ProbeMedia(output);
    EXPECT_EQ(m.frames, 2);
    EXPECT_EQ(m.width, 96);
    // Had any part of a name reached a shell, `touch PWNED` would have run.
    for (const std::string& f : dir.Files()) EXPECT_NE(std::filesystem::path(f).filename(), "PWNED") << f;
}

TEST(RenderCli, ProgressIsPlainLinesOffATerminalAndNothingWhenQuiet) {
    Scratch dir("progress");
    const ToolRun loud = RunTool({"-o", dir / "a.png", "--size", "64x36", "--frames", "2"});
    ASSERT_EQ(loud.exitCode, 0) << Show(loud);
    EXPECT_NE(loud.err.find("frame 2/2"), std::string::npos) << loud.err;
    EXPECT_EQ(loud.err.find('\r'), std::string::npos) << "a redrawn bar in a log";
    EXPECT_NE(loud.err.find("wrote " + dir / "a.png"), std::string::npos) << loud.err;

    const ToolRun quiet = RunTool({"-q", "-o", dir / "b.png", "--size", "64x36", "--frames", "2"});
    ASSERT_EQ(quiet.exitCode, 0) << Show(quiet);
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir / "b.png"));
}

// The shaders' time is the clip's: nacrel-render switches the plug-in to the
// host's time itself (FX_DEMO_CLOCK is cleared here, so the tool must set it).
// Pins: the same render twice is the same file, byte for byte; the last frame
// at 1.3 s of the clip is the same picture whether it took 4 frames at 10 fps
// or 7 at 20 fps (the machine's speed plays no part), and the frame 0.2 s
// later is not (the picture does move with the clip's time). Flow at its top
// speed makes 0.2 s of the clip a large change; Inertia and Edge Smooth off
// keep the per-frame history, which the frame rate does change, out of it.
TEST(RenderCli, ShadersFollowTheClipTimeSoRendersRepeat) {
    unsetenv("FX_DEMO_CLOCK");
    Scratch dir("clip_time");
    auto render = [&](const std::string& name, const char* fps, const char* frames) {
        const ToolRun run = RunTool({"-q", "-o", dir / name, "--size", "64x36", "--start", "1", "--fps", fps,
                                     "--frames", frames, "--set", "Flow=3", "--set", "Inertia=0", "--set",
                                     "Edge_Smooth=0"});
        EXPECT_EQ(run.exitCode, 0) << Show(run);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string error;
        EXPECT_TRUE(headless::ReadPng(dir / name, &w, &h, &rgba, headless::RowOrder::kTopDown, &error)) << error;
        return rgba;
    };
    auto bytes = [&](const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Pixels whose colour differs by more than 12 levels in some channel.
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && a.size() == b.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 12) { ++n; break; }
        return n;
    };
    const std::vector<uint8_t> at10 = render("at10.png", "10", "4");
    render("again.png", "10", "4");
    EXPECT_TRUE(bytes("at10.png") == bytes("again.png")) << "two renders of the same clip differ";
    const std::vector<uint8_t> at20 = render("at20.png", "20", "7");
    const std::vector<uint8_t> later = render("later.png", "10", "6");
    ASSERT_EQ(at10.size(), size_t(64 * 36 * 4));
    ASSERT_EQ(at20.size(), at10.size());
    ASSERT_EQ(later.size(), at10.size());
    EXPECT_LE(differing(at10, at20), 64 * 36 / 100) << "1.3 s at 10 fps and at 20 fps are different pictures";
    EXPECT_GE(differing(at10, later), 64 * 36 / 20) << "1.3 s and 1.5 s of the clip look alike";
}

}  // namespace
