/*
 * Walks the string byte by byte, copying printable bytes and bytes of 0x80 and above as they are,
 * and turning every other byte into visible backslash text.
 */
#include "headless/printable.h"

#include <cstdio>

namespace headless {

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            char buf[8];
            // Two hex digits, zero-padded: 0x1b becomes the four characters \x1b, which with the
            // terminator fit easily in buf.
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        }
    }
    return out;
}

}  // namespace headless
