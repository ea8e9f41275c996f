#include "headless/png_io.h"

#include <png.h>

#include <cstring>

namespace headless {
namespace {

// libpng's simplified API takes a negative row stride for bottom-up buffers.
png_int_32 RowStride(int width, RowOrder order) {
    const png_int_32 stride = static_cast<png_int_32>(width) * 4;
    return order == RowOrder::kBottomUp ? -stride : stride;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, RowOrder order,
              std::string* error) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        if (error) *error = "picture is not " + std::to_string(width) + "x" + std::to_string(height) + " RGBA8";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), RowStride(width, order), nullptr)) {
        if (error) *error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba, RowOrder order,
             std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error) *error = "cannot read " + path + ": " + image.message;
        return false;
    }
    // The header's size, checked before anything is allocated for it: a
    // file of a few hundred bytes may claim 32767x32767.
    if (image.width > png_uint_32(kMaxPngSide) || image.height > png_uint_32(kMaxPngSide)) {
        if (error)
            *error = path + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                     ", larger than " + std::to_string(kMaxPngSide) + " pixels a side";
        png_image_free(&image);
        return false;
    }
    // libpng takes a 16-bit file without gAMA, sRGB or iCCP as linear light;
    // every program that made one (and shows one) means sRGB, as for 8 bits.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), RowStride(static_cast<int>(image.width), order),
                               nullptr)) {
        if (error) *error = "cannot decode " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    *rgba = std::move(pixels);
    return true;
}

}  // namespace headless
