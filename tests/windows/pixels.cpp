/*
 * Computes statistics over RGBA8 byte vectors, four bytes per pixel with alpha at offset 3; a
 * trailing partial pixel is ignored. The masked means walk output and input together and average a
 * per-pixel value only where the input alpha is 255. The corner helpers find each corner's alpha
 * byte, and a picture too small for it shows -1 or fails.
 */
#include "pixels.h"

#include <algorithm>

namespace wintest {

size_t InvalidPremultiplied(const std::vector<uint8_t>& rgba) {
    size_t invalid = 0;
    // A pixel counts once when its largest colour channel exceeds its alpha, e.g. (200, 10, 10,
    // 180).
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) invalid += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) > rgba[i + 3];
    return invalid;
}

double CoveredFraction(const std::vector<uint8_t>& rgba, uint8_t threshold) {
    if (rgba.empty()) return 0.0;
    size_t covered = 0;
    // Starts at offset 3 to visit only alpha bytes; the threshold is strict, and the count is
    // divided by the whole number of pixels.
    for (size_t i = 3; i < rgba.size(); i += 4) covered += rgba[i] > threshold;
    return static_cast<double>(covered) / static_cast<double>(rgba.size() / 4);
}

namespace {

template <class Value>
double MeanWhereInputOpaque(const std::vector<uint8_t>& out, const std::vector<uint8_t>& in, Value value) {
    double sum = 0.0;
    size_t n = 0;
    // Stops at the shorter vector; with no opaque input pixel the mean is 0.0.
    for (size_t i = 0; i + 3 < out.size() && i + 3 < in.size(); i += 4) {
        if (in[i + 3] != 255) continue;
        sum += value(&out[i]);
        ++n;
    }
    return n ? sum / static_cast<double>(n) : 0.0;
}

}  // namespace

double MeanAlphaWhereInputOpaque(const std::vector<uint8_t>& out, const std::vector<uint8_t>& in) {
    return MeanWhereInputOpaque(out, in, [](const uint8_t* px) { return double(px[3]); });
}

double WarmthWhereInputOpaque(const std::vector<uint8_t>& out, const std::vector<uint8_t>& in) {
    return MeanWhereInputOpaque(out, in, [](const uint8_t* px) { return double(px[0]) - double(px[2]); });
}

namespace {

// Bit 0 picks the right column and bit 1 the last row; for 80x60, corner 3 gives (59 * 80 + 79) *
// 4 + 3 = 19199.
size_t CornerIndex(int corner, int width, int height) {
    const size_t x = (corner & 1) ? size_t(width - 1) : 0;
    const size_t y = (corner & 2) ? size_t(height - 1) : 0;
    return (y * size_t(width) + x) * 4 + 3;
}

}  // namespace

std::string CornerAlphas(const std::vector<uint8_t>& rgba, int width, int height) {
    std::string s;
    for (int c = 0; c < 4; ++c) {
        const size_t i = CornerIndex(c, width, height);
        // An index past the end is shown as -1.
        s += (c ? " " : "") + std::to_string(i < rgba.size() ? rgba[i] : -1);
    }
    return s;
}

bool CornersTransparent(const std::vector<uint8_t>& rgba, int width, int height) {
    for (int c = 0; c < 4; ++c) {
        const size_t i = CornerIndex(c, width, height);
        // An index past the end counts as not transparent.
        if (i >= rgba.size() || rgba[i] != 0) return false;
    }
    return true;
}

}  // namespace wintest
