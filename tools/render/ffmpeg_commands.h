// The ffmpeg and ffprobe command lines the render tool runs.
//
// Video goes through Debian's ffmpeg program rather than its libav*
// libraries: raw RGBA frames over a pipe are all we need, the program's
// command-line interface is stable across the versions a distribution ships
// while the libraries' API is not, and a crashing codec takes down a child
// process instead of the host with the plug-in's GL state in it.
//
// Every argument is built here from parsed numbers and fixed words; the only
// outside text is a file name, always passed as "file:NAME" (see FileUrl).
#pragma once

#include <string>
#include <vector>

#include "render/status.h"

namespace render {

// A frame rate as ffmpeg writes it: 30000/1001 stays exact.
struct Rate {
    long num = 30, den = 1;
    double Value() const { return double(num) / double(den); }
    std::string Text() const { return std::to_string(num) + "/" + std::to_string(den); }
};
// "25", "29.97" or "30000/1001"; positive and finite.
bool ParseRate(const std::string& text, Rate* out);

// What ffmpeg or ffprobe said went wrong, from its standard error: the line
// that names the problem (not the generic last one), without the "[demuxer @
// 0x...]" tags, in plain words where we know them. Empty when it said nothing.
std::string FfmpegProblem(const std::string& errors);

// ffmpeg reads a name with a known prefix ("http:", "pipe:", "concat:",
// "subfile:") as a protocol and a leading "-" as an option; with the file
// protocol spelled out, any name (spaces, quotes, `;`, colons) is only ever
// a local file.
std::string FileUrl(const std::string& path);

// How a file (or device) is opened and decoded, beyond its name.
struct DecodeChoices {
    // Read as one still picture: ffmpeg's image reader would otherwise take a
    // `%d` in the name as a numbered sequence and open other files.
    bool still = false;
    // Start again at the end, for as long as frames are read.
    bool loop = false;
    // The name is a video4linux2 device (/dev/videoN), read live.
    bool camera = false;
    // A keying filter run on every decoded frame (key_filter.h); empty: none.
    std::string keyFilter;
};

struct VideoInfo {
    int width = 0, height = 0;  // as decoded: upright, after the display rotation, square pixels
    int rotation = 0;           // the display rotation ffmpeg applies, degrees (0, 90, 180, 270)
    // A filter (numbers and fixed words) that shows the picture as its maker
    // saw it: non-square pixels widened or narrowed to square ones (ffmpeg
    // applies a rotation or a photo's EXIF orientation itself).
    std::string shapeFilter;
    std::string shapeNote;  // for Describe: "pixels 2:1 shown square"
    // The rate frames are taken at: a variable-rate file is sampled at its
    // presentation times, one frame every 1/rate s (a constant-rate one
    // gives each stored frame once).
    Rate rate;
    long frames = -1;      // frames stored; -1: the container does not say
    long framesAtRate = -1;  // frames taken at `rate` over the file's duration; -1: unknown
    std::string codec;
    // VP8/VP9 keep alpha in a side channel that only libvpx's own decoders
    // read; ffmpeg's built-in ones drop it.
    bool alpha_side_channel = false;
    // Looped by starting the decoder again at the end instead of ffmpeg's
    // -stream_loop: after its seek back to the start of a transport stream
    // (.ts, .m2ts, .mts) ffmpeg 5.1's H.264 decoder gets no frame again and
    // the loop spins without output.
    bool loop_by_restart = false;
    DecodeChoices how;
};

// Runs ffprobe on the first video stream. kExitInput with ffprobe's message
// when the file cannot be read or has no video: the line that names the
// problem, in plain words where we know them (a clip cut before its index is
// incomplete; a header that claims an impossible size says that size).
Status ProbeVideo(const std::string& path, const DecodeChoices& how, VideoInfo* info);

// The video packets of the first video stream, counted by reading the file
// through without decoding (quick): one a frame in the formats written here.
// kExitInput with ffprobe's message when the file cannot be read.
Status CountVideoPackets(const std::string& path, const DecodeChoices& how, long* packets);

// Decodes to raw RGBA frames (top row first) on stdout, at info's size;
// looped (how.loop) with -stream_loop unless info.loop_by_restart.
// Frames are taken at their presentation times, at `resample` when given
// (dropping or repeating frames) or else at info.rate, so a variable-rate
// file keeps its timing; max_frames > 0 stops early.
std::vector<std::string> DecodeCommand(const std::string& path, const VideoInfo& info, const Rate* resample,
                                       long max_frames);

enum class VideoFormat {
    kMp4H264,       // opaque, yuv420p: plays everywhere
    kMovProRes4444, // straight alpha, 10-bit 4:4:4
    kWebmVp9Alpha,  // straight alpha, yuva420p
};
// Encodes raw RGBA frames (top row first) read from stdin into `out_path`,
// with the container named explicitly so the (temporary) file name's
// extension does not matter.
std::vector<std::string> EncodeCommand(VideoFormat format, int width, int height, const Rate& rate,
                                       const std::string& out_path);

}  // namespace render
