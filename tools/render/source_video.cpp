// Video files, decoded by an ffmpeg child process into raw RGBA on a pipe.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "headless/file_checks.h"
#include "headless/image_ops.h"
#include "headless/interrupt.h"
#include "render/frame_source.h"
#include "render/subprocess.h"

namespace render {
namespace {

// Reads fixed-size RGBA frames from an ffmpeg decoder child, turns each one bottom-up and
// premultiplies it, and restarts the decoder for a hand-made loop when the probe asks for one.
class VideoSource : public FrameSource {
public:
    VideoSource(std::string path, VideoInfo info, long length) : path_(std::move(path)), info_(info), length_(length) {
        width_ = info.width;
        height_ = info.height;
        // Loops and cameras have no last frame, but length_ keeps whatever the opener computed,
        // which is -1 for a camera.
        endless_ = info.how.loop || info.how.camera;
    }
    // Keeps the resample rate and frame limit so that Next can restart the decoder with the same
    // command. The copy into resample_ means the caller's Rate need not outlive this call, and
    // zeroing pass_frames_ lets Next tell an empty pass from a finished one.
    Status Start(const Rate* resample, long max_frames) {
        resample_ = resample ? std::optional<Rate>(*resample) : std::nullopt;
        max_frames_ = max_frames;
        pass_frames_ = 0;
        std::string error;
        if (!decoder_.Start(DecodeCommand(path_, info_, resample_ ? &*resample_ : nullptr, max_frames), ChildPipe::kFromStdout,
                            &error))
            return Fail(kExitEnvironment, error);
        return Status::Ok();
    }
    long Length() const override { return length_; }
    bool NativeRate(Rate* rate) const override {
        *rate = info_.rate;
        return true;
    }
    std::string Describe() const override {
        std::string s = (info_.how.camera ? "camera " : "") + path_ + " (" + info_.codec +
                        (info_.alpha_side_channel ? " with alpha" : "") + (info_.how.keyFilter.empty() ? "" : ", keyed") +
                        (info_.rotation != 0 ? ", turned " + std::to_string(info_.rotation) + " degrees upright" : "") +
                        (info_.shapeNote.empty() ? "" : ", " + info_.shapeNote);
        if (info_.frames > 0) s += ", " + std::to_string(info_.frames) + " frames";
        return s + " at " + info_.rate.Text() + " fps)";
    }
    void Interrupt() override { decoder_.Interrupt(); }
    bool Next(double, std::vector<uint8_t>* rgba, Status* status) override {
        if (done_) return false;
        // One frame is width × height × 4 bytes, so 640x360 reads 921,600 bytes. Only a short read
        // asks the decoder for its exit code, and Wait also closes the pipe.
        const size_t size = size_t(width_) * size_t(height_) * 4;
        rgba->resize(size);
        size_t got = decoder_.Read(rgba->data(), size);
        int exit_code = got == size ? 0 : decoder_.Wait();
        // A pass that ended well, looped by hand: the decoder starts again.
        if (got == 0 && exit_code == 0 && info_.loop_by_restart && pass_frames_ > 0 && !headless::Interrupted()) {
            if (Status s = Start(resample_ ? &*resample_ : nullptr, max_frames_); !s.ok()) {
                done_ = true;
                *status = s;
                return false;
            }
            got = decoder_.Read(rgba->data(), size);
            exit_code = got == size ? 0 : decoder_.Wait();
        }
        if (got == size) {
            ++pass_frames_;
            headless::FlipRows(*rgba, width_, height_);  // ffmpeg sends the top row first
            headless::Premultiply(*rgba);
            return true;
        }
        // From here Next returns false without reading again. A clean end with no bytes sets no
        // status, while a nonzero exit or a partial frame does.
        done_ = true;
        if (exit_code != 0)
            *status = Fail(kExitInput, "decoding '" + path_ + "' failed: " + decoder_.Describe(exit_code));
        else if (got != 0)
            *status = Fail(kExitInput, "decoding '" + path_ + "' failed: the last frame was cut short");
        return false;
    }

private:
    std::string path_;
    VideoInfo info_;
    long length_;
    Subprocess decoder_;  // killed by its destructor if we stop early
    bool done_ = false;
    std::optional<Rate> resample_;
    long max_frames_ = 0;
    long pass_frames_ = 0;  // frames of the decoder's current pass
};

}  // namespace

Status OpenVideoSource(const std::string& path, const Rate* resample, long max_frames,
                       std::unique_ptr<FrameSource>* out, const DecodeChoices& how) {
    // Said here rather than by ffprobe, whose wording for a missing file
    // names the file: URL we hand it, and which would wait for ever on a
    // FIFO or read a device without end.
    std::string why;
    if (!headless::CheckRegularFile(path, &why)) return Fail(kExitInput, "cannot read input '" + path + "': " + why);

    VideoInfo info;
    if (Status s = ProbeVideo(path, how, &info); !s.ok()) return s;
    // Length is -1 when looping, and otherwise the probed frame count, scaled to a resample rate
    // and capped by max_frames. For example, 300 frames at 30 fps resampled to 24 gives lround(300
    // × 24 / 30) = 240, and a cap of 100 makes it 100, as the cap also does for a looping -1.
    long length = how.loop ? -1 : info.framesAtRate;
    if (resample != nullptr && length > 0)
        length = std::lround(double(length) * resample->Value() / info.rate.Value());
    if (max_frames > 0 && (length < 0 || length > max_frames)) length = max_frames;
    auto source = std::make_unique<VideoSource>(path, info, length);
    if (Status s = source->Start(resample, max_frames); !s.ok()) return s;
    *out = std::move(source);
    return Status::Ok();
}

// Checks that /dev/videoN exists, is a character device and is readable before probing, so each
// case gets its own message. A camera gets no length, resample rate or frame limit.
Status OpenCameraSource(int index, const std::string& key_filter, std::unique_ptr<FrameSource>* out) {
    const std::string device = "/dev/video" + std::to_string(index);
    struct stat st {};
    if (stat(device.c_str(), &st) != 0)
        return Fail(kExitInput, "no camera at " + device + ": " + std::strerror(errno));
    if (!S_ISCHR(st.st_mode)) return Fail(kExitInput, "no camera at " + device + ": it is not a device");
    if (access(device.c_str(), R_OK) != 0)
        return Fail(kExitInput, "cannot open camera " + device + ": " + std::strerror(errno));
    VideoInfo info;
    DecodeChoices how;
    how.camera = true;
    how.keyFilter = key_filter;
    if (Status s = ProbeVideo(device, how, &info); !s.ok()) return s;
    auto source = std::make_unique<VideoSource>(device, info, -1);
    if (Status s = source->Start(nullptr, 0); !s.ok()) return s;
    *out = std::move(source);
    return Status::Ok();
}

}  // namespace render
