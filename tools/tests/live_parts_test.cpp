// nacrel-live's parts that need no window: the frame ring between the input
// thread and the render loop, scripts, parameter snapshots (shared with
// nacrel-render), keying specs, pass-time lines and the ffmpeg commands the
// sources run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "live/frame_ring.h"
#include "live/pass_times.h"
#include "live/run_script.h"
#include "live/source_feed.h"
#include "render/ffmpeg_commands.h"
#include "render/key_filter.h"
#include "render/param_snapshot.h"

namespace {

using live::Frame;
using live::FrameRing;

void Write(FrameRing& ring, uint8_t value, bool lock_step = false) {
    Frame* f = ring.BeginWrite(lock_step, 1000);
    ASSERT_NE(f, nullptr);
    f->rgba.assign(4, value);
    f->width = f->height = 1;
    ring.EndWrite(f);
}

TEST(LiveFrameRing, LiveReaderTakesTheNewestAndAFastWriterOverwritesUnreadFrames) {
    FrameRing ring(3, 4);
    // Fills one frame with a single 1x1 RGBA pixel whose four bytes all hold the value, then
    // publishes it with EndWrite. The fatal ASSERT returns only from this helper, so the calling
    // test goes on and reports its own failures.
    for (uint8_t v = 1; v <= 5; ++v) Write(ring, v);  // more than the slots: never blocks
    // A last-seen sequence of -1 makes every stored frame count as new. With lock step off and a
    // timeout of 0, the reader takes the newest frame and does not wait.
    const Frame* f = ring.Acquire(-1, false, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rgba[0], 5);
    // Sequences count from 0, so the fifth write (value 5) carries sequence 4, and the three slots
    // were reused without blocking the writer.
    EXPECT_EQ(f->sequence, 4);
    // Held by the reader, the slot is never overwritten while the writer runs on.
    const uint8_t* pixels = f->rgba.data();
    // Seven more writes (values 6 to 12, sequences 5 to 11) cycle through the two slots the reader
    // does not hold, so the held buffer and its pointer stay untouched.
    for (uint8_t v = 6; v <= 12; ++v) Write(ring, v);
    EXPECT_EQ(pixels[0], 5);
    ring.Release(f);
    // Asking for anything newer than sequence 4 returns the newest frame, sequence 11 with value
    // 12, and skips the frames between.
    f = ring.Acquire(4, false, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rgba[0], 12);
    ring.Release(f);
    // Nothing newer: the reader keeps its frame instead of waiting.
    EXPECT_EQ(ring.Acquire(f->sequence, false, 0), nullptr);
}

// In lock-step mode the writer waits for room rather than overwriting, and the reader asks for the
// frame after the one it last saw. Every sequence from 0 to 199 must therefore arrive, in order.
TEST(LiveFrameRing, LockStepDeliversEveryFrameInOrderAcrossThreads) {
    FrameRing ring(3, 4);
    constexpr int kFrames = 200;
    std::thread writer([&] {
        // The cast to uint8_t would wrap at 256, but with 200 frames each pixel value still equals
        // its index.
        for (int i = 0; i < kFrames; ++i) Write(ring, static_cast<uint8_t>(i), true);
    });
    long seen = -1;
    for (int i = 0; i < kFrames; ++i) {
        // The 5000 ms timeout turns a lost frame or a deadlock into a test failure rather than a
        // hang.
        const Frame* f = ring.Acquire(seen, true, 5000);
        ASSERT_NE(f, nullptr) << "frame " << i;
        EXPECT_EQ(f->sequence, i);
        EXPECT_EQ(f->rgba[0], static_cast<uint8_t>(i));
        seen = f->sequence;
        ring.Release(f);
    }
    writer.join();
}

TEST(LiveFrameRing, WaitsEndOnTimeoutOrClose) {
    FrameRing ring(3, 4);
    EXPECT_EQ(ring.Acquire(-1, true, 20), nullptr);  // nothing came
    // Three lock-step writes with no reads fill all three slots, so the next lock-step BeginWrite
    // has nowhere to go.
    for (uint8_t v = 0; v < 3; ++v) Write(ring, v, true);
    EXPECT_EQ(ring.BeginWrite(true, 20), nullptr);  // lock-step: no room, no overwrite
    std::atomic<bool> woke{false};
    // This writer would wait up to 60 s for a free slot. Close has to wake it early, so join
    // returns soon after Close instead of after the timeout.
    std::thread writer([&] {
        EXPECT_EQ(ring.BeginWrite(true, 60000), nullptr);
        woke = true;
    });
    // The pause gives the writer time to enter its wait, so Close most likely wakes a blocked
    // waiter rather than one that has not started yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ring.Close();
    writer.join();
    EXPECT_TRUE(woke);
    // Once closed, the ring hands out nothing, even though three unread frames are still stored.
    EXPECT_EQ(ring.Acquire(-1, false, 0), nullptr);
}

// Each line is a frame number, a command and its arguments. Blank lines and comment lines give no
// step, so this text yields nine steps.
TEST(LiveScript, ParsesEveryCommandInFrameOrderAndNamesTheBadLine) {
    std::vector<live::ScriptStep> steps;
    const std::string text =
        "# warm up\n"
        "20 resize 320x180\n"
        "10 set Palette=Gold   # a comment\n"
        "10 screenshot out/a b.png\n"
        "\n"
        "30 still on\n"
        "30 ab off\n"
        "31 background checker\n"
        "32 params look.json\n"
        "33 save saved.json\n"
        "40 quit\n";
    ASSERT_TRUE(live::ParseScript(text, "s", &steps).ok());
    ASSERT_EQ(steps.size(), 9u);
    // Steps are ordered by frame. Both frame-10 steps come before the frame-20 resize, and set
    // stays ahead of screenshot as in the file.
    EXPECT_EQ(steps[0].kind, live::ScriptStep::kSet);  // frame 10, file order kept
    EXPECT_EQ(steps[0].text, "Palette=Gold");
    EXPECT_EQ(steps[1].kind, live::ScriptStep::kScreenshot);
    // A screenshot name is the rest of the line, inner space included.
    EXPECT_EQ(steps[1].text, "out/a b.png");
    EXPECT_EQ(steps[2].kind, live::ScriptStep::kResize);
    EXPECT_EQ(steps[2].width, 320);
    EXPECT_EQ(steps[2].height, 180);
    // Index 3 is "still on" and index 4 is "ab off", both at frame 30, and the kind-specific on
    // field carries their argument.
    EXPECT_TRUE(steps[3].on);
    EXPECT_FALSE(steps[4].on);
    EXPECT_EQ(steps[5].background.kind, render::Background::kChecker);
    EXPECT_EQ(steps.back().kind, live::ScriptStep::kQuit);

    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"x set A=1", "s:1: a line starts with a frame number"},
        {"\n5 jump 3", "s:2: unknown command 'jump'"},
        {"5 set Palette", "set takes NAME=VALUE"},
        {"5 resize 4x4", "resize takes WxH"},
        {"5 still maybe", "still takes on or off"},
        {"5 screenshot", "a file name"},
        {"5 background mauve", "background takes black"},
        {"5 quit now", "quit takes nothing"},
        {"5 background # red", "background takes black"},  // a lone '#' is a comment
    };
    // The same vector is reused across cases, and its contents after a refused parse are not
    // checked.
    for (const auto& c : bad) {
        const render::Status s = live::ParseScript(c.text, "s", &steps);
        EXPECT_EQ(s.code, render::kExitUsage) << c.text;
        EXPECT_NE(s.message.find(c.message), std::string::npos) << s.message;
    }
}

// Where a '#' begins a comment and where it belongs to the step: one line each.
TEST(LiveScript, HashBeginsACommentOnlyAtTheLineStartOrAsAWordOfItsOwn) {
    // A '#' at the start of a line, even after spaces, or a '#' standing alone as a word starts a
    // comment. A '#' inside a word, or leading a longer word as in "#203040" or "#2.png", belongs
    // to the step. A trailing carriage return is dropped.
    const struct {
        const char* line;
        live::ScriptStep::Kind kind;  // of the one step; kQuit with text "-" for no step
        const char* text;
    } cases[] = {
        {"# 5 quit", live::ScriptStep::kQuit, "-"},
        {"   #5 quit", live::ScriptStep::kQuit, "-"},
        {"5 background #203040", live::ScriptStep::kBackground, "#203040"},
        {"5 background #203040 # dark blue", live::ScriptStep::kBackground, "#203040"},
        {"5 background #203040\t#", live::ScriptStep::kBackground, "#203040"},
        {"5 screenshot shots/#1.png", live::ScriptStep::kScreenshot, "shots/#1.png"},
        {"5 screenshot take #2.png", live::ScriptStep::kScreenshot, "take #2.png"},
        {"5 screenshot a.png # the first", live::ScriptStep::kScreenshot, "a.png"},
        {"5 set Palette=Gold#", live::ScriptStep::kSet, "Palette=Gold#"},
        {"5 quit #", live::ScriptStep::kQuit, ""},
        {"5 quit\r", live::ScriptStep::kQuit, ""},
    };
    for (const auto& c : cases) {
        std::vector<live::ScriptStep> steps;
        const render::Status s = live::ParseScript(c.line, "s", &steps);
        ASSERT_TRUE(s.ok()) << c.line << ": " << s.message;
        if (std::string(c.text) == "-") {
            EXPECT_TRUE(steps.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(steps.size(), 1u) << c.line;
        EXPECT_EQ(steps[0].kind, c.kind) << c.line;
        EXPECT_EQ(steps[0].text, c.text) << c.line;
    }
}

TEST(LiveScript, StepsAtOrBeyondTheLastFrameAreRefusedAndQuitIsFound) {
    std::vector<live::ScriptStep> steps;
    ASSERT_TRUE(live::ParseScript("0 still on\n4 screenshot a.png\n", "s", &steps).ok());
    EXPECT_TRUE(live::CheckScriptFrames(steps, 5, "s").ok());
    // A limit of 0 stands for no --frames at all, so no frame is too late.
    EXPECT_TRUE(live::CheckScriptFrames(steps, 0, "s").ok()) << "no --frames: any frame";
    // With --frames 4 the last allowed frame is 3. The step at frame 4 is refused, and the message
    // cites its script line, 2.
    const render::Status late = live::CheckScriptFrames(steps, 4, "s");
    EXPECT_EQ(late.code, render::kExitUsage);
    EXPECT_NE(late.message.find("s:2: frame 4 is at or beyond --frames 4"), std::string::npos) << late.message;
    EXPECT_FALSE(live::EndsWithQuit(steps));
    ASSERT_TRUE(live::ParseScript("9 quit\n1 still off\n", "s", &steps).ok());
    EXPECT_TRUE(live::EndsWithQuit(steps));
}

// Four parameters, one of each type: an option with three items, a standard value ranged 1 to 30,
// a boolean whose display name differs from its name, and an event.
std::vector<headless::ParamInfo> SomeParams() {
    std::vector<headless::ParamInfo> params(4);
    params[0].index = 0;
    params[0].name = "Preset";
    params[0].type = ffgl::kParamOption;
    // The quotes in the second item name check that they are escaped in the JSON.
    params[0].items = {{"Liquid", 0.0f}, {"Black \"Nacrel\"", 0.5f}, {"Foil", 1.0f}};
    params[1].index = 1;
    params[1].name = "Bands";
    params[1].type = ffgl::kParamStandard;
    params[1].hasRange = true;
    params[1].min = 1;
    params[1].max = 30;
    params[2].index = 2;
    params[2].name = "Rim_3D";
    params[2].displayName = "Rim 3D";
    params[2].type = ffgl::kParamBoolean;
    params[3].index = 3;
    params[3].name = "Reset";
    params[3].type = ffgl::kParamEvent;
    return params;
}

TEST(ParamSnapshot, RoundTripsEveryValueThroughTheSettingRules) {
    const auto params = SomeParams();
    // 0.5 selects the quoted item, 12.345678 lies inside 1 to 30, and 1.0 is a true boolean. The
    // event's value is never written.
    const std::vector<float> values = {0.5f, 12.345678f, 1.0f, 1.0f};
    const std::string json = render::SnapshotJson("Orvo Nacrel", params, values);
    EXPECT_NE(json.find("\"Preset\": \"Black \\\"Nacrel\\\"\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"Rim_3D\": true"), std::string::npos) << json;
    EXPECT_EQ(json.find("Reset"), std::string::npos) << "events are not state: " << json;

    std::vector<std::string> settings;
    std::string error;
    ASSERT_TRUE(render::ParseSnapshot(json, &settings, &error)) << error;
    // There are three settings because the event is dropped. Their order follows the parameter
    // list, which is why index i is expected.
    ASSERT_EQ(settings.size(), 3u);
    for (size_t i = 0; i < settings.size(); ++i) {
        headless::ParamSetting s;
        ASSERT_TRUE(headless::ResolveSetting(params, settings[i], headless::OutOfRange::kRefuse, &s, &error))
            << settings[i] << ": " << error;
        EXPECT_EQ(s.index, i);
        // An exact float comparison, so the snapshot must write enough digits for 12.345678f to
        // read back as the same float.
        EXPECT_EQ(s.value, values[i]) << settings[i];  // every bit of the float
    }
}

TEST(ParamSnapshot, ReadsOtherMembersAndRefusesWhatIsNotASnapshot) {
    std::vector<std::string> settings;
    std::string error;
    ASSERT_TRUE(render::ParseSnapshot(
        "{\"note\": {\"x\": [1, 2, {\"y\": null}]}, \"parameters\": {\"Bands\": 3e1, \"Rim 3D\": false}, \"v\": 2}",
        &settings, &error))
        << error;
    // Members other than "parameters" are skipped however deeply they nest. Numbers keep their
    // written text, as in "3e1", false becomes "off", and a display name such as "Rim 3D" is
    // accepted as a key.
    EXPECT_EQ(settings, (std::vector<std::string>{"Bands=3e1", "Rim 3D=off"}));

    // JSON's own rules, strictly, and a snapshot's shape.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"", "line 1, column 1"},
        {"[1]", "a snapshot is a JSON object"},
        {"{\"plugin\": \"x\"}", "no \"parameters\" object"},
        {"{\"parameters\": 5}", "\"parameters\" is not an object"},
        {"{\"parameters\": {\"Bands\": [1]}}", "not a string, number, true or false"},
        {"{\"parameters\": {\"Bands\": null}}", "not a string, number, true or false"},
        {"{\"parameters\": {\"Bands\": 1,}}", "line 1, column 28"},
        {"{\"parameters\": {}}\n\n}", "line 3, column 1"},
        {"{\"parameters\": {\"Ba", "parse error"},
        {"{\"parameters\": {\"Bands\": 1, \"Bands\": 2}}", "\"Bands\" appears twice in one object"},
        {"{\"parameters\": {}, \"parameters\": {}}", "\"parameters\" appears twice"},
        {"{\"parameters\": {\"Bands\": \"0x10\"}}", "is the text \"0x10\": a number is written without quotes"},
        {"{\"parameters\": {\"Bands\": 0x10}}", "parse error"},
        {"{\"parameters\": {\"Bands\": NaN}}", "parse error"},
        {"{\"parameters\": {\"Bands\": 1e999}}", "number overflow"},
        {"{\"parameters\": {\"B\\u-001\": 1}}", "parse error"},
        {"{\"parameters\": {\"B\\ud800\": 1}}", "surrogate"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(render::ParseSnapshot(c.text, &settings, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

// Only a regular file of at most 1 MiB is read: a FIFO would block, /dev/zero
// would never end.
TEST(ParamSnapshot, ReadsOnlyASmallRegularFile) {
    // The folder is unique to this process, under the test framework's temporary directory.
    const std::string dir = ::testing::TempDir() + "snapshot_files_" + std::to_string(getpid());
    ASSERT_EQ(system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
    {
        std::FILE* big = std::fopen((dir + "/big.json").c_str(), "wb");
        ASSERT_NE(big, nullptr);
        // 2 << 20 is 2 MiB of spaces, so the file is valid JSON but over the 1 MiB limit.
        const std::string padding(2 << 20, ' ');
        std::fputs(("{\"parameters\": {}}" + padding).c_str(), big);
        std::fclose(big);
    }
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {dir + "/fifo.json", "it is a FIFO (named pipe)"},
        {"/dev/zero", "it is a device"},
        {dir, "it is a folder"},
        {dir + "/big.json", "it is larger than 1 MiB"},
        {dir + "/missing.json", "No such file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> settings;
        std::string error;
        EXPECT_FALSE(render::ReadSnapshotFile(c.path, &settings, &error)) << c.path;
        // Every refusal names the path and gives its reason after a colon.
        EXPECT_NE(error.find("cannot read parameter file '" + c.path + "': " + c.message), std::string::npos) << error;
    }
    // Cleanup only; its result is not checked.
    system(("rm -rf '" + dir + "'").c_str());
}

TEST(ParamSnapshot, ValuesThatAreNotNumbersAreLeftOut) {
    const auto params = SomeParams();
    const std::string json =
        render::SnapshotJson("Orvo\x1b]0;x\x07 Nacrel", params, {0.0f, std::nanf(""), 0.0f, 0.0f});
    EXPECT_EQ(json.find("Bands"), std::string::npos) << json;
    EXPECT_EQ(json.find("nan"), std::string::npos) << json;
    // The NaN value leaves out the whole Bands entry, and the control characters in the name must
    // come out escaped, not raw.
    EXPECT_EQ(json.find('\x1b'), std::string::npos) << "a control character written as is: " << json;
    std::vector<std::string> settings;
    std::string error;
    ASSERT_TRUE(render::ParseSnapshot(json, &settings, &error)) << error;
    // 0.0 maps back to the first option item, Liquid, and the 0.0 boolean to off. The event stays
    // out.
    EXPECT_EQ(settings, (std::vector<std::string>{"Preset=Liquid", "Rim_3D=off"}));
}

// Chroma defaults to colour 0x00FF00, similarity 0.15 and blend 0.05, and luma defaults to
// threshold 0, tolerance 0.1 and softness 0.05. Values are written with five decimals and the
// colour in upper-case hex, so any text beyond the numbers, such as ",drawtext", a fifth field or
// an unknown kind, is refused.
TEST(KeyFilter, SpecsBecomeFiltersOfNumbersOnly) {
    const struct {
        const char* spec;
        const char* filter;  // null: refused
    } cases[] = {
        {"chroma", "chromakey=color=0x00FF00:similarity=0.15000:blend=0.05000"},
        {"chroma:#0047bb:0.2", "chromakey=color=0x0047BB:similarity=0.20000:blend=0.05000"},
        {"chroma:blue", nullptr},  // colours by #rrggbb or black/white/grey only
        {"chroma:#00ff00:0:0.1", nullptr},  // a similarity of 0 keys nothing
        {"luma", "lumakey=threshold=0.00000:tolerance=0.10000:softness=0.05000"},
        {"luma:1:0.25:0", "lumakey=threshold=1.00000:tolerance=0.25000:softness=0.00000"},
        {"luma:1.5", nullptr},
        {"luma:0,drawtext=text=x", nullptr},
        {"chroma:#00ff00:0.1:0.1:9", nullptr},
        {"green", nullptr},
    };
    for (const auto& c : cases) {
        render::KeySpec key;
        std::string error;
        const bool ok = render::ParseKey(c.spec, &key, &error);
        if (c.filter == nullptr) {
            EXPECT_FALSE(ok) << c.spec;
            EXPECT_NE(error.find("--key takes"), std::string::npos) << error;
        } else {
            ASSERT_TRUE(ok) << c.spec << ": " << error;
            EXPECT_EQ(render::KeyFilter(key), c.filter);
        }
    }
}

TEST(KeyFilter, DecodeCommandsCarryKeyLoopAndCamera) {
    // Joins the arguments with a space after each one, so a token can be found as " token ".
    auto joined = [](const std::vector<std::string>& argv) {
        std::string s;
        for (const auto& a : argv) s += a + " ";
        return s;
    };
    render::VideoInfo info;
    info.how.keyFilter = "lumakey=threshold=0.00000:tolerance=0.10000:softness=0.05000";
    info.how.loop = true;
    render::Rate rate{25, 1};
    // A path beginning with '-' is passed as "file:-x.mp4", so ffmpeg cannot read it as an option.
    // Loop adds "-stream_loop -1", and the 25/1 rate is appended to the key filter as an fps
    // filter.
    std::string cmd = joined(render::DecodeCommand("-x.mp4", info, &rate, 0));
    EXPECT_NE(cmd.find("-stream_loop -1 -protocol_whitelist file,pipe -format_whitelist "), std::string::npos) << cmd;
    EXPECT_NE(cmd.find(" -i file:-x.mp4 "), std::string::npos) << cmd;
    // No demuxer that opens what a file names: playlists, lists, manifests,
    // filter graphs, image sequences.
    const std::string formats = "," + cmd.substr(cmd.find("-format_whitelist ") + 18, cmd.find(" -i ") - cmd.find("-format_whitelist ") - 18) + ",";
    EXPECT_NE(formats.find(",matroska,"), std::string::npos) << formats;
    EXPECT_NE(formats.find(",mov,"), std::string::npos) << formats;
    for (const char* refused : {"hls", "concat", "dash", "imf", "lavfi", "image2", "sdp", "rtsp"})
        EXPECT_EQ(formats.find(std::string(",") + refused + ","), std::string::npos) << refused;
    EXPECT_NE(cmd.find("-vf lumakey=threshold=0.00000:tolerance=0.10000:softness=0.05000,fps=25/1 "),
              std::string::npos)
        << cmd;
    render::VideoInfo camera;
    camera.how.camera = true;
    // For a camera the input goes through v4l2. With no key and no rate, no -vf filter is added.
    cmd = joined(render::DecodeCommand("/dev/video2", camera, nullptr, 0));
    EXPECT_NE(cmd.find("-f v4l2 -i /dev/video2 "), std::string::npos) << cmd;
    EXPECT_EQ(cmd.find("-vf"), std::string::npos) << cmd;
}

// A bare "camera" means index 0, "/dev/videoN" means camera N, and the extension is matched
// without regard to case.
TEST(LiveSources, SpecsNameTheRightKindOfSource) {
    const struct {
        const char* text;
        live::SourceSpec::Kind kind;
        int camera;
    } cases[] = {
        {"synthetic", live::SourceSpec::kSynthetic, 0},
        {"synthetic-opaque", live::SourceSpec::kSyntheticOpaque, 0},
        {"camera", live::SourceSpec::kCamera, 0},
        {"camera:3", live::SourceSpec::kCamera, 3},
        {"/dev/video12", live::SourceSpec::kCamera, 12},
        {"still.JPG", live::SourceSpec::kStill, 0},
        {"clip.mov", live::SourceSpec::kVideo, 0},
    };
    for (const auto& c : cases) {
        live::SourceSpec spec;
        std::string error;
        ASSERT_TRUE(live::ParseSourceSpec(c.text, &spec, &error)) << c.text << ": " << error;
        EXPECT_EQ(spec.kind, c.kind) << c.text;
        EXPECT_EQ(spec.camera, c.camera) << c.text;
    }
    // Refused: an empty or non-numeric index, index 64, and a negative or non-numeric device
    // number.
    for (const char* bad : {"camera:", "camera:x", "camera:64", "/dev/video-1", "/dev/videoX"}) {
        live::SourceSpec spec;
        std::string error;
        EXPECT_FALSE(live::ParseSourceSpec(bad, &spec, &error)) << bad;
    }
}

// The window resizes just before the feed is stopped: the worker makes the
// performer again at the new size (and draws its first frame, which takes a
// while at 1280x720) as the destructor interrupts the source. Under
// ThreadSanitizer (scripts/test-tsan.sh) an unguarded source shows as a race.
TEST(LiveSources, StopsWhileTheWorkerFollowsAResize) {
    // Six rounds with different widths and delays vary the timing, so the reset lands at different
    // points in the worker's drawing.
    for (int round = 0; round < 6; ++round) {
        live::SourceSpec spec;
        std::unique_ptr<live::SourceFeed> feed;
        // A default spec, started at 16x16 with the third argument false.
        ASSERT_TRUE(live::SourceFeed::Start(spec, 16, 16, false, &feed).ok());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        feed->SetSize(1280 - round, 720);
        // Past the worker's next pass through its loop (1/30 s apart), into the drawing.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 5 * round));
        // Destroying the feed stops the source while the worker may still be rebuilding at the new
        // size.
        feed.reset();
    }
}

TEST(LivePassTimes, ReadsThePassTimersLine) {
    live::PassTimes t;
    // The line is "passes ms:" followed by name and milliseconds pairs, and each pair fills the
    // next slot of names and ms.
    ASSERT_TRUE(live::ParsePassLine("passes ms: stab 0.120 fields 3.400 look 12.000 debris 0.000\n", &t));
    ASSERT_EQ(t.count, 4);
    EXPECT_STREQ(t.names[1], "fields");
    EXPECT_DOUBLE_EQ(t.ms[1], 3.4);
    EXPECT_STREQ(t.names[3], "debris");
    // Another prefix is refused, and so is a pass whose time is not a number.
    EXPECT_FALSE(live::ParsePassLine("perf: 12 fps", &t));
    EXPECT_FALSE(live::ParsePassLine("passes ms: stab x", &t));
}

}  // namespace
