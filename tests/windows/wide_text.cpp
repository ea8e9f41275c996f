/*
 * Windows string and file helpers for the test runner. The two conversions use the Win32 two-call
 * pattern: first ask for the length, then fill a string of that length. TempFolder and
 * ReadWholeFile wrap GetTempPathW and _wfopen for wide paths.
 */
#include "wide_text.h"

#include <cstdio>

#include "win32_lean.h"

namespace wintest {

std::wstring Utf8ToWide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    // With a null buffer the call returns the needed length; the input length is passed
    // explicitly, so no terminator is counted or written. If conversion fails, n is 0 and the
    // result is empty.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string WideToUtf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    // n is the count of characters copied, not counting the terminator, and is 0 on failure; in
    // that case the current folder is used instead.
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring path(buffer, n);
    if (path.empty()) path = L".\\";
    if (path.back() != L'\\') path += L'\\';
    return path;
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
    std::FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) return false;
    bytes->clear();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    std::fclose(f);
    return true;
}

}  // namespace wintest
