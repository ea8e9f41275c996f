// Where the input frames come from: the synthetic performer, a still image,
// a numbered PNG sequence or a video file (through ffmpeg).
//
// Every source hands out premultiplied RGBA8 with bottom-up rows at its own
// size, which is what FFGL expects in an input texture; files store straight
// alpha, so they are premultiplied here, on the way in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/ffmpeg_commands.h"
#include "render/status.h"

namespace render {

class FrameSource {
public:
    virtual ~FrameSource() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Frames it holds; -1 when it never runs out (the performer, a still) or
    // the file does not say.
    virtual long Length() const = 0;
    bool Endless() const { return endless_; }
    // The frame rate of a video (false for everything else).
    virtual bool NativeRate(Rate*) const { return false; }
    // "the synthetic performer", "clip.webm (vp9 with alpha, 48 frames at 24/1)"
    virtual std::string Describe() const = 0;

    // The next frame, for host time `seconds` (only the performer uses it).
    // False at the end of the input with *status ok, or on an error.
    virtual bool Next(double seconds, std::vector<uint8_t>* rgba, Status* status) = 0;
    // From another thread: makes a Next() that is waiting on a decoder return
    // (false) soon. Sources that never wait ignore it.
    virtual void Interrupt() {}

protected:
    int width_ = 0, height_ = 0;
    bool endless_ = false;
};

std::unique_ptr<FrameSource> MakeSyntheticSource(int width, int height, bool opaque_backdrop);
// PNG through libpng; other still formats (JPEG, BMP, TIFF, ...) through ffmpeg.
// With a `key_filter` (key_filter.h) every format goes through ffmpeg.
Status OpenStillSource(const std::string& path, std::unique_ptr<FrameSource>* out,
                       const std::string& key_filter = "");
// `pattern` holds one %d; numbering starts at the first of 0..4 that exists
// (as with ffmpeg) and runs until a number is missing.
Status OpenSequenceSource(const std::string& pattern, std::unique_ptr<FrameSource>* out);
// The files a sequence is read from: numbers first .. first + count - 1.
// False when none of 0..4 exists to start it.
class SequencePattern;
bool FindSequence(const SequencePattern& pattern, long* first, long* count);
// Any video ffmpeg reads. `resample` (may be null) changes the frame rate;
// max_frames > 0 decodes no more than that. `how` says how to read it (one
// still picture, looping, a camera, keyed; see DecodeChoices).
Status OpenVideoSource(const std::string& path, const Rate* resample, long max_frames,
                       std::unique_ptr<FrameSource>* out, const DecodeChoices& how = {});
// A video4linux2 camera, /dev/video<index>: kExitInput with a plain message
// when there is no such device or it cannot be opened.
Status OpenCameraSource(int index, const std::string& key_filter, std::unique_ptr<FrameSource>* out);

// What `--input TEXT` names, decided without opening anything: "synthetic"
// and "synthetic-opaque" are the performer (keyed, or on a studio backdrop),
// a name with a %d that is not itself an existing file is a sequence, an
// image extension a still, anything else a video.
enum class InputKind { kSynthetic, kSyntheticOpaque, kSequence, kStill, kVideo };
InputKind ClassifyInput(const std::string& text);

}  // namespace render
