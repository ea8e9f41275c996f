// Running nacrel-render, ffmpeg and ffprobe from the render tests, the way a
// user's script would, but without a shell: arguments travel as a vector, so
// the file-name tests really test the tool and not the test's quoting.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/subprocess.h"

namespace render_test {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

inline ToolRun RunProgram(const std::vector<std::string>& argv) {
    ToolRun run;
    render::Subprocess child;
    std::string error;
    if (!child.Start(argv, render::ChildPipe::kFromStdout, &error)) {
        run.err = error;
        return run;
    }
    run.out = child.ReadRest();
    run.exitCode = child.Wait();
    run.err = child.ErrorOutput();
    return run;
}

inline ToolRun RunTool(std::vector<std::string> args) {
    args.insert(args.begin(), NACREL_RENDER_EXE);
    return RunProgram(args);
}

// A fresh, empty folder for one test, removed with everything in it.
class Scratch {
public:
    explicit Scratch(const std::string& name)
        // The pid keeps runs of the same test by two people on one machine apart.
        : path_(std::filesystem::path(::testing::TempDir()) /
                ("nacrel_render_" + name + "_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Scratch() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }
    const std::filesystem::path& path() const { return path_; }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(path_))
            names.push_back(e.path().lexically_relative(path_).string());
        return names;
    }

private:
    std::filesystem::path path_;
};

struct Media {
    std::string codec;
    int width = 0, height = 0;
    long frames = -1;
    int minAlpha = 256, maxAlpha = -1;  // over every pixel of every frame
};

// Decodes the whole file (with libvpx for VP9, whose alpha ffmpeg's own
// decoder drops) and looks at every alpha value.
inline Media ProbeMedia(const std::string& path) {
    Media m;
    const ToolRun probe = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                  "stream=codec_name,width,height,nb_read_frames", "-of", "default=noprint_wrappers=1",
                                  "file:" + path});
    if (probe.exitCode != 0) return m;
    auto field = [&](const std::string& key) {
        const size_t at = probe.out.find(key + "=");
        if (at == std::string::npos) return std::string();
        const size_t from = at + key.size() + 1;
        return probe.out.substr(from, probe.out.find('\n', from) - from);
    };
    m.codec = field("codec_name");
    m.width = std::atoi(field("width").c_str());
    m.height = std::atoi(field("height").c_str());
    m.frames = std::atol(field("nb_read_frames").c_str());
    std::vector<std::string> decode = {"ffmpeg", "-nostdin", "-v", "error"};
    if (m.codec == "vp9") decode.insert(decode.end(), {"-c:v", "libvpx-vp9"});
    decode.insert(decode.end(), {"-i", "file:" + path, "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    const ToolRun pixels = RunProgram(decode);
    for (size_t i = 3; i < pixels.out.size(); i += 4) {
        const int a = static_cast<unsigned char>(pixels.out[i]);
        m.minAlpha = std::min(m.minAlpha, a);
        m.maxAlpha = std::max(m.maxAlpha, a);
    }
    return m;
}

// A short clip with an alpha channel, made by ffmpeg from its test source:
// opaque on the left half, transparent on the right.
inline bool MakeAlphaClip(const std::string& path, int frames) {
    const ToolRun run = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=96x64:rate=24", "-vf",
                                "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,48),255,0)'",
                                "-frames:v", std::to_string(frames), "-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p",
                                "-f", "webm", "file:" + path});
    return run.exitCode == 0;
}

}  // namespace render_test
