#include "windows_lean.h"

#include "../platform.h"

namespace platform {

void DebuggerOutput(const char* text) {
    if (text != nullptr) OutputDebugStringA(text);
}

}  // namespace platform
