// Outside text made safe to print in a one-line message.
//
// File names, parameter names and the contents of files reach error messages;
// a control character in them (a newline, an escape sequence that moves the
// terminal's cursor or retitles its window) must not act on the terminal or
// split the message. Every tool passes its messages through here on the way
// out.
#pragma once

#include <string>

namespace headless {

// Control characters (below 0x20, and 0x7f) as \n, \r, \t or \xNN; a
// backslash stays as it is. Other bytes, UTF-8 included, pass unchanged.
std::string Printable(const std::string& text);

}  // namespace headless
