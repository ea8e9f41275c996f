// ReleaseVersion for Windows DLLs: the ProductVersion text of the version
// resource, in the resource's first language and code page.
#include "headless/release_version.h"

#include <cstdio>
#include <vector>

#include "wide_text.h"
#include "win32_lean.h"

namespace headless {

std::optional<std::string> ReleaseVersion(const std::string& path) {
    const std::wstring file = wintest::Utf8ToWide(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return std::nullopt;

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                        &bytes) ||
        bytes < sizeof(Translation))
        return std::nullopt;
    wchar_t key[64];
    std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translations[0].language,
                  translations[0].codePage);
    wchar_t* text = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&text), &chars) || chars == 0) return std::nullopt;
    // chars counts the terminating nul.
    return wintest::WideToUtf8(std::wstring(text, chars > 0 && text[chars - 1] == L'\0' ? chars - 1 : chars));
}

}  // namespace headless
