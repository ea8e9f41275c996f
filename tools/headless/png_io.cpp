#include "headless/png_io.h"

#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "headless/file_checks.h"
#include "headless/pending_file.h"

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
        if (error) *error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePngReplacing(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                       RowOrder order, std::string* error) {
    std::string why;
    PendingFile file;
    if (!file.Reserve(path, &why)) {
        if (error) *error = why;
        return false;
    }
    if (!WritePng(file.TempPath(), width, height, rgba, order, &why)) {
        if (error) *error = "cannot write '" + path + "': " + why;
        return false;
    }
    if (!file.Commit(&why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

namespace {

// Closes the file a PNG is read from on every way out.
struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

}  // namespace

bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba, RowOrder order,
             std::string* error) {
    std::string why;
    const int fd = OpenRegularFile(path, &why);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (file == nullptr) {
        if (fd >= 0) close(fd);
        if (error) *error = why.empty() ? std::strerror(errno) : why;
        return false;
    }
    const FileCloser closer{file};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file)) {
        if (error) *error = image.message;
        return false;
    }
    // The header's size, checked before anything is allocated for it: a
    // file of a few hundred bytes may claim 32767x32767.
    if (image.width > png_uint_32(kMaxPngSide) || image.height > png_uint_32(kMaxPngSide)) {
        if (error)
            *error = "it is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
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
        if (error) *error = std::string("cannot decode it: ") + image.message;
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    *rgba = std::move(pixels);
    return true;
}

bool PngHasNonSquarePixels(const std::string& path, unsigned long* x_out, unsigned long* y_out) {
    std::string why;
    const int fd = OpenRegularFile(path, &why);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (file == nullptr) {
        if (fd >= 0) close(fd);
        return false;
    }
    const FileCloser closer{file};
    // The simplified API does not show the chunk: the header and the chunks
    // before the pixels are read with the low-level one, quietly (its
    // warnings are for ReadPng to meet, and its errors jump back here).
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    volatile bool non_square = false;  // kept across a jump back
    volatile png_uint_32 x = 0, y = 0;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_uint_32 px = 0, py = 0;
        int unit = 0;
        if (png_get_pHYs(png, info, &px, &py, &unit) != 0) {
            non_square = px > 0 && py > 0 && px != py;
            x = px;
            y = py;
        }
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (non_square && x_out != nullptr) *x_out = x;
    if (non_square && y_out != nullptr) *y_out = y;
    return non_square;
}

}  // namespace headless
