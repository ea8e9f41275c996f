/*
 * Whole-text number parsers built on strtol and strtod: each checks errno and that the end pointer
 * reached the terminator, and writes its outputs only on success.
 */
#include "headless/cli_parse.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace headless {

bool ParseLong(const std::string& text, long min, long max, long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

bool ParseDouble(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // strtod accepts "nan" and "inf", so isfinite refuses them here; overflow sets ERANGE and is
    // refused through errno.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool ParseSize(const std::string& text, long min_side, long max_side, int* width, int* height) {
    // The first x or X splits the text: "640x360" gives 640 and 360, while "640x" leaves an empty
    // height, which ParseLong refuses.
    const size_t x = text.find_first_of("xX");
    long w = 0, h = 0;
    if (x == std::string::npos || !ParseLong(text.substr(0, x), min_side, max_side, &w) ||
        !ParseLong(text.substr(x + 1), min_side, max_side, &h))
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

std::string FormatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace headless
