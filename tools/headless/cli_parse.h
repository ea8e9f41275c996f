// Numbers and picture sizes as a host's command line takes them.
//
// Each parser takes the whole text or nothing: "12abc", "", "nan", "inf" and
// overflow are refused, so a typo stops the run instead of quietly becoming a
// different value. The limits belong to the caller, since each tool has its
// own (what a frame may be, how many frames make sense). The options
// themselves are read by command_line.h.
#pragma once

#include <string>

namespace headless {

// A base-10 integer from min to max.
bool ParseLong(const std::string& text, long min, long max, long* out);

// A finite number.
bool ParseDouble(const std::string& text, double* out);

// "WxH" or "WXH", each side from min_side to max_side.
bool ParseSize(const std::string& text, long min_side, long max_side, int* width, int* height);

// Short number text for messages and listings: 0.5, 30, 1e+06 ("%g").
std::string FormatNumber(double v);

}  // namespace headless
