// What the window shows: the effect, the untouched input, or both split by a
// vertical divider (the input to its left, the effect to its right, each at
// its own place in the frame). Screenshots and recordings are composed by
// the same rule, so they show what is on screen.
#pragma once

#include <cstdint>

namespace live {

enum class ViewMode { kEffect, kInput, kSplit };

ViewMode NextViewMode(ViewMode mode);  // effect, input, split, effect, ...
const char* ViewModeName(ViewMode mode);

// The first column that shows the effect in a split of a `width`-pixel
// picture with the divider at `divider` (0: all effect, 1: all input).
int DividerColumn(float divider, int width);

// Composes the picture shown into `out` (width × height × 4 bytes, rows in
// either order but the same for all three): for kEffect the effect, for
// kInput the input, for kSplit the input left of the divider column and the
// effect from it on. `input` may be null when the mode is kEffect.
void ComposeView(ViewMode mode, float divider, const uint8_t* effect, const uint8_t* input, int width, int height,
                 uint8_t* out);

}  // namespace live
