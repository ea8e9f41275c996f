/*
 * Chooses and composes what the window shows. NextViewMode cycles through the three modes, and
 * DividerColumn turns the 0-to-1 divider into a pixel column. ComposeView copies whole pictures,
 * or splits each row at that column between input and effect.
 */
#include "live/split_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace live {

ViewMode NextViewMode(ViewMode mode) {
    switch (mode) {
        case ViewMode::kEffect: return ViewMode::kInput;
        case ViewMode::kInput: return ViewMode::kSplit;
        case ViewMode::kSplit: return ViewMode::kEffect;
    }
    return ViewMode::kEffect;
}

const char* ViewModeName(ViewMode mode) {
    switch (mode) {
        case ViewMode::kEffect: return "effect";
        case ViewMode::kInput: return "input";
        case ViewMode::kSplit: return "split";
    }
    return "?";
}

int DividerColumn(float divider, int width) {
    const float d = std::clamp(divider, 0.0f, 1.0f);
    // The divider is clamped to 0 to 1 and rounded half away from zero: 0.5 on a 641-pixel width
    // gives lround(320.5) = 321.
    return std::clamp(static_cast<int>(std::lround(double(d) * width)), 0, width);
}

void ComposeView(ViewMode mode, float divider, const uint8_t* effect, const uint8_t* input, int width, int height,
                 uint8_t* out) {
    const size_t row = size_t(width) * 4;
    if (mode != ViewMode::kSplit) {
        std::memcpy(out, mode == ViewMode::kInput ? input : effect, row * size_t(height));
        return;
    }
    // Bytes before the divider column come from the input and the rest from the effect, at the
    // same offsets in every row.
    const size_t left = size_t(DividerColumn(divider, width)) * 4;
    for (int y = 0; y < height; ++y) {
        const size_t at = size_t(y) * row;
        std::memcpy(out + at, input + at, left);
        std::memcpy(out + at + left, effect + at + left, row - left);
    }
}

}  // namespace live
