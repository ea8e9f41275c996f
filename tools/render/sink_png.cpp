// PNG outputs: one picture, or a numbered sequence.
#include <vector>

#include "headless/image_ops.h"
#include "headless/png_io.h"
#include "render/frame_sink.h"
#include "render/sequence_pattern.h"

namespace render {
namespace {

// Writes rows bottom-up into the file at path, while the error message names shown_name so that a
// temporary name never reaches the user.
Status WritePngFile(const std::string& path, const std::string& shown_name, int w, int h,
                    const std::vector<uint8_t>& rgba) {
    std::string error;
    if (!headless::WritePng(path, w, h, rgba, headless::RowOrder::kBottomUp, &error))
        return Fail(kExitOutput, "cannot write '" + shown_name + "': " + error);
    return Status::Ok();
}

// Keeps a copy of each frame handed to it and writes only the final one at Finish, to the file
// reserved at Open; Commit then puts it in place.
class SinglePngSink : public FrameSink {
public:
    explicit SinglePngSink(SinkOptions options) : options_(std::move(options)) {}
    Status Open() { return ReserveOutput(file_, options_.path); }
    Status Write(const std::vector<uint8_t>& rgba) override {
        last_ = rgba;  // the effect's fields need frames to settle: the last one is the picture
        return Status::Ok();
    }
    Status Finish() override {
        // Empty only when Write was never called, so no picture exists to save.
        if (last_.empty()) return Fail(kExitOutput, "no frame rendered for '" + options_.path + "'");
        PrepareForFile(options_, last_);
        return WritePngFile(file_.TempPath(), options_.path, options_.width, options_.height, last_);
    }
    Status Commit() override { return CommitOutput(file_); }
    std::string Describe() const override { return options_.path; }

private:
    SinkOptions options_;
    headless::PendingFile file_;
    std::vector<uint8_t> last_;
};

// One reserved file per frame, numbered from 1 and written as each frame arrives; Commit puts them
// all in place at the end.
class PngSequenceSink : public FrameSink {
public:
    PngSequenceSink(SinkOptions options, SequencePattern pattern)
        : options_(std::move(options)), pattern_(std::move(pattern)) {}
    // Reserves the first file now, so a missing or read-only folder is found
    // before any rendering.
    Status Open() {
        files_.emplace_back();
        return ReserveOutput(files_.back(), pattern_.Format(1));
    }
    Status Write(const std::vector<uint8_t>& rgba) override {
        // After Open, one file is reserved and none written, so the first Write uses Format(1);
        // each later Write finds the counts equal and reserves the next number first.
        if (written_ == long(files_.size())) {
            files_.emplace_back();
            if (Status s = ReserveOutput(files_.back(), pattern_.Format(written_ + 1)); !s.ok()) return s;
        }
        // A copy, because rgba is const and PrepareForFile changes the picture in place.
        std::vector<uint8_t> picture = rgba;
        PrepareForFile(options_, picture);
        headless::PendingFile& file = files_.back();
        if (Status s = WritePngFile(file.TempPath(), file.FinalPath(), options_.width, options_.height, picture); !s.ok())
            return s;
        // Counted only after a successful write, which also keeps the next Write's reservation
        // check in step.
        ++written_;
        return Status::Ok();
    }
    Status Finish() override {
        return written_ > 0 ? Status::Ok() : Fail(kExitOutput, "no frame rendered for '" + options_.path + "'");
    }
    Status Commit() override {
        // Committed in order; the first failure stops the loop and is returned.
        for (headless::PendingFile& f : files_)
            if (Status s = CommitOutput(f); !s.ok()) return s;
        return Status::Ok();
    }
    std::string Describe() const override {
        // For example "f/0001.png .. f/0060.png (60 files)".
        return pattern_.Format(1) + " .. " + pattern_.Format(written_) + " (" + std::to_string(written_) + " files)";
    }

private:
    SinkOptions options_;
    SequencePattern pattern_;
    std::vector<headless::PendingFile> files_;
    long written_ = 0;
};

}  // namespace

// Picks the sink by output kind and hands it out only after its Open succeeds, so *out is set only
// on success.
Status OpenPngSink(const SinkOptions& options, std::unique_ptr<FrameSink>* out) {
    if (options.kind == OutputKind::kPngSequence) {
        SequencePattern pattern;
        SequencePattern::Parse(options.path, &pattern);
        auto sink = std::make_unique<PngSequenceSink>(options, pattern);
        if (Status s = sink->Open(); !s.ok()) return s;
        *out = std::move(sink);
    } else {
        auto sink = std::make_unique<SinglePngSink>(options);
        if (Status s = sink->Open(); !s.ok()) return s;
        *out = std::move(sink);
    }
    return Status::Ok();
}

}  // namespace render
