// Where the rendered frames go, chosen by the output name:
//   NAME.mp4            H.264, composited over the background (no alpha in H.264)
//   NAME.mov            ProRes 4444 with alpha
//   NAME.webm           VP9 with alpha
//   NAME%04d.png        a PNG sequence with alpha, numbered from 1
//   NAME.png            one PNG with alpha: the last frame rendered
// Alpha-keeping outputs hold straight (not premultiplied) alpha, as their
// formats define; given a background they are flattened over it instead.
//
// Nothing appears under the output name until Commit: see
// headless/pending_file.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "headless/pending_file.h"
#include "render/background.h"
#include "render/ffmpeg_commands.h"
#include "render/status.h"

namespace render {

enum class OutputKind { kSinglePng, kPngSequence, kMp4, kMov, kWebm };

// By extension (case ignored); a .png name with a %d is a sequence. False with
// a message listing the supported kinds otherwise.
bool ClassifyOutput(const std::string& path, OutputKind* kind, std::string* error);
bool KeepsAlpha(OutputKind kind);
const char* OutputKindName(OutputKind kind);  // "H.264 MP4", "PNG sequence", ...

struct SinkOptions {
    std::string path;
    OutputKind kind = OutputKind::kMp4;
    int width = 0, height = 0;
    Rate rate;
    bool flatten = true;  // composite over `background` (always for .mp4)
    Background background;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;  // a sink never committed leaves nothing behind
    // One frame of the output size: premultiplied RGBA, bottom-up rows.
    virtual Status Write(const std::vector<uint8_t>& rgba) = 0;
    // Completes the file(s) under their temporary names (the encoder has
    // finished and said it succeeded).
    virtual Status Finish() = 0;
    // Moves the finished file(s) to their final names.
    virtual Status Commit() = 0;
    // "out/demo.mp4", "out/frames/0001.png .. 0048.png"
    virtual std::string Describe() const = 0;
};

// Checks the size against the format, reserves the output (so an unwritable
// folder fails before any rendering) and starts the encoder.
Status OpenSink(const SinkOptions& options, std::unique_ptr<FrameSink>* out);

// headless::PendingFile's steps as a render Status (kExitOutput).
inline Status ReserveOutput(headless::PendingFile& file, const std::string& path) {
    std::string error;
    return file.Reserve(path, &error) ? Status::Ok() : Fail(kExitOutput, error);
}
inline Status CommitOutput(headless::PendingFile& file) {
    std::string error;
    return file.Commit(&error) ? Status::Ok() : Fail(kExitOutput, error);
}

// The conversion every sink applies before writing: flattened over the
// background, or with alpha made straight.
void PrepareForFile(const SinkOptions& options, std::vector<uint8_t>& rgba);

}  // namespace render
