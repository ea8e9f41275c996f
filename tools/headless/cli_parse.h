// Numbers and picture sizes as a host's command line takes them.
//
// Each parser takes the whole text or nothing: "12abc", "", "nan", "inf" and
// overflow are refused, so a typo stops the run instead of quietly becoming a
// different value. The limits belong to the caller, since each tool has its
// own (what a frame may be, how many frames make sense).
#pragma once

#include <string>

namespace headless {

// A base-10 integer from min to max.
bool ParseLong(const std::string& text, long min, long max, long* out);

// A finite number.
bool ParseDouble(const std::string& text, double* out);

// "WxH" or "WXH", each side from min_side to max_side.
bool ParseSize(const std::string& text, long min_side, long max_side, int* width, int* height);

// One argument of a command line: "--name=value" splits into its name and an
// inline value; anything else is the name alone.
struct CommandArg {
    std::string name;
    std::string inlineValue;
    bool hasInline = false;
};
CommandArg SplitCommandArg(const char* arg);

// An option's value: its inline value, or else the next argument (moving *i on
// to it). False when there is neither.
bool TakeOptionValue(const CommandArg& arg, int argc, const char* const* argv, int* i, std::string* value);

// Short number text for messages and listings: 0.5, 30, 1e+06 ("%g").
std::string FormatNumber(double v);

}  // namespace headless
