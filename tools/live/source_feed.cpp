/*
 * Feeds input frames to the render loop from a worker thread. Start opens the source on the
 * caller's thread, so a bad file or camera fails at once, and then launches Run. Run decodes each
 * picture, fits it to the current width_ and height_, and writes it into the ring. On an error,
 * Run stores the status under failure_mutex_ and closes the ring, and the render thread polls
 * Failed. The destructor sets stop_, closes the ring, interrupts the source under source_mutex_
 * and joins the worker, because Run may be swapping a synthetic source at that moment.
 */
#include "live/source_feed.h"

#include <chrono>
#include <cstring>

#include "headless/cli_parse.h"
#include "render/fit_picture.h"

namespace live {
namespace {

using render::Fail;
using render::kExitInput;
using render::Status;

// Enough for 1920x1080 without growing; larger frames grow once.
constexpr size_t kReserveBytes = size_t(1920) * 1080 * 4;
constexpr int kRingSlots = 4;
// Lock-step waits are bounded so that a wedged reader or writer ends the run
// with a message instead of hanging it.
constexpr int kWaitMs = 200;

}  // namespace

// The spec is built in a local and copied to *out only on success, so a refused text leaves *out
// as it was.
bool ParseSourceSpec(const std::string& text, SourceSpec* out, std::string* error) {
    SourceSpec s;
    long index = 0;
    if (text.empty() || text == "synthetic") {
        s.kind = SourceSpec::kSynthetic;
    } else if (text == "synthetic-opaque") {
        s.kind = SourceSpec::kSyntheticOpaque;
    } else if (text == "camera" || text.rfind("camera:", 0) == 0 || text.rfind("/dev/video", 0) == 0) {
        // "/dev/video" is 10 characters and "camera:" is 7, so "/dev/video2" yields "2" and
        // "camera:12" yields "12"; a bare "camera" means camera 0.
        const std::string number = text == "camera" ? "0" : text.substr(text[0] == '/' ? 10 : 7);
        if (!headless::ParseLong(number, 0, 63, &index)) {
            *error = "a camera is camera, camera:N or /dev/videoN with N from 0 to 63; not '" + text + "'";
            return false;
        }
        s.kind = SourceSpec::kCamera;
        s.camera = static_cast<int>(index);
    } else {
        s.path = text;
        // Any text that ClassifyInput does not call a still is opened as a video.
        s.kind = render::ClassifyInput(text) == render::InputKind::kStill ? SourceSpec::kStill : SourceSpec::kVideo;
    }
    *out = s;
    return true;
}

SourceFeed::SourceFeed(const SourceSpec& spec, bool lock_step, size_t reserve)
    : spec_(spec), lock_step_(lock_step), ring_(kRingSlots, reserve) {}

Status SourceFeed::Start(const SourceSpec& spec, int width, int height, bool lock_step,
                         std::unique_ptr<SourceFeed>* out) {
    // Built with new because the constructor is private.
    std::unique_ptr<SourceFeed> feed(new SourceFeed(spec, lock_step, kReserveBytes));
    // The source is opened before the worker exists, so Run always starts with a source_.
    if (Status s = feed->Open(width, height); !s.ok()) return s;
    // The raw pointer stays valid for the worker's whole life because the destructor joins it
    // before the feed is freed.
    feed->worker_ = std::thread([f = feed.get()] { f->Run(); });
    *out = std::move(feed);
    return Status::Ok();
}

Status SourceFeed::Open(int width, int height) {
    width_ = width;
    height_ = height;
    render::DecodeChoices how;
    how.loop = true;
    how.keyFilter = spec_.keyFilter;
    Status s;
    switch (spec_.kind) {
        case SourceSpec::kSynthetic:
        case SourceSpec::kSyntheticOpaque:
            source_ = render::MakeSyntheticSource(width, height, spec_.kind == SourceSpec::kSyntheticOpaque);
            break;
        case SourceSpec::kStill: s = render::OpenStillSource(spec_.path, &source_, spec_.keyFilter); break;
        case SourceSpec::kVideo: s = render::OpenVideoSource(spec_.path, nullptr, 0, &source_, how); break;
        case SourceSpec::kCamera: s = render::OpenCameraSource(spec_.camera, spec_.keyFilter, &source_); break;
    }
    if (!s.ok()) return s;
    render::Rate rate;
    // rate_ keeps its 30 unless the source reports a positive native rate; only the live pacing of
    // videos uses it.
    if (source_->NativeRate(&rate) && rate.Value() > 0) rate_ = rate.Value();
    description_ = source_->Describe();
    return Status::Ok();
}

SourceFeed::~SourceFeed() {
    // stop_ is set first, so a worker woken by the ring's Close or by Interrupt sees it and breaks
    // out instead of reporting a failure.
    stop_ = true;
    ring_.Close();
    // A worker blocked on ffmpeg's pipe (a camera that stopped sending) wakes
    // when the child is gone. Under the lock: the worker may be replacing the
    // source this very moment.
    {
        std::lock_guard<std::mutex> lock(source_mutex_);
        if (source_) source_->Interrupt();
    }
    if (worker_.joinable()) worker_.join();
}

void SourceFeed::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

bool SourceFeed::Failed(Status* status) {
    // failure_ is written before failed_ becomes true, so once the flag reads true the status is
    // already there.
    if (!failed_) return false;
    std::lock_guard<std::mutex> lock(failure_mutex_);
    *status = failure_;
    return true;
}

void SourceFeed::Fail(const Status& status) {
    {
        std::lock_guard<std::mutex> lock(failure_mutex_);
        failure_ = status;
    }
    failed_ = true;
    ring_.Close();
}

void SourceFeed::Run() {
    using Clock = std::chrono::steady_clock;
    const bool synthetic = spec_.kind == SourceSpec::kSynthetic || spec_.kind == SourceSpec::kSyntheticOpaque;
    const Clock::time_point start = Clock::now();
    std::vector<uint8_t> decoded;
    std::vector<uint8_t> fitted;
    long produced = 0;
    while (!stop_) {
        // The size is read once per pass, so a SetSize in mid-frame cannot mix two sizes, and the
        // frame is labelled with the size it was fitted to.
        const int w = width_, h = height_;
        // The synthetic performer is rebuilt at the new size instead of being fitted. The swap
        // happens under the lock because the destructor may be interrupting the source.
        if (synthetic && (source_->Width() != w || source_->Height() != h)) {
            std::unique_ptr<render::FrameSource> resized =
                render::MakeSyntheticSource(w, h, spec_.kind == SourceSpec::kSyntheticOpaque);
            std::lock_guard<std::mutex> lock(source_mutex_);
            source_.swap(resized);
        }

        // Lock-step time comes from the frame count at 30 fps, so frame 45 is asked for at 1.5 s;
        // live time is the wall clock since start.
        const double seconds =
            lock_step_ ? double(produced) / 30.0 : std::chrono::duration<double>(Clock::now() - start).count();
        Status status;
        if (!source_->Next(seconds, &decoded, &status)) {
            if (stop_) break;
            // A source that stops without an error status is reported as ended, with kExitInput.
            Fail(status.ok() ? render::Fail(kExitInput, "the input '" + description_ + "' ended") : status);
            return;
        }
        const std::vector<uint8_t>* picture = &decoded;
        if (source_->Width() != w || source_->Height() != h) {
            // Sources of another size are fitted into fitted, which is reused from frame to frame.
            fitted = render::FitPicture(decoded, source_->Width(), source_->Height(), w, h);
            picture = &fitted;
        }

        Frame* frame = nullptr;
        while (frame == nullptr && !stop_) frame = ring_.BeginWrite(lock_step_, kWaitMs);
        if (frame == nullptr) break;
        frame->rgba.assign(picture->begin(), picture->end());
        frame->width = w;
        frame->height = h;
        ring_.EndWrite(frame);
        ++produced;

        // Live: a file plays at its own rate, the performer at 30 fps, a still
        // is re-sent now and then; a camera is paced by the camera itself.
        if (!lock_step_ && spec_.kind != SourceSpec::kCamera) {
            // Each frame is due at a time measured from start, so lateness does not add up: at 25
            // fps the 50th frame is due 2 s after start, and a still is re-sent every 0.1 s.
            const double period = spec_.kind == SourceSpec::kStill ? 0.1 : 1.0 / rate_;
            const Clock::time_point due =
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(produced * period));
            // Short sleeps, so that stopping never waits long.
            while (!stop_ && Clock::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace live
