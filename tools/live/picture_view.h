// Draws the picture behind the panel: the background (black, a colour or a
// checkerboard) and over it the plug-in's output (or, for A/B, the untouched
// input), one texel to one pixel. Both go into ImGui's background draw list,
// so the host has no GL drawing code of its own to keep state-clean; ImGui's
// OpenGL 3 back-end saves and restores what it touches.
#pragma once

#include <cstdint>

#include "live/split_view.h"
#include "render/background.h"

namespace live {

// The picture is premultiplied: a draw-list callback switches ImGui's blend
// to (ONE, ONE_MINUS_SRC_ALPHA) for it and the back-end's reset restores its
// own afterwards. Call between ImGui::NewFrame and ImGui::Render.
void DrawPicture(uint32_t texture, int width, int height, const render::Background& background);

// The view: the effect, the input, or the split (the input left of the
// divider, the effect right of it, each texel where it would be alone) with
// the divider drawn over it.
void DrawView(ViewMode mode, float divider, uint32_t effect, uint32_t input, int width, int height,
              const render::Background& background);

// The mouse drags the split's divider: a press near it (not over the panel)
// takes it, and it follows until the button is let go.
void DragDivider(ViewMode mode, float* divider, bool* dragging);

}  // namespace live
