/*
 * Parses a numbered file name into the text before and after its one decimal conversion, a width
 * and a pad character, then writes numbers into it and recognises names it would write. Parse
 * fills the fields that Format, Matches and FolderPart read. CountNumbers scans raw text
 * independently with the same conversion grammar, counting instead of rejecting.
 */
#include "render/sequence_pattern.h"

#include "headless/cli_parse.h"

namespace render {

// Built in a local and copied to *out only on success, so *out is untouched on false; "f/%04d.png"
// gives prefix "f/", width 4, zero padding and suffix ".png".
bool SequencePattern::Parse(const std::string& text, SequencePattern* out) {
    SequencePattern p;
    p.text_ = text;
    bool found = false;
    std::string* part = &p.prefix_;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *part += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            *part += '%';
            ++i;
            continue;
        }
        if (found) return false;  // a second conversion
        size_t j = i + 1;
        if (j < text.size() && text[j] == '0') {
            p.zero_pad_ = true;
            ++j;
        }
        // The width is a single digit: "%10d" takes 1 as the width, then finds '0' where 'd' must
        // be and fails.
        if (j < text.size() && text[j] >= '1' && text[j] <= '9') p.width_ = text[j++] - '0';
        if (j >= text.size() || text[j] != 'd') return false;
        found = true;
        part = &p.suffix_;
        i = j;
    }
    if (!found) return false;
    *out = p;
    return true;
}

// A '%' that does not start a conversion is skipped rather than refused, and "%d%d" counts 2.
int SequencePattern::CountNumbers(const std::string& text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        if (j < text.size() && text[j] == '0') ++j;
        if (j < text.size() && text[j] >= '1' && text[j] <= '9') ++j;
        if (j < text.size() && text[j] == 'd') {
            ++count;
            i = j;
        }
    }
    return count;
}

std::string SequencePattern::Format(long number) const {
    std::string digits = std::to_string(number);
    const size_t width = static_cast<size_t>(width_);
    // Padding only widens: with width 4 and zero padding 7 becomes "0007", while 12345 stays
    // whole; without zero padding 7 becomes three spaces and "7".
    if (digits.size() < width) digits.insert(0, width - digits.size(), zero_pad_ ? '0' : ' ');
    return prefix_ + digits + suffix_;
}

// Checks the prefix and suffix, takes the digits between them (leading spaces allowed) and then
// requires that Format gives back the exact name, so "f/7.png" fails against "f/%04d.png" because
// Format(7) is "f/0007.png".
bool SequencePattern::Matches(const std::string& path, long* number) const {
    if (path.size() <= prefix_.size() + suffix_.size() || path.compare(0, prefix_.size(), prefix_) != 0 ||
        path.compare(path.size() - suffix_.size(), suffix_.size(), suffix_) != 0)
        return false;
    const std::string middle = path.substr(prefix_.size(), path.size() - prefix_.size() - suffix_.size());
    const size_t digits = middle.find_first_not_of(' ');
    // An all-space or empty middle, more than 18 digits, or anything other than digits after the
    // spaces is refused before stol is called.
    if (digits == std::string::npos || middle.size() - digits > 18 ||
        middle.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    const long n = std::stol(middle.substr(digits));
    if (Format(n) != path) return false;
    *number = n;
    return true;
}

// False when the suffix holds a '/', which puts the number inside a folder name; the folder keeps
// its trailing slash, so "frames/%04d.png" gives "frames/".
bool SequencePattern::FolderPart(std::string* folder) const {
    if (suffix_.find('/') != std::string::npos) return false;
    const size_t slash = prefix_.find_last_of('/');
    *folder = slash == std::string::npos ? "" : prefix_.substr(0, slash + 1);
    return true;
}

}  // namespace render
