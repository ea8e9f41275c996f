// nacrel-render with files that are not what their names say, outputs that
// would overwrite their own input, encoders that fail without saying so by
// their exit code, and inputs that loop. Each case makes its fixture here:
// a FIFO, a folder named like a picture, a truncated plug-in, a numbered
// sequence, a fake ffmpeg, a full disk (root only: a small tmpfs).

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "headless/png_io.h"
#include "render/frame_source.h"
#include "render_tool_run.h"

namespace {

namespace fs = std::filesystem;
using render_test::RunProgram;
using render_test::RunTool;
using render_test::Scratch;
using render_test::ToolRun;

std::string Show(const ToolRun& run) { return "exit " + std::to_string(run.exitCode) + "\nstderr:\n" + run.err; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A small PNG whose grey level says which frame it is.
void WriteFrame(const std::string& path, int level) {
    const std::vector<uint8_t> rgba(16 * 12 * 4, static_cast<uint8_t>(level));
    ASSERT_TRUE(headless::WritePng(path, 16, 12, rgba, headless::RowOrder::kTopDown)) << path;
}

// Every mistake is found before a frame is rendered (a FIFO that were opened
// would hang the test), says what the path is in the words every tool uses,
// and leaves the path as it was and nothing beside it.
TEST(RenderFiles, HostilePathsAreRefusedAtOnceAndLeftAsTheyWere) {
    Scratch dir("hostile");
    ASSERT_EQ(mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.png");
    // A device named like a clip: a link to /dev/full, or as root to a copy
    // of it, so that a mistake costs nothing of the machine's.
    std::string device = "/dev/full";
    if (geteuid() == 0 && mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) device = dir / "full";
    fs::create_symlink(device, dir / "full.mp4");
    const std::string whole = ReadAll(HEADLESS_FAKE_PLUGIN);
    WriteAll(dir / "cut.so", whole.substr(0, whole.size() / 2));
    const std::string out = dir / "out.png";
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"-i", dir / "fifo.mp4", "-o", out}, 3, "cannot read input '" + dir / "fifo.mp4" + "': it is a FIFO"},
        {{"-i", dir / "fifo.png", "-o", out}, 3, "cannot read input '" + dir / "fifo.png" + "': it is a FIFO"},
        {{"-i", dir / "folder.png", "-o", out}, 3, "cannot read input '" + dir / "folder.png" + "': it is a folder"},
        {{"-i", "/dev/zero", "-o", out}, 3, "cannot read input '/dev/zero': it is a device"},
        {{"-o", dir / "folder.png"}, 4, "cannot write '" + dir / "folder.png" + "': it is a folder"},
        {{"-o", dir / "fifo.mp4"}, 4, "cannot write '" + dir / "fifo.mp4" + "': it is a FIFO"},
        {{"-o", dir / "full.mp4"}, 4, "cannot write '" + dir / "full.mp4" + "': it is a device"},
        {{"-o", out, "--plugin", dir / "fifo.png"}, 1, "cannot load plug-in '" + dir / "fifo.png" + "': it is a FIFO"},
        // What a build half way through writing the plug-in leaves: no SIGBUS.
        {{"-o", out, "--plugin", dir / "cut.so"}, 1, "it is not a whole plug-in"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        std::vector<std::string> args = c.args;
        for (const char* a : {"--size", "16x12", "--frames", "1", "-q"}) args.push_back(a);
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, c.code) << Show(run);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << Show(run);
    }
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.mp4"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.png"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_TRUE(fs::is_symlink(dir / "full.mp4"));
    std::vector<std::string> files = dir.Files();
    std::sort(files.begin(), files.end());
    std::vector<std::string> made = {"cut.so", "fifo.mp4", "fifo.png", "folder.png", "full.mp4"};
    if (device != "/dev/full") made.push_back("full");
    std::sort(made.begin(), made.end());
    EXPECT_EQ(files, made);
}

// A sequence is read from the numbers that exist and written from 1: any
// output name among them is refused, whatever the padding, however far in
// the number lies; a sequence beside them, or numbers the input lacks, is
// fine. (Checking only the first few numbers once let frames from 10 on be
// overwritten.)
TEST(RenderFiles, ASequenceIsNeverWrittenOverItsOwnFrames) {
    Scratch dir("sequence");
    fs::create_directory(dir / "seq");
    for (int n = 1; n <= 12; ++n) WriteFrame(dir / ("seq/a" + std::to_string(n) + ".png"), n * 10);
    WriteFrame(dir / "seq/b.png", 7);
    fs::create_hard_link(dir / "seq/a11.png", dir / "seq/link-0003.png");
    const std::string in = dir / "seq/a%d.png";
    const struct {
        std::string output;
        bool refused;
        const char* names;  // the clash the message names
    } cases[] = {
        {dir / "seq/a%d.png", true, "a1.png"},
        {dir / "seq/a%02d.png", true, "seq/a1"},  // 01..09 are new names; 10, 11, 12 are input frames
        {dir / "seq/link-%04d.png", true, "link-0003.png' is the input '"},  // a hard link to frame 11
        {dir / "seq/a12.png", true, "a12.png"},
        {dir / "seq/b%d.png", false, ""},
        {dir / "seq/a%04d.png", false, ""},
        {dir / "seq/a1.mp4", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const ToolRun run =
            RunTool({"-i", in, "-o", c.output, "--frames", "1", "--size", "16x12", "-q", "--plugin", HEADLESS_FAKE_PLUGIN});
        if (c.refused) {
            EXPECT_EQ(run.exitCode, 2) << Show(run);
            EXPECT_NE(run.err.find("(the same file): choose another output name"), std::string::npos) << Show(run);
            EXPECT_NE(run.err.find(c.names), std::string::npos) << Show(run);
        } else {
            EXPECT_EQ(run.exitCode, 0) << Show(run);
        }
    }
    // Every input frame is still what it was.
    for (int n = 1; n <= 12; ++n) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(headless::ReadPng(dir / ("seq/a" + std::to_string(n) + ".png"), &w, &h, &rgba,
                                      headless::RowOrder::kTopDown));
        EXPECT_EQ(rgba[0], n * 10) << "frame " << n;
    }
}

// A clip takes its name only when ffmpeg said nothing at its error level and
// the file reads back with every frame: ffmpeg 5.1 exits 0 after it ran out
// of space. The fake ffmpeg (first on PATH; ffprobe stays the real one)
// plays that: one says so and exits 0, one writes nothing and says nothing.
// As root, a real full disk too. Each time the previous clip stays.
TEST(RenderFiles, AClipIsKeptOnlyWhenTheEncoderSaidNothingAndEveryFrameReadsBack) {
    Scratch dir("verify");
    fs::create_directory(dir / "bin");
    const struct {
        const char* name;
        const char* script;
        const char* message;
    } fakes[] = {
        {"said", "cat >/dev/null; echo 'Error writing trailer: No space left on device' >&2; exit 0",
         "ffmpeg exited with code 0 but said: Error writing trailer: No space left on device"},
        {"silent", "cat >/dev/null; exit 0", "the file written cannot be read back"},
    };
    const char* path = std::getenv("PATH");
    const std::string saved_path = path ? path : "/usr/bin:/bin";
    for (const auto& fake : fakes) {
        SCOPED_TRACE(fake.name);
        WriteAll(dir / "bin/ffmpeg", std::string("#!/bin/sh\n") + fake.script + "\n");
        fs::permissions(dir / "bin/ffmpeg", fs::perms::owner_all);
        WriteAll(dir / "clip.mp4", "the previous clip");
        setenv("PATH", (dir / "bin" + ":" + saved_path).c_str(), 1);
        const ToolRun run = RunTool({"-o", dir / "clip.mp4", "--size", "16x12", "--frames", "2", "-q"});
        setenv("PATH", saved_path.c_str(), 1);
        EXPECT_EQ(run.exitCode, 4) << Show(run);
        EXPECT_NE(run.err.find(fake.message), std::string::npos) << Show(run);
        EXPECT_EQ(ReadAll(dir / "clip.mp4"), "the previous clip");
        EXPECT_EQ(dir.Files().size(), 3u);  // bin, bin/ffmpeg, clip.mp4: no temporary
    }

    if (geteuid() != 0) GTEST_SKIP() << "a full disk needs root (a tmpfs mount)";
    const std::string disk = dir / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=12k") != 0) GTEST_SKIP() << "no tmpfs mount here";
    WriteAll(disk + "/clip.mov", "the previous clip");
    const ToolRun run = RunTool({"-o", disk + "/clip.mov", "--size", "64x36", "--frames", "4", "-q"});
    EXPECT_EQ(run.exitCode, 4) << Show(run);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << Show(run);
    EXPECT_EQ(ReadAll(disk + "/clip.mov"), "the previous clip");
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);
    umount(disk.c_str());
}

// SIGTERM ends a render that waits on a decoder which sends nothing (a fake
// ffmpeg that sleeps; the real one lists its demuxers): the wait on the pipe
// is a read that must return, not resume, and the decoder is ended with the
// run. Exit 130 within seconds, nothing left behind.
TEST(RenderFiles, SigtermEndsAWaitOnAStuckDecoderInOrder) {
    Scratch dir("interrupt");
    fs::create_directory(dir / "bin");
    const std::string clip = dir / "clip.mp4";
    const ToolRun made = RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=32x18:rate=25:duration=0.2", "-c:v", "libx264", clip});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const char* path = std::getenv("PATH");
    const std::string saved_path = path ? path : "/usr/bin:/bin";
    WriteAll(dir / "bin/ffmpeg", "#!/bin/sh\ncase \"$*\" in *-demuxers*) PATH=" + saved_path +
                                     " exec ffmpeg \"$@\";; esac\nexec sleep 60\n");
    fs::permissions(dir / "bin/ffmpeg", fs::perms::owner_all);
    setenv("PATH", (dir / "bin" + ":" + saved_path).c_str(), 1);
    const pid_t pid = fork();
    if (pid == 0) {
        execl(NACREL_RENDER_EXE, NACREL_RENDER_EXE, "-q", "-i", clip.c_str(), "-o", (dir / "out.mp4").c_str(),
              "--size", "32x18", "--plugin", HEADLESS_FAKE_PLUGIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    setenv("PATH", saved_path.c_str(), 1);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // in the read by now
    const auto start = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::vector<std::string> files = dir.Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"bin", "bin/ffmpeg", "clip.mp4"}));
}

// A looped input (nacrel-live's) goes on past its end in every container: a
// transport stream as an MP4 does, each pass from the first frame again.
TEST(RenderFiles, ATransportStreamLoopsLikeAnMp4) {
    Scratch dir("loop");
    for (const char* name : {"clip.mp4", "clip.ts", "clip.m2ts"}) {
        SCOPED_TRACE(name);
        const std::string clip = dir / name;
        // Each frame a grey of its own: frame N is 40 N.
        const ToolRun made = RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "nullsrc=size=32x18:rate=25:duration=0.2,geq=lum=N*40:cb=128:cr=128",
                                         "-c:v", "libx264", "-pix_fmt", "yuv420p", "-f",
                                         std::string(name).find("mp4") != std::string::npos ? "mp4" : "mpegts", clip});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        render::DecodeChoices how;
        how.loop = true;
        std::unique_ptr<render::FrameSource> source;
        const render::Status opened = render::OpenVideoSource(clip, nullptr, 0, &source, how);
        ASSERT_TRUE(opened.ok()) << opened.message;
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 12; ++i) {
            std::vector<uint8_t> rgba;
            render::Status status;
            ASSERT_TRUE(source->Next(0, &rgba, &status)) << "frame " << i << ": " << status.message;
            frames.push_back(rgba);
        }
        // Five frames a pass: frames 0, 5 and 10 are the first frame.
        EXPECT_EQ(frames[5], frames[0]);
        EXPECT_EQ(frames[10], frames[0]);
        EXPECT_NE(frames[1], frames[0]);
    }
}

}  // namespace
