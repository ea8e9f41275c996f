// The input side of nacrel-live: one source (the synthetic performer, a
// video, a still image or a camera) read on a worker thread into a FrameRing,
// fitted to the size the host asks for, so the render loop never waits on a
// decoder. Video loops; alpha is kept; footage without alpha can be keyed by
// ffmpeg on the way in (render/key_filter.h).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "live/frame_ring.h"
#include "render/frame_source.h"
#include "render/status.h"

namespace live {

struct SourceSpec {
    enum Kind { kSynthetic, kSyntheticOpaque, kVideo, kStill, kCamera } kind = kSynthetic;
    std::string path;       // video or still
    int camera = 0;         // /dev/video<camera>
    std::string keyFilter;  // ffmpeg keying filter; empty: none
};

// "synthetic", "synthetic-opaque", "camera" (the first), "camera:N",
// "/dev/videoN", a still image by its extension, anything else a video.
bool ParseSourceSpec(const std::string& text, SourceSpec* out, std::string* error);

class SourceFeed {
public:
    // Opens the source (a missing file or camera fails here, with kExitInput
    // and a message, before anything is shown) and starts the worker, which
    // fits every frame to width×height. `lock_step`: every frame in order,
    // the performer's time advancing 1/30 s a frame (unattended runs).
    static render::Status Start(const SourceSpec& spec, int width, int height, bool lock_step,
                                std::unique_ptr<SourceFeed>* out);
    ~SourceFeed();  // stops the worker (and its ffmpeg) and waits for it
    SourceFeed(const SourceFeed&) = delete;
    SourceFeed& operator=(const SourceFeed&) = delete;

    FrameRing& Ring() { return ring_; }
    // The size frames are fitted to from now on; frames already in the ring
    // keep theirs (the reader skips them).
    void SetSize(int width, int height);
    // "the synthetic performer (keyed)", "clip.mp4 (h264 at 25/1 fps)"
    const std::string& Description() const { return description_; }
    // True, with *status, once the worker has stopped on an error (a video
    // that cannot be decoded, a camera unplugged). Render thread.
    bool Failed(render::Status* status);

private:
    SourceFeed(const SourceSpec& spec, bool lock_step, size_t reserve);
    render::Status Open(int width, int height);
    void Run();
    void Fail(const render::Status& status);

    SourceSpec spec_;
    bool lock_step_;
    FrameRing ring_;
    // Replaced by the worker (a resized performer) and interrupted by the
    // destructor: both under source_mutex_. The worker's own reads need no lock.
    std::mutex source_mutex_;
    std::unique_ptr<render::FrameSource> source_;
    std::string description_;
    double rate_ = 30;
    std::atomic<int> width_{0}, height_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::mutex failure_mutex_;
    render::Status failure_;
    std::thread worker_;
};

}  // namespace live
