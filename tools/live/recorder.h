// Recording what the window shows (the effect, the input or the split; never
// the panel) through nacrel-render's sinks: H.264 over the window's
// background, ProRes 4444 or VP9 with alpha, or a PNG sequence. The file
// appears under its name only when the recording stops cleanly; a sink that
// fails (a full disk, ffmpeg gone) ends the recording and removes what was
// written, and the window goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/background.h"
#include "render/ffmpeg_commands.h"
#include "render/frame_sink.h"
#include "render/status.h"

namespace live {

class Recorder {
public:
    ~Recorder();  // an unfinished recording leaves nothing behind

    // Checks the name's format and size and starts the encoder.
    render::Status Start(const std::string& path, int width, int height, render::Rate rate,
                         const render::Background& background);
    bool Active() const { return sink_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    long Frames() const { return frames_; }
    const std::string& Path() const { return path_; }

    // Where the caller composes the next frame: width × height premultiplied
    // RGBA, bottom-up; kept from frame to frame.
    uint8_t* Picture() { return picture_.data(); }
    // Writes the picture. On failure the recording has ended (and its file
    // is gone); the Status says why.
    render::Status WriteFrame();
    // Finishes the file and gives it its name.
    render::Status Stop();

private:
    std::unique_ptr<render::FrameSink> sink_;
    std::vector<uint8_t> picture_;
    std::string path_;
    int width_ = 0, height_ = 0;
    long frames_ = 0;
};

}  // namespace live
