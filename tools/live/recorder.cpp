/*
 * Opens a render sink at the host's size and writes the chosen view into it each captured frame.
 * Start must succeed before Capture writes anything; TakeInput keeps the input picture that the
 * input and split views need, and Stop finishes and commits the file. A write failure drops the
 * sink, which Active then reports.
 */
#include "live/recorder.h"

#include <algorithm>

namespace live {

using render::Status;

// The sink is released explicitly, so an unstopped recording is discarded without Finish or
// Commit.
Recorder::~Recorder() { sink_.reset(); }

Status Recorder::Start(const std::string& path, const LiveHost& host, std::vector<uint8_t> input, render::Rate rate,
                       bool wall_clock, const render::Background& background) {
    render::SinkOptions o;
    std::string error;
    if (!render::ClassifyOutput(path, &o.kind, &error)) return render::Fail(render::kExitUsage, error);
    if (o.kind == render::OutputKind::kSinglePng)
        return render::Fail(render::kExitUsage, "a recording is a video or a PNG sequence (NAME%04d.png), not one .png");
    o.path = path;
    o.width = host.Width();
    o.height = host.Height();
    o.rate = rate;
    // Formats with alpha keep the effect's; H.264 has none, so it gets the
    // background the window shows.
    o.flatten = !render::KeepsAlpha(o.kind);
    o.background = background;
    std::unique_ptr<render::FrameSink> sink;
    if (Status s = render::OpenSink(o, &sink); !s.ok()) return s;
    sink_ = std::move(sink);
    width_ = o.width;
    height_ = o.height;
    // RGBA, four bytes per pixel.
    picture_.assign(size_t(width_) * size_t(height_) * 4, 0);
    input_ = std::move(input);
    // The input is padded with zeros or cut to the picture's size, so ComposeView never reads past
    // it.
    input_.resize(picture_.size());
    effect_.assign(picture_.size(), 0);
    path_ = path;
    frames_ = 0;
    wall_clock_ = wall_clock;
    rate_ = rate.Value();
    start_ = std::chrono::steady_clock::now();
    return Status::Ok();
}

void Recorder::TakeInput(const std::vector<uint8_t>& rgba) {
    if (sink_ && rgba.size() == input_.size()) std::copy(rgba.begin(), rgba.end(), input_.begin());
}

Status Recorder::Capture(const LiveHost& host, ViewMode mode, float divider) {
    if (!sink_) return Status::Ok();
    long copies = 1;
    if (wall_clock_) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // At rate 30, one second in with 25 frames written, 30 + 1 - 25 = 6 copies are due, capped
        // at 2. Half a second in with 16 frames, 15 + 1 - 16 = 0, so nothing is written.
        copies = std::min(long(elapsed * rate_) + 1 - frames_, kMostCopiesAFrame);
        if (copies <= 0) return Status::Ok();
    }
    if (mode == ViewMode::kEffect) {
        host.ReadOutputInto(picture_.data());
    } else {
        if (mode == ViewMode::kSplit) host.ReadOutputInto(effect_.data());
        ComposeView(mode, divider, effect_.data(), input_.data(), width_, height_, picture_.data());
    }
    for (long i = 0; i < copies; ++i) {
        if (Status s = sink_->Write(picture_); !s.ok()) {
            // The sink is dropped before the Status is returned, so Active is false from here on.
            sink_.reset();  // the pending file goes with it
            return s;
        }
        ++frames_;
    }
    return Status::Ok();
}

Status Recorder::Stop() {
    if (!sink_) return Status::Ok();
    // The sink is moved out first, so the recorder is inactive even when Finish or Commit fails.
    std::unique_ptr<render::FrameSink> sink = std::move(sink_);
    if (Status s = sink->Finish(); !s.ok()) return s;
    return sink->Commit();
}

}  // namespace live
