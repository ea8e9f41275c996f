#include "live/recorder.h"

namespace live {

using render::Status;

Recorder::~Recorder() { sink_.reset(); }

Status Recorder::Start(const std::string& path, int width, int height, render::Rate rate,
                       const render::Background& background) {
    render::SinkOptions o;
    std::string error;
    if (!render::ClassifyOutput(path, &o.kind, &error)) return render::Fail(render::kExitUsage, error);
    if (o.kind == render::OutputKind::kSinglePng)
        return render::Fail(render::kExitUsage, "a recording is a video or a PNG sequence (NAME%04d.png), not one .png");
    o.path = path;
    o.width = width;
    o.height = height;
    o.rate = rate;
    // Formats with alpha keep the effect's; H.264 has none, so it gets the
    // background the window shows.
    o.flatten = !render::KeepsAlpha(o.kind);
    o.background = background;
    std::unique_ptr<render::FrameSink> sink;
    if (Status s = render::OpenSink(o, &sink); !s.ok()) return s;
    sink_ = std::move(sink);
    picture_.assign(size_t(width) * size_t(height) * 4, 0);
    path_ = path;
    width_ = width;
    height_ = height;
    frames_ = 0;
    return Status::Ok();
}

Status Recorder::WriteFrame() {
    if (!sink_) return Status::Ok();
    if (Status s = sink_->Write(picture_); !s.ok()) {
        sink_.reset();  // the pending file goes with it
        return s;
    }
    ++frames_;
    return Status::Ok();
}

Status Recorder::Stop() {
    if (!sink_) return Status::Ok();
    std::unique_ptr<render::FrameSink> sink = std::move(sink_);
    if (Status s = sink->Finish(); !s.ok()) return s;
    return sink->Commit();
}

}  // namespace live
