// Inputs come in as the person who made them sees them: the sources' own
// reading of small files ffmpeg makes at test time (a 16-bit grey PNG, a clip
// with non-square pixels, JPEGs with each EXIF orientation, a clip whose
// frame rate changes), checked pixel by pixel where a wrong reading differs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/frame_source.h"
#include "render/options.h"
#include "render/run.h"
#include "render_tool_run.h"

namespace {

using render_test::RunProgram;
using render_test::Scratch;

bool Ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
    return RunProgram(args).exitCode == 0;
}

// Every frame of a source, with its size.
struct Frames {
    int w = 0, h = 0;
    std::vector<std::vector<uint8_t>> rgba;  // bottom-up, premultiplied
    // Red, green or blue (c) at (x, y) from the top-left.
    int At(size_t frame, int x, int y, int c) const {
        return rgba[frame][(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4 + size_t(c)];
    }
};

Frames ReadAll(render::FrameSource& source, long most) {
    Frames f;
    f.w = source.Width();
    f.h = source.Height();
    std::vector<uint8_t> rgba;
    render::Status status;
    while (long(f.rgba.size()) < most && source.Next(0, &rgba, &status)) f.rgba.push_back(rgba);
    EXPECT_TRUE(status.ok()) << status.message;
    return f;
}

// A 16-bit PNG without gAMA, sRGB or iCCP holds sRGB values, as an 8-bit one
// does: 50 % grey is 128, not the 186 of reading it as linear light.
TEST(RenderMedia, SixteenBitPngWithoutColourChunksReadsAsSrgb) {
    Scratch dir("media_png16");
    for (const char* format : {"gray16be", "rgb48be", "gray"}) {
        SCOPED_TRACE(format);
        const std::string png = dir / (std::string(format) + ".png");
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=0x808080:s=8x8", "-frames:v", "1", "-pix_fmt", format, png}));
        std::unique_ptr<render::FrameSource> source;
        const render::Status s = render::OpenStillSource(png, &source);
        ASSERT_TRUE(s.ok()) << s.message;
        const Frames f = ReadAll(*source, 1);
        ASSERT_EQ(f.rgba.size(), 1u);
        // ffmpeg's own conversion of the colour to 48-bit RGB is 2 off.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(f.At(0, 4, 4, c), 128, 2) << "channel " << c;
        EXPECT_EQ(f.At(0, 4, 4, 3), 255);
    }
}

// 64x48 stored pixels twice as wide as high are 128x48 to their maker: the
// left half (stored columns 0-31, white) fills columns 0-63. A clip carries
// the shape as its sample aspect ratio, a PNG (a still, or every frame of a
// sequence) in its pHYs chunk (ffmpeg writes the one as the other); a PNG
// whose pHYs says square (2835 per metre both ways, 72 dpi) stays as stored.
TEST(RenderMedia, NonSquarePixelsAreWidenedToWhatTheMakerSaw) {
    Scratch dir("media_sar");
    enum Kind { kVideo, kStill, kSequence };
    const struct {
        const char* name;
        std::vector<std::string> encode;  // after the white half is drawn
        Kind kind;
        int width;
        const char* note;  // in the source's description
    } cases[] = {
        {"anamorphic.mkv", {",setsar=2/1", "-frames:v", "2", "-c:v", "ffv1", "-pix_fmt", "yuv444p"}, kVideo, 128,
         "pixels 2:1 shown square"},
        {"anamorphic.png", {",setsar=2/1", "-frames:v", "1"}, kStill, 128, ""},
        {"anamorphic%d.png", {",setsar=2/1", "-frames:v", "2"}, kSequence, 128, ""},
        {"square.png", {",setsar=2835/2835", "-frames:v", "1"}, kStill, 64, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        std::vector<std::string> args = {"-f", "lavfi", "-i", "color=black:s=64x48:r=10", "-vf",
                                         "drawbox=x=0:y=0:w=32:h=48:c=white:t=fill" + c.encode[0]};
        args.insert(args.end(), c.encode.begin() + 1, c.encode.end());
        args.push_back(path);
        ASSERT_TRUE(Ffmpeg(args));
        std::unique_ptr<render::FrameSource> source;
        const render::Status s = c.kind == kStill      ? render::OpenStillSource(path, &source)
                                 : c.kind == kSequence ? render::OpenSequenceSource(path, &source)
                                                       : render::OpenVideoSource(path, nullptr, 0, &source);
        ASSERT_TRUE(s.ok()) << s.message;
        const Frames f = ReadAll(*source, c.kind == kStill ? 1 : 10);
        EXPECT_EQ(f.w, c.width);
        EXPECT_EQ(f.h, 48);
        ASSERT_EQ(f.rgba.size(), c.kind == kStill ? 1u : 2u);
        const int middle = c.width / 2;
        for (size_t frame = 0; frame < f.rgba.size(); ++frame) {
            EXPECT_GT(f.At(frame, middle - 4, 24, 0), 220) << "the white half ends before the middle: still squeezed";
            EXPECT_LT(f.At(frame, middle + 4, 24, 0), 35) << "the white half goes past the middle";
        }
        EXPECT_NE(source->Describe().find(c.note), std::string::npos) << source->Describe();
    }
}

// The APP1 segment of a JPEG holding an EXIF orientation (1 to 8), as a
// camera writes it after the start-of-image marker.
std::string WithExifOrientation(const std::string& jpeg, int orientation) {
    const std::string tiff = std::string("MM\0\x2a\0\0\0\x08", 8) +        // big-endian, IFD0 at 8
                             std::string("\0\x01", 2) +                     // one entry
                             std::string("\x01\x12\0\x03\0\0\0\x01", 8) +  // Orientation, SHORT, 1
                             std::string{0, char(orientation), 0, 0} + std::string(4, '\0');  // no next IFD
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    const std::string app1 = std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body;
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

// A 40x20 photo, blue in its stored top-left 10x10 corner, red elsewhere,
// comes in upright for every orientation, mirrored ones too (ffmpeg reads
// the orientation as a display matrix): the size and where blue ends up.
TEST(RenderMedia, JpegExifOrientationIsHonoured) {
    Scratch dir("media_exif");
    const std::string plain = dir / "plain.jpg";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "color=red:s=40x20", "-vf", "drawbox=x=0:y=0:w=10:h=10:c=blue:t=fill",
                        "-frames:v", "1", "-q:v", "2", plain}));
    std::string jpeg;
    {
        FILE* in = std::fopen(plain.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        for (int c; (c = std::fgetc(in)) != EOF;) jpeg += char(c);
        std::fclose(in);
    }
    const struct {
        int orientation;
        int w, h;
        bool blueRight, blueBottom;  // the corner blue is in, upright
    } cases[] = {
        {1, 40, 20, false, false}, {2, 40, 20, true, false}, {3, 40, 20, true, true}, {4, 40, 20, false, true},
        {5, 20, 40, false, false}, {6, 20, 40, true, false}, {7, 20, 40, true, true}, {8, 20, 40, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const std::string path = dir / ("o" + std::to_string(c.orientation) + ".jpg");
        {
            FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            const std::string bytes = WithExifOrientation(jpeg, c.orientation);
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        std::unique_ptr<render::FrameSource> source;
        const render::Status s = render::OpenStillSource(path, &source);
        ASSERT_TRUE(s.ok()) << s.message;
        const Frames f = ReadAll(*source, 1);
        ASSERT_EQ(f.w, c.w);
        ASSERT_EQ(f.h, c.h);
        for (bool right : {false, true})
            for (bool bottom : {false, true}) {
                const int x = right ? f.w - 5 : 4, y = bottom ? f.h - 5 : 4;
                const bool blue = right == c.blueRight && bottom == c.blueBottom;
                EXPECT_EQ(f.At(0, x, y, 2) > 150 && f.At(0, x, y, 0) < 100, blue)
                    << "corner " << (bottom ? "bottom " : "top ") << (right ? "right" : "left");
            }
    }
}

// Ten frames, grey 40, 60, ... 220: five at 25 fps, then five 0.2 s apart.
// Taken at their presentation times at 25 fps they are 26 frames, the slow
// ones five times each, and the host time of frame n is n / 25 s, when it
// shows; played one stored frame per frame the clip would run in 0.4 s. (The
// MP4's grey goes through limited-range YUV, so its levels are a few steps
// off: the test looks at where the picture changes and at the order.)
TEST(RenderMedia, VariableFrameRateKeepsItsTiming) {
    Scratch dir("media_vfr");
    for (const char* name : {"vfr.mkv", "vfr.mp4"}) {
        SCOPED_TRACE(name);
        const std::string clip = dir / name;
        ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=32x16:r=25,format=gray,geq=lum='40+N*20'", "-vf",
                            "setpts='if(lt(N,5),N*0.04,0.2+(N-5)*0.2)/TB'", "-frames:v", "10", "-fps_mode", "vfr",
                            "-c:v", std::string(name) == "vfr.mkv" ? "ffv1" : "libx264", "-qp", "0", clip}));
        render::Options o;
        o.input = clip;
        render::InputPlan plan;
        const render::Status s = render::PlanInput(o, false, 640, 360, &plan);
        ASSERT_TRUE(s.ok()) << s.message;
        EXPECT_EQ(plan.rate.Text(), "25/1");
        EXPECT_EQ(plan.frames, 26);
        const Frames f = ReadAll(*plan.source, 100);
        ASSERT_EQ(f.rgba.size(), 26u);
        std::vector<size_t> changes;
        for (size_t n = 1; n < f.rgba.size(); ++n) {
            const int step = f.At(n, 16, 8, 1) - f.At(n - 1, 16, 8, 1);
            if (std::abs(step) > 4) changes.push_back(n);
            EXPECT_GE(step, -4) << "frame " << n << " at " << double(n) / 25 << " s goes back";
        }
        EXPECT_EQ(changes, (std::vector<size_t>{1, 2, 3, 4, 5, 10, 15, 20, 25}));
    }
}

}  // namespace
