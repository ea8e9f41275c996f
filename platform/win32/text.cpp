/*
 * Converts between UTF-8 and UTF-16 for the wide-character Windows calls. WideLength picks the
 * code page, trying strict UTF-8 first and the ANSI code page second, and both Utf8ToWide and
 * WidePath then convert with that same choice, so the measured and written lengths agree. WidePath
 * writes short results into its inline array and longer ones into a string.
 */
#include "text.h"

#include "windows_lean.h"

#include <climits>

namespace platform::win32 {

namespace {

// Picks the code page that converts `text`: UTF-8 when it is valid UTF-8, else the
// ANSI code page. Returns the UTF-16 length (without terminator), 0 on failure.
int WideLength(const char* text, int length, UINT* codePage, DWORD* flags) {
    *codePage = CP_UTF8;
    *flags = MB_ERR_INVALID_CHARS;
    // MB_ERR_INVALID_CHARS makes invalid UTF-8 return 0 here instead of converting with
    // replacement characters.
    int n = MultiByteToWideChar(*codePage, *flags, text, length, nullptr, 0);
    if (n > 0) return n;
    *codePage = CP_ACP;
    *flags = 0;
    return MultiByteToWideChar(*codePage, *flags, text, length, nullptr, 0);
}

}  // namespace

bool Utf8ToWide(const char* text, std::size_t length, std::wstring* out) {
    out->clear();
    if (length == 0) return true;
    // The Windows calls take int lengths, so longer text is refused rather than cut short by the
    // cast.
    if (length > static_cast<std::size_t>(INT_MAX)) return false;
    UINT codePage = 0;
    DWORD flags = 0;
    const int n = WideLength(text, static_cast<int>(length), &codePage, &flags);
    if (n <= 0) return false;
    out->resize(static_cast<std::size_t>(n));
    return MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), &(*out)[0], n) == n;
}

std::string WideToUtf8(const wchar_t* text, std::size_t length) {
    std::string out;
    if (length == 0 || length > static_cast<std::size_t>(INT_MAX)) return out;
    const int wlen = static_cast<int>(length);
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, wlen, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<std::size_t>(n));
    if (WideCharToMultiByte(CP_UTF8, 0, text, wlen, &out[0], n, nullptr, nullptr) != n) out.clear();
    return out;
}

WidePath::WidePath(const std::string& utf8) {
    if (utf8.empty()) {
        ok_ = true;  // an empty text is an empty path; the file call itself then fails
        return;
    }
    if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return;
    const int length = static_cast<int>(utf8.size());
    UINT codePage = 0;
    DWORD flags = 0;
    const int n = WideLength(utf8.data(), length, &codePage, &flags);
    if (n <= 0) return;
    wchar_t* target = inline_;
    // Results of 520 or more units go to the string, whose storage ends with a terminator; below
    // that, index n still lies inside the inline array.
    if (n >= kInline) {
        heap_.resize(static_cast<std::size_t>(n));
        target = &heap_[0];
    }
    if (MultiByteToWideChar(codePage, flags, utf8.data(), length, target, n) != n) return;
    if (target == inline_) inline_[n] = L'\0';
    text_ = target;
    ok_ = true;
}

}  // namespace platform::win32
