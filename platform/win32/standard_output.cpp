// Standard output and standard error from inside someone else's process.
//
// The text goes to the process's standard handles directly, not through the
// C runtime's stdout: the plug-in's C runtime (msvcrt) is not necessarily the
// host's, it set up its streams once when it was loaded, and a host that opens a
// console later (AllocConsole) or never has one (most VJ hosts are GUI programs)
// leaves that stream pointing nowhere. Asking for the handle at each report
// follows whatever the host has now:
//   - a console: UTF-16 through WriteConsoleW, right in any console code page;
//   - a file or a pipe: the UTF-8 bytes, lines ending in CR LF like any Windows
//     text output;
//   - no handle at all: nothing, and no error.
#include "windows_lean.h"

#include <string>

#include "../platform.h"
#include "text.h"

namespace platform {

namespace {

// Older consoles fail on very large single writes; 8K characters always work.
constexpr std::size_t kConsoleChunk = 8192;
constexpr DWORD kFileChunk = 1u << 16;

void WriteToConsole(HANDLE console, const std::wstring& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t n = text.size() - pos;
        if (n > kConsoleChunk) {
            n = kConsoleChunk;
            if (IS_HIGH_SURROGATE(text[pos + n - 1])) --n;  // keep a surrogate pair together
        }
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + pos, static_cast<DWORD>(n), &written, nullptr) || written == 0)
            return;
        pos += written;
    }
}

void WriteToFile(HANDLE file, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const DWORD n = left > kFileChunk ? kFileChunk : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, data, n, &written, nullptr) || written == 0) return;  // closed pipe: give up quietly
        data += written;
        left -= written;
    }
}

void WriteToStandardHandle(DWORD which, const char* text) {
    if (text == nullptr || *text == '\0') return;
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;

    std::string lines;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r')) lines += '\r';
        lines += *p;
    }
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) {
        std::wstring wide;
        if (win32::Utf8ToWide(lines.data(), lines.size(), &wide)) WriteToConsole(out, wide);
        return;
    }
    WriteToFile(out, lines);
}

}  // namespace

void StandardOutput(const char* text) { WriteToStandardHandle(STD_OUTPUT_HANDLE, text); }

void StandardError(const char* text) { WriteToStandardHandle(STD_ERROR_HANDLE, text); }

}  // namespace platform
