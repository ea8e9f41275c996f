// Golden files: renders and field read-backs made by an earlier build, kept under
// tests/golden/ and compared against by the tests. They are rewritten only when
// NACREL_UPDATE_GOLDENS is set (scripts/update-goldens.sh), never by a plain run.
// A test that includes this defines NACREL_GOLDEN_DIR.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace golden {

inline bool Updating() { return std::getenv("NACREL_UPDATE_GOLDENS") != nullptr; }

// `name` relative to tests/golden/, e.g. "frames/liquid_full.png".
inline std::string Path(const std::string& name) { return std::string(NACREL_GOLDEN_DIR) + "/" + name; }

// Half-float images (the analysis fields' own format, so a read-back is stored
// exactly): "NHF1", width and height as little-endian uint32, then RGBA halves,
// bottom-up rows.
struct HalfImage {
    int width = 0, height = 0;
    std::vector<uint16_t> rgba;
};

inline float HalfToFloat(uint16_t h) {
    const int sign = (h >> 15) & 1, exponent = (h >> 10) & 0x1f, mantissa = h & 0x3ff;
    float v;
    if (exponent == 0) v = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31) v = mantissa ? NAN : INFINITY;
    else v = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return sign ? -v : v;
}

inline bool WriteHalfImage(const std::string& path, const HalfImage& image, std::string* error) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t size[2] = {static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height)};
    out.write("NHF1", 4);
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    out.write(reinterpret_cast<const char*>(image.rgba.data()),
              static_cast<std::streamsize>(image.rgba.size() * sizeof(uint16_t)));
    if (!out) *error = "cannot write " + path;
    return static_cast<bool>(out);
}

inline bool ReadHalfImage(const std::string& path, HalfImage* image, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    uint32_t size[2] = {};
    in.read(magic, 4);
    in.read(reinterpret_cast<char*>(size), sizeof size);
    if (!in || std::memcmp(magic, "NHF1", 4) != 0 || size[0] > 4096 || size[1] > 4096) {
        *error = "cannot read " + path;
        return false;
    }
    image->width = static_cast<int>(size[0]);
    image->height = static_cast<int>(size[1]);
    image->rgba.assign(static_cast<size_t>(size[0]) * size[1] * 4, 0);
    in.read(reinterpret_cast<char*>(image->rgba.data()),
            static_cast<std::streamsize>(image->rgba.size() * sizeof(uint16_t)));
    if (!in) *error = "short file " + path;
    return static_cast<bool>(in);
}

}  // namespace golden
