// A small built-in bitmap font (5×7 pixels in a 6×8 cell, printable ASCII)
// for the contact sheet's labels: no font files to find or ship.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

constexpr int kGlyphAdvance = 6;  // pixels per character at scale 1
constexpr int kGlyphHeight = 8;   // line height at scale 1

int TextWidth(const std::string& text, int scale);
// Shortens `text` with a trailing ".." so that it fits `max_width` pixels.
std::string FitText(const std::string& text, int scale, int max_width);

// Draws `text` into an RGBA8 picture with top-down rows, top-left corner of
// the first cell at (x, y); each font pixel becomes scale×scale pixels.
// Characters outside printable ASCII show as '?'. Clipped at the edges.
void DrawText(std::vector<uint8_t>& rgba, int width, int height, int x, int y, const std::string& text, int scale,
              const uint8_t colour[3]);

}  // namespace render
