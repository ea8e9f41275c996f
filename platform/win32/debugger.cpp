// Text for a debugger. A monitor that listens the DebugView way (the DBWIN_BUFFER
// shared memory) receives at most 4 KB per message, terminator and process id
// included, and silently drops the rest; a shader compile log is often longer.
// Long text therefore goes out in pieces, each ending at a line end where one is
// near, and never inside a UTF-8 sequence.
#include "windows_lean.h"

#include <cstring>
#include <string>

#include "../platform.h"

namespace platform {

namespace {

// 4096-byte buffer, less the 4-byte process id and the terminator, with margin.
constexpr std::size_t kPieceBytes = 4000;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length of the next piece of text[0, length): the whole rest when it fits, else
// up to the last line end in the window, else the window less a split sequence.
std::size_t PieceLength(const char* text, std::size_t length) {
    if (length <= kPieceBytes) return length;
    for (std::size_t i = kPieceBytes; i > kPieceBytes / 2; --i) {
        if (text[i - 1] == '\n') return i;
    }
    std::size_t n = kPieceBytes;
    while (n > 1 && IsUtf8Continuation(text[n])) --n;
    return n;
}

}  // namespace

void DebuggerOutput(const char* text) {
    if (text == nullptr) return;
    std::size_t length = std::strlen(text);
    if (length <= kPieceBytes) {  // the usual case: no copy
        OutputDebugStringA(text);
        return;
    }
    std::string piece;
    while (length > 0) {
        const std::size_t n = PieceLength(text, length);
        piece.assign(text, n);
        OutputDebugStringA(piece.c_str());
        text += n;
        length -= n;
    }
}

}  // namespace platform
