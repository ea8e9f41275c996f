// Numbered file names such as `frames/%04d.png`, for image sequences in and
// out. The pattern is parsed here and numbers are put in by our own code: it
// is never handed to printf, so a name with other `%` signs can neither read
// stray arguments nor write through `%n`.
#pragma once

#include <string>

namespace render {

class SequencePattern {
public:
    // Accepts exactly one `%d`, `%Nd` or `%0Nd` (N from 1 to 9); `%%` is a
    // literal percent sign. False for anything else.
    static bool Parse(const std::string& text, SequencePattern* out);

    // How many `%d`, `%Nd` or `%0Nd` the text holds (`%%` is none): a name
    // with two or more is neither one file nor one sequence.
    static int CountNumbers(const std::string& text);

    // `number` >= 0.
    std::string Format(long number) const;
    // Whether `name` is one of the pattern's names (exactly as Format writes
    // it), and its number.
    bool Matches(const std::string& name, long* number) const;
    // The folder the names are in, as the pattern spells it ("" for the
    // working folder; the pattern's part before its last '/').
    std::string Folder() const;
    const std::string& Text() const { return text_; }

private:
    std::string text_, prefix_, suffix_;
    int width_ = 0;
    bool zero_pad_ = false;
};

}  // namespace render
