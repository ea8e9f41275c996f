#include "render/ffmpeg_commands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "headless/cli_parse.h"
#include "render/subprocess.h"

namespace render {
namespace {

// key=value lines, as ffprobe's "default" writer prints them.
std::map<std::string, std::string> ParseKeyValues(const std::string& text) {
    std::map<std::string, std::string> kv;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        // A key given twice (a stream's duration, then the file's) keeps the
        // first value that is known.
        if (eq != std::string::npos) {
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            auto found = kv.find(key);
            if (found == kv.end()) kv.emplace(key, value);
            else if (found->second == "N/A") found->second = value;
        }
        start = end + 1;
    }
    return kv;
}

// ffmpeg's words for a demuxer it refused because of -format_whitelist:
// "[hls @ 0x55d0] Format not on whitelist '...'". Empty when it said nothing
// of the kind.
std::string RefusedFormat(const std::string& errors) {
    const size_t at = errors.find("Format not on whitelist");
    if (at == std::string::npos) return "";
    const size_t open = errors.rfind('[', at);
    const size_t space = open == std::string::npos ? std::string::npos : errors.find(" @", open);
    if (space == std::string::npos || space > at) return "?";
    return errors.substr(open + 1, space - open - 1);
}

// `errors` gets what ffprobe said on standard error, also when it succeeded.
Status RunProbe(const std::vector<std::string>& args, const std::string& path, std::string* output,
                std::string* errors = nullptr) {
    Subprocess probe;
    std::string error;
    if (!probe.Start(args, ChildPipe::kFromStdout, &error)) return Fail(kExitEnvironment, error);
    *output = probe.ReadRest();
    const int status = probe.Wait();
    if (errors != nullptr) *errors = probe.ErrorOutput();
    if (status != 0) {
        const std::string format = RefusedFormat(probe.ErrorOutput());
        if (!format.empty())
            return Fail(kExitInput, "cannot read input '" + path + "': it is a '" + format +
                                        "' file, a list that names other files or streams; give the media file itself");
        const std::string why = FfmpegProblem(probe.ErrorOutput());
        return Fail(kExitInput, "cannot read input '" + path + "': " + (why.empty() ? probe.Describe(status) : why));
    }
    return Status::Ok();
}

// ffmpeg's own line without the "[mov,mp4 @ 0x5561...] " tags before it.
std::string WithoutTags(std::string line) {
    while (!line.empty() && line[0] == '[') {
        const size_t close = line.find("] ");
        if (close == std::string::npos || line.find(" @ ") > close) break;
        line.erase(0, close + 2);
    }
    return line;
}

// Lines that name what is wrong with a file, in the user's words; ffmpeg's
// line follows in brackets. The last line ffmpeg prints is often only
// "Invalid data found when processing input".
struct KnownProblem {
    const char* says;   // a phrase in ffmpeg's line
    const char* means;  // what we tell the user ("" : ffmpeg's line alone)
};
const KnownProblem kKnownProblems[] = {
    {"moov atom not found", "the file is incomplete: it ends before its index (cut short while it was written?)"},
    {"partial file", "the file is incomplete: it ends in the middle of its data"},
    // What ffmpeg says when a file ends inside its header or index.
    {"End of file", "the file is incomplete: it ends in the middle of its header or index"},
    {"Picture size", "its header claims a picture size that cannot be"},
    {"Failed to set dimensions", "its header claims a picture size that cannot be"},
    {"Invalid image size", "its header claims a picture size that cannot be"},
};

// The rate to take frames at: a file's real base rate (ffprobe's
// r_frame_rate, the rate all its times fit) when it is a plausible frame
// rate, else its mean rate; 25, as ffmpeg takes, when neither is known.
constexpr double kMostPlausibleFps = 120;
Rate SamplingRate(const std::map<std::string, std::string>& kv) {
    Rate r;
    if (kv.count("r_frame_rate") && ParseRate(kv.at("r_frame_rate"), &r) && r.Value() <= kMostPlausibleFps) return r;
    if (kv.count("avg_frame_rate") && ParseRate(kv.at("avg_frame_rate"), &r)) return r;
    if (kv.count("r_frame_rate") && ParseRate(kv.at("r_frame_rate"), &r)) return r;
    return Rate{25, 1};
}

// Demuxers whose job is to open other files, devices or network streams
// named inside the input (playlists, concatenation lists, manifests, filter
// graphs, image sequences) or to read a device: an input file is read by
// itself alone, so none of them may take it.
const char* const kRefusedDemuxers[] = {
    "hls", "applehttp", "concat", "dash", "imf", "webm_dash_manifest", "lavfi", "sdp", "rtp", "rtsp", "sap",
    "image2", "alsa", "fbdev", "jack", "kmsgrab", "openal", "oss", "pulse", "x11grab", "v4l2", "video4linux2",
    "libcdio", "avisynth", "vapoursynth"};

// Every demuxer this ffmpeg has, less the refused ones, as ffmpeg's
// -format_whitelist takes them; `image2` stays for a still, which is read
// with -pattern_type none. Asked of ffmpeg once.
std::string FormatWhitelist(bool still) {
    static const std::vector<std::string> demuxers = [] {
        std::vector<std::string> names;
        Subprocess list;
        std::string error;
        if (!list.Start({"ffmpeg", "-hide_banner", "-demuxers"}, ChildPipe::kFromStdout, &error)) return names;
        std::istringstream lines(list.ReadRest());
        list.Wait();
        const std::set<std::string> refused(std::begin(kRefusedDemuxers), std::end(kRefusedDemuxers));
        std::string line;
        bool table = false;
        while (std::getline(lines, line)) {
            if (line.find("--") != std::string::npos && line.find_first_not_of(" -") == std::string::npos) {
                table = true;  // the legend ends with " --"
                continue;
            }
            std::istringstream words(line);
            std::string flags, name;
            if (!table || !(words >> flags >> name) || flags.find('D') == std::string::npos) continue;
            // "mov,mp4,m4a,3gp,3g2,mj2": one demuxer under several names.
            std::istringstream each(name);
            std::string one;
            while (std::getline(each, one, ','))
                if (!one.empty() && refused.count(one) == 0) names.push_back(one);
        }
        return names;
    }();
    std::string text = still ? "image2" : "";
    for (const std::string& name : demuxers) text += (text.empty() ? "" : ",") + name;
    return text;
}

}  // namespace

std::string FfmpegProblem(const std::string& errors) {
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(WithoutTags(line));
    }
    for (const KnownProblem& known : kKnownProblems)
        for (const std::string& line : lines)
            if (line.find(known.says) != std::string::npos)
                return *known.means ? std::string(known.means) + " (" + line + ")" : line;
    return lines.empty() ? "" : lines.back();
}

bool ParseRate(const std::string& text, Rate* out) {
    const size_t slash = text.find('/');
    Rate r;
    if (slash != std::string::npos) {
        if (!headless::ParseLong(text.substr(0, slash), 1, LONG_MAX, &r.num) ||
            !headless::ParseLong(text.substr(slash + 1), 1, LONG_MAX, &r.den))
            return false;
    } else {
        double v = 0;
        if (!headless::ParseDouble(text, &v) || v <= 0 || v > 1000) return false;
        r.den = 1000;
        r.num = std::lround(v * 1000);
    }
    if (r.num <= 0 || r.den <= 0 || r.Value() > 1000) return false;
    const long g = std::gcd(r.num, r.den);
    r.num /= g;
    r.den /= g;
    *out = r;
    return true;
}

std::string FileUrl(const std::string& path) { return "file:" + path; }

// Options that go before the input's name, and the name itself. A camera's
// name is never outside text: the caller builds /dev/videoN from a number.
// A file is read as itself alone: through the file protocol only (pipe for
// ffmpeg's own use), by a demuxer that opens nothing else.
static void InputOptions(const DecodeChoices& how, std::vector<std::string>* a) {
    if (how.camera) {
        for (const char* x : {"-f", "v4l2"}) a->push_back(x);
        return;
    }
    for (const char* x : {"-protocol_whitelist", "file,pipe"}) a->push_back(x);
    const std::string formats = FormatWhitelist(how.still);
    if (!formats.empty()) {
        a->push_back("-format_whitelist");
        a->push_back(formats);
    }
    if (how.still)
        for (const char* x : {"-f", "image2", "-pattern_type", "none"}) a->push_back(x);
}
static std::string InputName(const DecodeChoices& how, const std::string& path) {
    return how.camera ? path : FileUrl(path);
}

Status ProbeVideo(const std::string& path, const DecodeChoices& how, VideoInfo* info) {
    std::vector<std::string> base = {"ffprobe", "-v", "error", "-select_streams", "v:0"};
    InputOptions(how, &base);
    std::vector<std::string> args = base;
    // A photo's EXIF orientation comes as a display matrix (rotation and
    // mirroring) of its one frame, which ffmpeg applies as it does a video's:
    // its rotation turns the size the frames arrive with.
    std::string entries =
        "stream=codec_name,width,height,sample_aspect_ratio,avg_frame_rate,r_frame_rate,nb_frames,duration:"
        "stream_tags=alpha_mode:stream_side_data=rotation:format=duration,format_name";
    if (how.still) {
        entries += ":frame_side_data=rotation";
        for (const char* a : {"-read_intervals", "%+#1"}) args.push_back(a);
    }
    for (const std::string& a : {std::string("-show_entries"), entries, std::string("-of"),
                                 std::string("default=noprint_wrappers=1")})
        args.push_back(a);
    args.push_back(InputName(how, path));
    std::string out, errors;
    if (Status s = RunProbe(args, path, &out, &errors); !s.ok()) return s;
    const auto kv = ParseKeyValues(out);
    long w = 0, h = 0;
    if (!kv.count("width") || !kv.count("height") || !headless::ParseLong(kv.at("width"), 1, LONG_MAX, &w) ||
        !headless::ParseLong(kv.at("height"), 1, LONG_MAX, &h)) {
        // ffprobe finds a stream of 0x0 in a picture whose header it refused.
        const std::string why = FfmpegProblem(errors);
        return Fail(kExitInput, "cannot read input '" + path + "': " + (why.empty() ? "no video stream in it" : why));
    }
    VideoInfo v;
    v.how = how;
    // Non-square pixels (an anamorphic clip, DV, DVD): the stored width is
    // widened or narrowed to what the picture's maker saw.
    long sar_num = 1, sar_den = 1;
    const std::string sar = kv.count("sample_aspect_ratio") ? kv.at("sample_aspect_ratio") : "";
    const size_t colon = sar.find(':');
    if (colon != std::string::npos && headless::ParseLong(sar.substr(0, colon), 1, 1000000, &sar_num) &&
        headless::ParseLong(sar.substr(colon + 1), 1, 1000000, &sar_den) && sar_num != sar_den) {
        w = std::max(1L, std::lround(double(w) * double(sar_num) / double(sar_den)));
        v.shapeNote = "pixels " + std::to_string(sar_num) + ":" + std::to_string(sar_den) + " shown square";
    } else {
        sar_num = sar_den = 1;
    }
    if (w > 16384 || h > 16384)
        return Fail(kExitInput, "input '" + path + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than 16384");
    // Footage shot upright on a phone is stored on its side with a display
    // rotation; ffmpeg turns the decoded frames upright, so a quarter turn
    // swaps the sides the frames arrive with.
    long rotation = 0;
    if (kv.count("rotation") && headless::ParseLong(kv.at("rotation"), -360, 360, &rotation)) {
        v.rotation = static_cast<int>(((rotation % 360) + 360) % 360);
        if (v.rotation == 90 || v.rotation == 270) std::swap(w, h);
    }
    if (sar_num != sar_den)  // after ffmpeg's rotation, which turns the pixels' shape too
        v.shapeFilter = "scale=" + std::to_string(w) + ":" + std::to_string(h) + ",setsar=1";
    v.width = static_cast<int>(w);
    v.height = static_cast<int>(h);
    v.codec = kv.count("codec_name") ? kv.at("codec_name") : "";
    v.rate = SamplingRate(kv);
    long frames = -1;
    if (kv.count("nb_frames") && headless::ParseLong(kv.at("nb_frames"), 1, LONG_MAX, &frames)) v.frames = frames;
    v.alpha_side_channel = (v.codec == "vp8" || v.codec == "vp9") && kv.count("TAG:alpha_mode") &&
                           kv.at("TAG:alpha_mode") == "1";
    v.loop_by_restart = how.loop && kv.count("format_name") && kv.at("format_name") == "mpegts";

    // Matroska and WebM do not store a frame count: count the packets.
    if (v.frames < 0 && !how.still && !how.camera && CountVideoPackets(path, how, &frames).ok()) v.frames = frames;
    // A variable-rate file's frames spread over more time than their number
    // at `rate` fills: taken at their times, there are more frames.
    v.framesAtRate = v.frames;
    double duration = 0;
    if (!how.still && !how.camera && kv.count("duration") && headless::ParseDouble(kv.at("duration"), &duration) &&
        duration > 0 && duration * v.rate.Value() < double(LONG_MAX / 2)) {
        const long timed = std::lround(duration * v.rate.Value());
        if (v.frames < 0 || timed > v.frames + 1) v.framesAtRate = timed;
    }
    *info = v;
    return Status::Ok();
}

Status CountVideoPackets(const std::string& path, const DecodeChoices& how, long* packets) {
    std::vector<std::string> args = {"ffprobe", "-v", "error", "-select_streams", "v:0"};
    InputOptions(how, &args);
    for (const char* a : {"-count_packets", "-show_entries", "stream=nb_read_packets", "-of", "default=noprint_wrappers=1"})
        args.push_back(a);
    args.push_back(FileUrl(path));
    std::string out;
    if (Status s = RunProbe(args, path, &out); !s.ok()) return s;
    const auto counted = ParseKeyValues(out);
    if (!counted.count("nb_read_packets") || !headless::ParseLong(counted.at("nb_read_packets"), 0, LONG_MAX, packets))
        return Fail(kExitInput, "cannot read input '" + path + "': no video stream in it");
    return Status::Ok();
}

std::vector<std::string> DecodeCommand(const std::string& path, const VideoInfo& info, const Rate* resample,
                                       long max_frames) {
    std::vector<std::string> a = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
    if (info.alpha_side_channel) {
        a.push_back("-c:v");
        a.push_back(info.codec == "vp8" ? "libvpx" : "libvpx-vp9");
    }
    if (info.how.loop && !info.loop_by_restart)
        for (const char* x : {"-stream_loop", "-1"}) a.push_back(x);
    InputOptions(info.how, &a);
    a.push_back("-i");
    a.push_back(InputName(info.how, path));
    for (const char* x : {"-map", "0:v:0", "-an", "-sn", "-dn"}) a.push_back(x);
    // Numbers and fixed words only: never outside text in a filter graph.
    std::string filters = info.shapeFilter;
    if (!info.how.keyFilter.empty()) filters += (filters.empty() ? "" : ",") + info.how.keyFilter;
    // Frames at their presentation times: a variable-rate file keeps its
    // timing, a constant-rate one passes unchanged.
    const Rate* rate = resample != nullptr ? resample : info.how.still || info.how.camera ? nullptr : &info.rate;
    if (rate != nullptr) filters += (filters.empty() ? "" : ",") + std::string("fps=") + rate->Text();
    if (!filters.empty()) {
        a.push_back("-vf");
        a.push_back(filters);
    }
    if (max_frames > 0) {
        a.push_back("-frames:v");
        a.push_back(std::to_string(max_frames));
    }
    // One output frame per decoded frame: no duplication to a constant rate.
    for (const char* x : {"-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"}) a.push_back(x);
    return a;
}

std::vector<std::string> EncodeCommand(VideoFormat format, int width, int height, const Rate& rate,
                                       const std::string& out_path) {
    std::vector<std::string> a = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                  "-f", "rawvideo", "-pix_fmt", "rgba",
                                  "-video_size", std::to_string(width) + "x" + std::to_string(height),
                                  "-framerate", rate.Text(), "-i", "pipe:0", "-an"};
    const char* const* rest = nullptr;
    static const char* const kMp4[] = {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p",
                                       "-movflags", "+faststart", "-f", "mp4", nullptr};
    static const char* const kMov[] = {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le",
                                       "-alpha_bits", "16", "-vendor", "apl0", "-f", "mov", nullptr};
    static const char* const kWebm[] = {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-crf", "30", "-b:v", "0",
                                        "-deadline", "good", "-cpu-used", "4", "-row-mt", "1", "-f", "webm", nullptr};
    switch (format) {
        case VideoFormat::kMp4H264: rest = kMp4; break;
        case VideoFormat::kMovProRes4444: rest = kMov; break;
        case VideoFormat::kWebmVp9Alpha: rest = kWebm; break;
    }
    for (; *rest != nullptr; ++rest) a.push_back(*rest);
    a.push_back(FileUrl(out_path));
    return a;
}

}  // namespace render
