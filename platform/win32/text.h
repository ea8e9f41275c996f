// UTF-8 <-> UTF-16 for the wide-character Windows calls. Internal to platform/win32.
#pragma once

#include <cstddef>
#include <string>

namespace platform::win32 {

// UTF-8 to UTF-16, rejecting invalid sequences; text that is not valid UTF-8 is
// taken as the system's ANSI code page instead, so that paths handed over in the
// legacy encoding still work. Empty text gives an empty result.
bool Utf8ToWide(const char* text, std::size_t length, std::wstring* out);

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string WideToUtf8(const wchar_t* text, std::size_t length);

// A path converted for one wide-character call. Paths of ordinary length are
// converted into inline storage, so checking the marker and opening the log
// every few seconds does not touch the heap.
class WidePath {
public:
    explicit WidePath(const std::string& utf8);
    WidePath(const WidePath&) = delete;
    WidePath& operator=(const WidePath&) = delete;

    bool ok() const { return ok_; }
    const wchar_t* c_str() const { return text_; }

private:
    static constexpr int kInline = 520;
    wchar_t inline_[kInline];
    std::wstring heap_;
    const wchar_t* text_ = L"";
    bool ok_ = false;
};

}  // namespace platform::win32
