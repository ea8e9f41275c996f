// Reading the analysis fields back from an instance, and the small synthetic
// pictures the field tests feed it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gpu/render_target.h"
#include "host/gl.h"

// A render target's contents as floats, bottom-up rows.
struct FloatImage {
    int width = 0, height = 0;
    std::vector<float> rgba;

    float At(int x, int y, int channel) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + channel]; }
    float Min(int channel) const { return Fold(channel, [](float a, float b) { return std::min(a, b); }); }
    float Max(int channel) const { return Fold(channel, [](float a, float b) { return std::max(a, b); }); }
    // Mean of a channel over the texels where `where` holds a value above `threshold`.
    float MeanWhere(int channel, const FloatImage& where, int whereChannel, float threshold) const {
        double sum = 0.0;
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (where.At(x, y, whereChannel) > threshold) {
                    sum += At(x, y, channel);
                    ++n;
                }
            }
        }
        return n > 0 ? static_cast<float>(sum / n) : 0.0f;
    }

private:
    template <class F>
    float Fold(int channel, F f) const {
        float v = At(0, 0, channel);
        for (size_t i = channel; i < rgba.size(); i += 4) v = f(v, rgba[i]);
        return v;
    }
};

inline FloatImage ReadTarget(const fx::RenderTarget& t) {
    FloatImage image;
    image.width = t.Width();
    image.height = t.Height();
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0.0f);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.Framebuffer());
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_FLOAT, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

inline const fx::RenderTarget& Newest(const fx::TargetPair& pair) { return pair.target[pair.index]; }

// Premultiplied RGBA8 pictures, bottom-up rows.
struct Rgba8 {
    uint8_t r, g, b, a;
};

inline std::vector<uint8_t> UniformPicture(int w, int h, Rgba8 c) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return px;
}

inline void Paint(std::vector<uint8_t>& px, int w, int x, int y, Rgba8 c) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = c.a;
}

// An opaque disc with an anti-aliased rim and a brightness texture that moves
// with it, on a transparent background: something the optical flow can track.
inline std::vector<uint8_t> TexturedDisc(int w, int h, double cx, double cy, double radius) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double cover = std::min(1.0, std::max(0.0, radius + 0.5 - std::sqrt(dx * dx + dy * dy)));
            if (cover <= 0.0) continue;
            const double shade = 0.55 + 0.3 * std::sin(dx * 0.7) * std::cos(dy * 0.9);
            const auto v = static_cast<uint8_t>(std::lround(255.0 * shade * cover));
            Paint(px, w, x, y, {v, v, v, static_cast<uint8_t>(std::lround(255.0 * cover))});
        }
    }
    return px;
}
