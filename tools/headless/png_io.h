// RGBA8 pictures to and from PNG files (libpng).
//
// PNG stores straight (not premultiplied) alpha with the top row first. The
// caller says which row order its buffer uses; alpha is passed through as is,
// so convert with image_ops.h first where premultiplied data is involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace headless {

enum class RowOrder { kBottomUp, kTopDown };

// Writes `path` directly: for a file the caller owns (a pending file's
// temporary). libpng removes the file it was writing when a write fails.
// *error is libpng's reason, without the name.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, RowOrder order,
              std::string* error = nullptr);
// A PNG a user names: through a headless::PendingFile, so the previous file
// stays until the new one is whole, and a folder, device or FIFO is refused.
bool WritePngReplacing(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                       RowOrder order, std::string* error = nullptr);

// The largest side ReadPng takes; the size is checked against it as soon as
// the header is read, before any pixel memory is allocated.
constexpr int kMaxPngSide = 16384;

// Any PNG (grey, palette, 16-bit, with or without alpha) read as RGBA8; only
// a regular file is opened (headless/file_checks.h). *error says why, without
// the file's name ("it is a folder", "it is 40000x40000, larger than ...").
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba, RowOrder order,
             std::string* error = nullptr);

// True when the file's pHYs chunk gives pixels that are not square (x and y
// differ): a picture stored anamorphically, to be widened by x / y as its
// maker saw it. False for square pixels, no pHYs, or a file that cannot be
// read (which ReadPng then reports).
bool PngHasNonSquarePixels(const std::string& path, unsigned long* x = nullptr, unsigned long* y = nullptr);

}  // namespace headless
