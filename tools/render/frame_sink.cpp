/*
 * Turns an output name into an OutputKind, gives each kind a readable name, and opens the matching
 * sink after checking the size against the format. ClassifyOutput is meant to run first, since
 * OpenSink acts on the kind held in its options: PNG kinds go to OpenPngSink and all others to
 * OpenVideoSink. PrepareForFile converts each rendered premultiplied frame into what the chosen
 * file stores.
 */
#include "render/frame_sink.h"

#include <cctype>

#include "headless/image_ops.h"
#include "render/sequence_pattern.h"

namespace render {

Status OpenPngSink(const SinkOptions& options, std::unique_ptr<FrameSink>* out);    // sink_png.cpp
Status OpenVideoSink(const SinkOptions& options, std::unique_ptr<FrameSink>* out);  // sink_video.cpp

bool ClassifyOutput(const std::string& path, OutputKind* kind, std::string* error) {
    std::string lower;
    // A lowercased copy lets ".PNG" or ".Mp4" match, while every message still quotes the name as
    // typed.
    for (char c : path) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The strict greater-than rejects a bare ".png" with nothing before the extension as an
    // unknown format.
    auto ends = [&](const char* ext) {
        const std::string e = ext;
        return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    SequencePattern pattern;
    // This check runs before the extension is looked at, so a name with more than one %d fails
    // here whatever its extension.
    if (SequencePattern::CountNumbers(path) > 1) {
        *error = "'" + path + "' holds more than one %d: a PNG sequence takes one (%% is a percent sign)";
        return false;
    }
    // A .png name is a sequence only when Parse accepts it as a pattern; otherwise it is written
    // as one file.
    if (ends(".png"))
        *kind = SequencePattern::Parse(path, &pattern) ? OutputKind::kPngSequence : OutputKind::kSinglePng;
    else if (ends(".mp4"))
        *kind = OutputKind::kMp4;
    else if (ends(".mov"))
        *kind = OutputKind::kMov;
    else if (ends(".webm"))
        *kind = OutputKind::kWebm;
    else {
        *error = "cannot tell the output format of '" + path +
                 "': use .mp4 (H.264), .mov (ProRes 4444, alpha), .webm (VP9, alpha), NAME%04d.png (PNG sequence) "
                 "or .png (one frame)";
        return false;
    }
    return true;
}

// Only H.264 MP4 drops alpha; every other kind stores it.
bool KeepsAlpha(OutputKind kind) { return kind != OutputKind::kMp4; }

const char* OutputKindName(OutputKind kind) {
    switch (kind) {
        case OutputKind::kSinglePng: return "PNG";
        case OutputKind::kPngSequence: return "PNG sequence";
        case OutputKind::kMp4: return "H.264 MP4";
        case OutputKind::kMov: return "ProRes 4444 MOV";
        case OutputKind::kWebm: return "VP9 WebM";
    }
    // Reached only for a value outside the enum, since each enumerator returns inside the switch.
    return "?";
}

void PrepareForFile(const SinkOptions& options, std::vector<uint8_t>& rgba) {
    // MP4 is always composited over the background whatever flatten says; alpha-keeping kinds
    // without flatten get straight alpha instead.
    if (options.flatten || !KeepsAlpha(options.kind))
        CompositeOver(options.background, rgba, options.width, options.height);
    else
        headless::Unpremultiply(rgba);
}

Status OpenSink(const SinkOptions& options, std::unique_ptr<FrameSink>* out) {
    // H.264 and VP9 store colour at half resolution (4:2:0): the encoders
    // refuse odd sizes.
    if ((options.kind == OutputKind::kMp4 || options.kind == OutputKind::kWebm) &&
        (options.width % 2 != 0 || options.height % 2 != 0))
        return Fail(kExitUsage, std::string(OutputKindName(options.kind)) + " needs an even width and height, not " +
                                    std::to_string(options.width) + "x" + std::to_string(options.height) +
                                    " (choose a size with --size)");
    // Everything that is not a PNG kind, MOV included, goes to the video sink.
    if (options.kind == OutputKind::kSinglePng || options.kind == OutputKind::kPngSequence)
        return OpenPngSink(options, out);
    return OpenVideoSink(options, out);
}

}  // namespace render
