// Video outputs, encoded by an ffmpeg child process reading raw RGBA on a pipe.
#include "headless/image_ops.h"
#include "render/frame_sink.h"
#include "render/subprocess.h"

namespace render {
namespace {

VideoFormat FormatOf(OutputKind kind) {
    switch (kind) {
        case OutputKind::kMov: return VideoFormat::kMovProRes4444;
        case OutputKind::kWebm: return VideoFormat::kWebmVp9Alpha;
        default: return VideoFormat::kMp4H264;
    }
}

class VideoSink : public FrameSink {
public:
    explicit VideoSink(SinkOptions options) : options_(std::move(options)) {}

    Status Open() {
        if (Status s = ReserveOutput(file_, options_.path); !s.ok()) return s;
        std::string error;
        const auto command =
            EncodeCommand(FormatOf(options_.kind), options_.width, options_.height, options_.rate, file_.TempPath());
        if (!encoder_.Start(command, ChildPipe::kToStdin, &error)) return Fail(kExitEnvironment, error);
        return Status::Ok();
    }
    Status Write(const std::vector<uint8_t>& rgba) override {
        // The buffer keeps its size from frame to frame: no allocation after the first.
        picture_.assign(rgba.begin(), rgba.end());
        PrepareForFile(options_, picture_);
        headless::FlipRows(picture_, options_.width, options_.height);  // ffmpeg wants the top row first
        if (!encoder_.Write(picture_.data(), picture_.size())) return EncoderFailed();
        ++frames_;
        return Status::Ok();
    }
    Status Finish() override {
        if (frames_ == 0) return Fail(kExitOutput, "no frame rendered for '" + options_.path + "'");
        const int code = encoder_.Wait();
        if (code != 0) return Fail(kExitOutput, "encoding '" + options_.path + "' failed: " + encoder_.Describe(code));
        return Status::Ok();
    }
    Status Commit() override { return CommitOutput(file_); }
    std::string Describe() const override { return options_.path; }

private:
    // The pipe broke: the encoder has stopped, and its exit says why.
    Status EncoderFailed() {
        const int code = encoder_.Wait();
        return Fail(kExitOutput, "encoding '" + options_.path + "' failed: " + encoder_.Describe(code));
    }

    SinkOptions options_;
    headless::PendingFile file_;    // declared before the encoder: the encoder is stopped first
    Subprocess encoder_;
    long frames_ = 0;
    std::vector<uint8_t> picture_;
};

}  // namespace

Status OpenVideoSink(const SinkOptions& options, std::unique_ptr<FrameSink>* out) {
    auto sink = std::make_unique<VideoSink>(options);
    if (Status s = sink->Open(); !s.ok()) return s;
    *out = std::move(sink);
    return Status::Ok();
}

}  // namespace render
