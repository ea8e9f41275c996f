// Pixel statistics over premultiplied RGBA8 pictures (bottom-up rows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wintest {

// Pixels whose colour exceeds their alpha: never valid premultiplied output.
size_t InvalidPremultiplied(const std::vector<uint8_t>& rgba);
// Fraction of pixels with alpha above `threshold`.
double CoveredFraction(const std::vector<uint8_t>& rgba, uint8_t threshold = 8);
// Mean alpha of the output where the input is fully opaque.
double MeanAlphaWhereInputOpaque(const std::vector<uint8_t>& out, const std::vector<uint8_t>& in);
// Mean of red minus blue where the input is fully opaque (warm > 0 > cool).
double WarmthWhereInputOpaque(const std::vector<uint8_t>& out, const std::vector<uint8_t>& in);
// Alpha of the four corner pixels, as "a b c d".
std::string CornerAlphas(const std::vector<uint8_t>& rgba, int width, int height);
bool CornersTransparent(const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace wintest
