/*
 * Scales RGBA pictures with a separable triangle filter. Taps precomputes, for each output pixel
 * on one axis, its source indices and normalised weights. Resample applies them across rows and
 * then down columns in float. StretchPicture scales to the exact target size and rounds back to
 * bytes. FitPicture keeps the aspect ratio, scales through StretchPicture and centres the result
 * on a transparent target of the requested size.
 */
#include "render/fit_picture.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

// Resamples one axis with a triangle (linear) filter whose width grows with
// the reduction, so shrinking averages every source pixel instead of
// skipping some.
struct Tap {
    int index;
    float weight;
};

// Support is one source pixel when enlarging and the reduction factor when shrinking. For src 8
// and dst 2: scale 4, output 0 centres at 1.5 and takes sources -2..5 with weights rising from
// 0.125. Indices past an edge clamp to 0 or src-1, repeating the border pixel. Each list is
// normalised to sum 1.
std::vector<std::vector<Tap>> Taps(int src, int dst) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(dst));
    const double scale = double(src) / double(dst);
    const double support = std::max(1.0, scale);
    for (int i = 0; i < dst; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int lo = static_cast<int>(std::floor(centre - support));
        const int hi = static_cast<int>(std::ceil(centre + support));
        double sum = 0;
        for (int s = lo; s <= hi; ++s) {
            const double w = 1.0 - std::fabs(s - centre) / support;
            if (w <= 0) continue;
            taps[i].push_back({std::clamp(s, 0, src - 1), static_cast<float>(w)});
            sum += w;
        }
        for (Tap& t : taps[i]) t.weight = static_cast<float>(t.weight / sum);
    }
    return taps;
}

// The horizontal pass writes mid (nw by h) and the vertical pass reads it; both sums rely on the
// vectors starting at zero.
std::vector<float> Resample(const std::vector<float>& in, int w, int h, int nw, int nh) {
    const auto tx = Taps(w, nw);
    std::vector<float> mid(size_t(nw) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < nw; ++x)
            for (const Tap& t : tx[x])
                for (int c = 0; c < 4; ++c) mid[(size_t(y) * nw + x) * 4 + c] += t.weight * in[(size_t(y) * w + t.index) * 4 + c];
    const auto ty = Taps(h, nh);
    std::vector<float> out(size_t(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
        for (const Tap& t : ty[y])
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) out[(size_t(y) * nw + x) * 4 + c] += t.weight * mid[(size_t(t.index) * nw + x) * 4 + c];
    return out;
}

}  // namespace

std::vector<uint8_t> StretchPicture(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh) {
    // Equal sizes return the input as it is, with no resampling or rounding.
    if (sw == dw && sh == dh) return src;
    const std::vector<float> scaled = Resample(std::vector<float>(src.begin(), src.end()), sw, sh, dw, dh);
    std::vector<uint8_t> out(size_t(dw) * dh * 4);
    for (size_t i = 0; i < out.size(); i += 4) {
        // Alpha is rounded first because each colour channel is then clamped to the range
        // 0..alpha.
        out[i + 3] = static_cast<uint8_t>(std::clamp(std::lround(scaled[i + 3]), 0L, 255L));
        // Rounding must not lift a colour above its alpha.
        for (size_t c = 0; c < 3; ++c)
            out[i + c] = static_cast<uint8_t>(std::clamp(std::lround(scaled[i + c]), 0L, long(out[i + 3])));
    }
    return out;
}

std::vector<uint8_t> FitPicture(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh) {
    if (sw == dw && sh == dh) return src;
    // The smaller ratio lets the whole picture fit: 400x200 into 100x100 gives scale 0.25, so
    // 100x50, placed at oy 25.
    const double scale = std::min(double(dw) / sw, double(dh) / sh);
    const int nw = std::clamp(static_cast<int>(std::lround(sw * scale)), 1, dw);
    const int nh = std::clamp(static_cast<int>(std::lround(sh * scale)), 1, dh);
    const std::vector<uint8_t> scaled = StretchPicture(src, sw, sh, nw, nh);
    // Pixels outside the scaled picture stay all zero, transparent black.
    std::vector<uint8_t> out(size_t(dw) * dh * 4, 0);
    const int ox = (dw - nw) / 2, oy = (dh - nh) / 2;
    for (int y = 0; y < nh; ++y)
        std::copy_n(&scaled[size_t(y) * nw * 4], size_t(nw) * 4, &out[(size_t(y + oy) * dw + ox) * 4]);
    return out;
}

}  // namespace render
