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

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, RowOrder order,
              std::string* error = nullptr);

// The largest side ReadPng takes; the size is checked against it as soon as
// the header is read, before any pixel memory is allocated.
constexpr int kMaxPngSide = 16384;

// Any PNG (grey, palette, 16-bit, with or without alpha) read as RGBA8.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba, RowOrder order,
             std::string* error = nullptr);

}  // namespace headless
