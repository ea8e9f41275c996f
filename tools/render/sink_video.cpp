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
        return Verify();
    }
    Status Commit() override { return CommitOutput(file_); }
    std::string Describe() const override { return options_.path; }

private:
    // ffmpeg 5.1 can exit 0 after a write failed (a full disk leaves a file
    // without its index, or nothing): the clip is believed only when ffmpeg
    // said nothing at its error level and the file reads back with every frame.
    Status Verify() {
        const std::string failed = "encoding '" + options_.path + "' failed: ";
        if (std::string said = encoder_.ErrorTail(); !said.empty()) {
            // Of the file asked for, not of its temporary name.
            for (size_t at; (at = said.find(file_.TempPath())) != std::string::npos;)
                said.replace(at, file_.TempPath().size(), options_.path);
            return Fail(kExitOutput, failed + "ffmpeg exited with code 0 but said: " + said);
        }
        long packets = 0;
        if (Status s = CountVideoPackets(file_.TempPath(), {}, &packets); !s.ok())
            return Fail(kExitOutput, failed + "the file written cannot be read back (" +
                                         s.message.substr(s.message.find("': ") + 3) + ")");
        if (packets != frames_)
            return Fail(kExitOutput, failed + "the file written holds " + std::to_string(packets) + " of " +
                                         std::to_string(frames_) + " frames");
        return Status::Ok();
    }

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
