// The contact sheet: one tile per combination of two parameters' values
// (rows × columns), each rendered by a fresh instance and labelled with its
// values in a caption strip under the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "headless/param_table.h"

namespace render {

struct SheetAxis {
    std::string title;                  // the parameter's display name
    std::vector<headless::ParamSetting> settings;  // one per row or column
};

// NAME               every item of an option (on/off for a boolean; five
//                    values from min to max for a range)
// NAME=a,b,c         the listed items or values
// NAME=FROM:TO:COUNT COUNT values from FROM to TO, ends included
bool ParseAxis(const std::vector<headless::ParamInfo>& params, const std::string& spec, SheetAxis* axis, std::string* error);

struct SheetLayout {
    int tileWidth = 0, tileHeight = 0;
    int cols = 1, rows = 1;
    int textScale = 1;  // the font's pixel size
    int gap = 0;        // between tiles and around the sheet
    int captionHeight = 0;

    int Width() const { return gap + cols * (tileWidth + gap); }
    int Height() const { return gap + rows * (tileHeight + captionHeight + gap); }
    // Top-left corner of a tile's picture, in top-down sheet coordinates.
    int TileX(int col) const { return gap + col * (tileWidth + gap); }
    int TileY(int row) const { return gap + row * (tileHeight + captionHeight + gap); }
};

// Two caption lines under each tile; text doubles in size on wide tiles.
SheetLayout LayoutSheet(int tile_width, int tile_height, int cols, int rows);

// A sheet of the layout's size, dark grey, RGBA top-down.
std::vector<uint8_t> BlankSheet(const SheetLayout& layout);
// One caption line: a parameter's display name and the tile's value of it.
struct CaptionLine {
    std::string title, value;
};

// Puts an opaque tile (RGBA, bottom-up, as rendered) and its caption lines
// into the sheet. A line reads "Title: value", or only the value where the
// tile is too narrow for both.
void PlaceTile(const SheetLayout& layout, int col, int row, const std::vector<uint8_t>& tile,
               const std::vector<CaptionLine>& caption, std::vector<uint8_t>& sheet);

}  // namespace render
