// Still images and PNG sequences.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "headless/image_ops.h"
#include "headless/png_io.h"
#include "render/fit_picture.h"
#include "render/frame_source.h"
#include "render/sequence_pattern.h"

namespace render {
namespace {

// True only for a regular file; a folder or a missing path is false.
bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A dot inside a folder name does not count: "a.b/c" gives "", and "X.PNG" gives "png".
std::string Extension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The highest number of a file in the pattern's folder that the pattern
// names; -1 for none, or when the number is part of a folder's name.
long LastNumberInFolder(const SequencePattern& pattern) {
    std::string folder;
    // No folder listing when the number is part of a folder's name.
    if (!pattern.FolderPart(&folder)) return -1;
    std::error_code error;
    long last = -1;
    // A listing error ends the loop with the highest number found so far, so an unreadable folder
    // gives -1.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        long number = -1;
        // The folder is put back before matching because the pattern's prefix includes it; IsFile
        // leaves out folders whose names match.
        if (pattern.Matches(folder + it->path().filename().string(), &number) && number > last &&
            IsFile(pattern.Format(number)))
            last = number;
    }
    return last;
}

// Rows come bottom-up and colours are premultiplied by alpha, the form the sources hand on.
Status ReadPngFrame(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgba) {
    std::string error;
    if (!headless::ReadPng(path, w, h, rgba, headless::RowOrder::kBottomUp, &error))
        return Fail(kExitInput, "cannot read input '" + path + "': " + error);
    headless::Premultiply(*rgba);
    return Status::Ok();
}

// Endless (Length -1): every Next gives the same picture whatever the time asked for.
class StillSource : public FrameSource {
public:
    StillSource(std::string path, int w, int h, std::vector<uint8_t> rgba)
        : path_(std::move(path)), rgba_(std::move(rgba)) {
        width_ = w;
        height_ = h;
        endless_ = true;
    }
    long Length() const override { return -1; }
    std::string Describe() const override { return path_ + " (still image)"; }
    bool Next(double, std::vector<uint8_t>* rgba, Status*) override {
        *rgba = rgba_;
        return true;
    }

private:
    std::string path_;
    std::vector<uint8_t> rgba_;
};

// Reads the files first to first + count - 1 in order, one per Next, checks each against the first
// file's stored size and stretches it to the shown size.
class SequenceSource : public FrameSource {
public:
    // Frames stored sw x sh are shown w x h: wider or narrower where the
    // first frame's pHYs says the pixels are not square.
    SequenceSource(SequencePattern pattern, long first, long count, int sw, int sh, int w, int h)
        : pattern_(std::move(pattern)), first_(first), count_(count), storedWidth_(sw), storedHeight_(sh) {
        width_ = w;
        height_ = h;
    }
    long Length() const override { return count_; }
    std::string Describe() const override {
        return pattern_.Text() + " (" + std::to_string(count_) + " PNG files from " + pattern_.Format(first_) + ")";
    }
    bool Next(double, std::vector<uint8_t>* rgba, Status* status) override {
        // At the end it returns false with *status left as the caller set it, which the caller
        // reads as the end of the input.
        if (next_ >= count_) return false;
        const std::string path = pattern_.Format(first_ + next_++);
        int w = 0, h = 0;
        *status = ReadPngFrame(path, &w, &h, rgba);
        if (!status->ok()) return false;
        // Compared with the stored size, before the stretch, so a file of a different size stops
        // the run.
        if (w != storedWidth_ || h != storedHeight_) {
            *status = Fail(kExitInput, "input '" + path + "' is " + std::to_string(w) + "x" + std::to_string(h) +
                                           ", the sequence started at " + std::to_string(storedWidth_) + "x" +
                                           std::to_string(storedHeight_));
            return false;
        }
        *rgba = StretchPicture(*rgba, w, h, width_, height_);
        return true;
    }

private:
    SequencePattern pattern_;
    long first_, count_, next_ = 0;
    int storedWidth_, storedHeight_;
};

}  // namespace

// The first number is the lowest of 0 to 4 that exists; the count runs until a number is missing,
// so files 1, 2, 3 and 5 give first 1 and count 3.
bool FindSequence(const SequencePattern& pattern, long* first, long* count) {
    *first = -1;
    for (long n = 0; n <= 4 && *first < 0; ++n)
        if (IsFile(pattern.Format(n))) *first = n;
    if (*first < 0) return false;
    *count = 0;
    while (IsFile(pattern.Format(*first + *count))) ++*count;
    return true;
}

InputKind ClassifyInput(const std::string& text) {
    // An empty input means the synthetic source.
    if (text.empty() || text == "synthetic") return InputKind::kSynthetic;
    if (text == "synthetic-opaque") return InputKind::kSyntheticOpaque;
    SequencePattern pattern;
    // An existing file wins over the pattern reading, so a file whose name holds '%' is read as
    // that file.
    if (!IsFile(text) && SequencePattern::Parse(text, &pattern)) return InputKind::kSequence;
    static const char* const kStill[] = {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "tga", "ppm", "pgm", "webp", "exr"};
    const std::string ext = Extension(text);
    for (const char* e : kStill)
        if (ext == e) return InputKind::kStill;
    // Anything without a still-image extension is opened as a video.
    return InputKind::kVideo;
}

Status OpenStillSource(const std::string& path, std::unique_ptr<FrameSource>* out, const std::string& key_filter) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // A PNG with non-square pixels goes the way of every other picture,
    // through ffmpeg, which reads pHYs as a video's sample aspect ratio and
    // widens it as it does a video's (ProbeVideo).
    if (Extension(path) == "png" && key_filter.empty() && !headless::PngHasNonSquarePixels(path)) {
        if (Status s = ReadPngFrame(path, &w, &h, &rgba); !s.ok()) return s;
    } else {
        // Other formats: the first frame that ffmpeg decodes from the file.
        std::unique_ptr<FrameSource> video;
        DecodeChoices how;
        how.still = true;
        how.keyFilter = key_filter;
        if (Status s = OpenVideoSource(path, nullptr, 1, &video, how); !s.ok()) return s;
        Status status;
        if (!video->Next(0, &rgba, &status))
            return status.ok() ? Fail(kExitInput, "cannot read input '" + path + "': no picture in it") : status;
        w = video->Width();
        h = video->Height();
    }
    *out = std::make_unique<StillSource>(path, w, h, std::move(rgba));
    return Status::Ok();
}

Status OpenSequenceSource(const std::string& text, std::unique_ptr<FrameSource>* out) {
    SequencePattern pattern;
    if (!SequencePattern::Parse(text, &pattern))
        return Fail(kExitUsage, "'" + text + "' is not a numbered file pattern such as frames/%04d.png");
    long first = -1, count = 0;
    if (!FindSequence(pattern, &first, &count))
        return Fail(kExitInput, "cannot read input '" + text + "': no " + pattern.Format(0) + " to " +
                                    pattern.Format(4) + " to start the sequence");
    // A gap is a lost frame, not the end: the sequence would stop short.
    const long last = LastNumberInFolder(pattern);
    // For example first 1, count 3 and a 5 in the folder give 5 >= 4, so the run stops and names
    // the missing number 4.
    if (last >= first + count)
        return Fail(kExitInput, "cannot read input '" + text + "': " + pattern.Format(first + count) +
                                    " is missing (the sequence runs from " + pattern.Format(first) + " to " +
                                    pattern.Format(last) + ")");
    int w = 0, h = 0;
    std::vector<uint8_t> probe;
    if (Status s = ReadPngFrame(pattern.Format(first), &w, &h, &probe); !s.ok()) return s;
    // Non-square pixels widen the frames as ProbeVideo widens a video's.
    long shown = w;
    unsigned long x = 1, y = 1;
    if (headless::PngHasNonSquarePixels(pattern.Format(first), &x, &y)) {
        // The width is scaled by x/y and rounded; 720 pixels with x 3 and y 2 is shown 1080 wide,
        // and at least 1.
        shown = std::max(1L, std::lround(double(w) * double(x) / double(y)));
        if (shown > headless::kMaxPngSide)
            return Fail(kExitInput, "input '" + text + "' is " + std::to_string(shown) + "x" + std::to_string(h) +
                                        " with its pixels made square, larger than " +
                                        std::to_string(headless::kMaxPngSide));
    }
    *out = std::make_unique<SequenceSource>(pattern, first, count, w, h, static_cast<int>(shown), h);
    return Status::Ok();
}

}  // namespace render
