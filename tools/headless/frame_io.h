// The host's side of a frame: the input texture it hands the plug-in and the
// framebuffer it asks the plug-in to draw into. Both are made with the host's
// own GL table and leave every binding as they found it.
//
// Pixel rows are bottom-up everywhere in this header (row 0 is the bottom of
// the picture, as GL stores it). png_io.h converts to and from top-down files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ffgl_abi.h"

namespace headless {

// What a real host might leave in the padding of a hardware-sized texture: a
// plug-in that samples outside the picture shows this magenta.
constexpr uint8_t kPaddingRgba[4] = {255, 0, 255, 255};

// An RGBA8 texture of hardware size HW×HH holding a W×H picture in its
// bottom-left corner; the rest is kPaddingRgba. Linear filtering, clamp to edge.
class InputTexture {
public:
    InputTexture() = default;
    ~InputTexture();
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    // Allocates (or reallocates) the texture. hwWidth/hwHeight of 0 mean the
    // picture size. Fails when the hardware size is smaller than the picture.
    bool Create(int width, int height, int hwWidth, int hwHeight, std::string* error = nullptr);
    // Uploads a W×H premultiplied RGBA8 picture, bottom-up rows, plus padding.
    bool Upload(const std::vector<uint8_t>& rgba, std::string* error = nullptr);
    // Replaces the W×H picture in place (glTexSubImage2D straight from
    // `rgba`, W*H*4 bytes): no copy and no reallocation, for a host that
    // uploads every frame. The padding keeps what the last Upload put there.
    void Update(const uint8_t* rgba);
    void Destroy();

    uint32_t Handle() const { return handle_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int HardwareWidth() const { return hw_width_; }
    int HardwareHeight() const { return hw_height_; }
    // The description handed to code 17.
    ffgl::FFGLTextureStruct Describe() const;

private:
    uint32_t handle_ = 0;
    int width_ = 0, height_ = 0, hw_width_ = 0, hw_height_ = 0;
};

// An RGBA8 colour texture attached to a framebuffer object, or RGBA32F for a
// host that composes in floating point (and a test that must see NaN, or a
// value above 1, that an 8-bit target would clamp away).
class HostFramebuffer {
public:
    enum class Format { kRgba8, kRgba32F };

    HostFramebuffer() = default;
    ~HostFramebuffer();
    HostFramebuffer(const HostFramebuffer&) = delete;
    HostFramebuffer& operator=(const HostFramebuffer&) = delete;

    bool Create(int width, int height, std::string* error = nullptr, Format format = Format::kRgba8);
    void Destroy();
    // Clears the whole framebuffer (premultiplied colour).
    void Clear(float r, float g, float b, float a);
    // The whole framebuffer as RGBA8, bottom-up rows.
    std::vector<uint8_t> ReadRgba() const;
    // The same into width × height × 4 bytes the caller holds: no allocation,
    // for a host reading back every frame.
    void ReadRgbaInto(uint8_t* out) const;
    // The whole framebuffer as floats, 4 per pixel, bottom-up rows (exact for kRgba32F).
    std::vector<float> ReadRgbaFloat() const;

    uint32_t Fbo() const { return fbo_; }
    uint32_t ColorTexture() const { return texture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    uint32_t fbo_ = 0, texture_ = 0;
    int width_ = 0, height_ = 0;
};

// Reads any texture's level 0 region (x, y, w, h) as RGBA8, bottom-up rows, by
// attaching it to a temporary framebuffer. Used to check what a host uploaded.
std::vector<uint8_t> ReadTextureRgba(uint32_t texture, int x, int y, int w, int h);

}  // namespace headless
