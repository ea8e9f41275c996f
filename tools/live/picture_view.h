// Draws the picture behind the panel: the background (black, a colour or a
// checkerboard) and over it the plug-in's output (or, for A/B, the untouched
// input), one texel to one pixel. Both go into ImGui's background draw list,
// so the host has no GL drawing code of its own to keep state-clean; ImGui's
// OpenGL 3 back-end saves and restores what it touches.
#pragma once

#include <cstdint>

#include "render/background.h"

namespace live {

// The picture is premultiplied: a draw-list callback switches ImGui's blend
// to (ONE, ONE_MINUS_SRC_ALPHA) for it and the back-end's reset restores its
// own afterwards. Call between ImGui::NewFrame and ImGui::Render.
void DrawPicture(uint32_t texture, int width, int height, const render::Background& background);

}  // namespace live
