// Recording what the window shows (the effect, the input or the split; never
// the panel) through nacrel-render's sinks: H.264 over the window's
// background, ProRes 4444 or VP9 with alpha, or a PNG sequence. The file
// appears under its name only when the recording stops cleanly; a sink that
// fails (a full disk, ffmpeg gone) ends the recording and removes what was
// written, and the window goes on.
//
// Unattended, every window frame is one frame of the file. Live, the file's
// clock is the wall clock: a frame is written as often as the file's rate has
// come due since the start (none when the window ran ahead, up to
// kMostCopiesAFrame when it fell behind), so a take plays at the speed it was
// played even when the frame rate changes under the encoder's load.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "live/live_host.h"
#include "live/split_view.h"
#include "render/background.h"
#include "render/ffmpeg_commands.h"
#include "render/frame_sink.h"
#include "render/status.h"

namespace live {

class Recorder {
public:
    static constexpr long kMostCopiesAFrame = 2;

    ~Recorder();  // an unfinished recording leaves nothing behind

    // Checks the name's format and size and starts the encoder, at the
    // host's size; `input` is the input picture now (the host's size).
    render::Status Start(const std::string& path, const LiveHost& host, std::vector<uint8_t> input,
                         render::Rate rate, bool wall_clock, const render::Background& background);
    bool Active() const { return sink_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    long Frames() const { return frames_; }
    const std::string& Path() const { return path_; }

    // A new input frame (the recording's size): kept for the input and split
    // views, whose input the host cannot read back cheaply.
    void TakeInput(const std::vector<uint8_t>& rgba);
    // The view, as the window shows it, into the file (the frame path:
    // nothing allocated). On failure the recording has ended, its file is
    // gone, and the Status says why.
    render::Status Capture(const LiveHost& host, ViewMode mode, float divider);
    // Finishes the file and gives it its name.
    render::Status Stop();

private:
    std::unique_ptr<render::FrameSink> sink_;
    std::vector<uint8_t> picture_, input_, effect_;
    std::string path_;
    int width_ = 0, height_ = 0;
    long frames_ = 0;
    bool wall_clock_ = false;
    double rate_ = 30;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace live
