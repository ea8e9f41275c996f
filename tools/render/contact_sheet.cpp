/*
 * Builds a contact sheet as an RGBA buffer. ParseAxis turns one command-line spec into the list of
 * parameter settings for a row or column axis. LayoutSheet derives tile cells, gaps and caption
 * strips from the tile size and the grid. BlankSheet allocates a buffer of that layout's size, and
 * PlaceTile copies each rendered tile into its cell, turned top-down, and draws up to two caption
 * lines under it. PlaceTile indexes the buffer by the layout's Width and Height, so the sheet, the
 * tiles and the layout passed to it must all agree.
 */
#include "render/contact_sheet.h"

#include <cstring>

#include "headless/cli_parse.h"
#include "render/bitmap_font.h"

namespace render {

using headless::FormatNumber;
using headless::ParamInfo;
using headless::ParamSetting;

namespace {

constexpr uint8_t kSheetGrey = 28;
constexpr uint8_t kTextColour[3] = {225, 225, 225};
constexpr int kCaptionLines = 2;
constexpr int kMaxAxisValues = 64;

// Keeps empty pieces: "a,,b" gives three parts, and an empty string gives one empty part, which
// ParseAxis then hands to ResolveValue like any other.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = s.find(sep, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// OutOfRange::kRefuse makes a value outside the parameter's range fail with ResolveValue's error
// instead of being appended.
bool Add(const ParamInfo& p, const std::string& text, SheetAxis* axis, std::string* error) {
    ParamSetting s;
    if (!headless::ResolveValue(p, text, headless::OutOfRange::kRefuse, &s, error)) return false;
    axis->settings.push_back(s);
    return true;
}

}  // namespace

// Fills a local axis and assigns *axis only once every value has resolved, so on failure the
// caller's axis is unchanged and *error holds the reason.
bool ParseAxis(const std::vector<ParamInfo>& params, const std::string& spec, SheetAxis* axis, std::string* error) {
    const size_t eq = spec.find('=');
    const std::string key = spec.substr(0, eq);
    const ParamInfo* p = headless::FindParam(params, key);
    // An unknown key's error lists every parameter name, comma-separated, so the user can see the
    // choices.
    if (p == nullptr) {
        std::string names;
        for (const ParamInfo& q : params) names += (names.empty() ? "" : ", ") + q.name;
        *error = "no parameter named '" + key + "' for the sheet (parameters: " + names + ")";
        return false;
    }
    SheetAxis out;
    out.title = p->Title();
    const std::string kind = headless::KindName(*p);
    if (eq == std::string::npos) {
        // Options are given by index, "0" up to items.size()-1, one setting per item.
        if (kind == "option") {
            for (size_t i = 0; i < p->items.size(); ++i)
                if (!Add(*p, std::to_string(i), &out, error)) return false;
        } else if (kind == "boolean" || kind == "event") {
            if (!Add(*p, "off", &out, error) || !Add(*p, "on", &out, error)) return false;
        } else if (kind == "range" && p->hasRange) {
            // Five evenly spaced values with both ends included: min 0 and max 8 give 0, 2, 4, 6,
            // 8.
            for (int i = 0; i < 5; ++i)
                if (!Add(*p, FormatNumber(p->min + (p->max - p->min) * i / 4.0), &out, error)) return false;
        } else {
            *error = p->name + " has no items or range to lay out: give its values, " + p->name + "=a,b,c";
            return false;
        }
    } else {
        const std::string values = spec.substr(eq + 1);
        const std::vector<std::string> sweep = Split(values, ':');
        // Only exactly two colons make a sweep; any other count falls to the comma list, so "1:2"
        // is read as a single value.
        if (sweep.size() == 3) {
            double from = 0, to = 0;
            long count = 0;
            if (!headless::ParseDouble(sweep[0], &from) || !headless::ParseDouble(sweep[1], &to) ||
                !headless::ParseLong(sweep[2], 2, kMaxAxisValues, &count)) {
                *error = "'" + spec + "': a sweep is NAME=FROM:TO:COUNT with COUNT from 2 to 64";
                return false;
            }
            // ParseLong keeps count at 2 or more, so count-1 is never zero: 0:1:3 gives 0, 0.5, 1.
            for (long i = 0; i < count; ++i)
                if (!Add(*p, FormatNumber(from + (to - from) * double(i) / double(count - 1)), &out, error)) return false;
        } else {
            for (const std::string& v : Split(values, ','))
                if (!Add(*p, v, &out, error)) return false;
        }
    }
    // Comma lists and option items are not capped as they are read, so the 64-value limit is
    // checked here on the finished list.
    if (out.settings.size() > size_t(kMaxAxisValues)) {
        *error = "'" + spec + "' has more than 64 values";
        return false;
    }
    *axis = out;
    return true;
}

SheetLayout LayoutSheet(int tile_width, int tile_height, int cols, int rows) {
    SheetLayout l;
    l.tileWidth = tile_width;
    l.tileHeight = tile_height;
    l.cols = cols;
    l.rows = rows;
    // Tiles 256 px or wider get double-size text; the gap and caption height scale with it.
    l.textScale = tile_width >= 256 ? 2 : 1;
    l.gap = 4 * l.textScale;
    // Two glyph rows plus a margin of one textScale above and below: at scale 2 that is
    // 4*kGlyphHeight + 4 rows.
    l.captionHeight = kCaptionLines * kGlyphHeight * l.textScale + 2 * l.textScale;
    return l;
}

std::vector<uint8_t> BlankSheet(const SheetLayout& layout) {
    // Every byte starts at kSheetGrey; the loop then sets each fourth byte, alpha, to 255, so the
    // sheet is opaque.
    std::vector<uint8_t> sheet(size_t(layout.Width()) * layout.Height() * 4, kSheetGrey);
    for (size_t i = 3; i < sheet.size(); i += 4) sheet[i] = 255;
    return sheet;
}

void PlaceTile(const SheetLayout& layout, int col, int row, const std::vector<uint8_t>& tile,
               const std::vector<CaptionLine>& caption, std::vector<uint8_t>& sheet) {
    const int x0 = layout.TileX(col), y0 = layout.TileY(row), w = layout.Width();
    const size_t line = size_t(layout.tileWidth) * 4;
    for (int y = 0; y < layout.tileHeight; ++y) {
        // Sheet row y takes tile row tileHeight-1-y, and each row copies tileWidth*4 bytes, so the
        // tile must hold exactly tileWidth*tileHeight*4 bytes.
        const uint8_t* src = &tile[size_t(layout.tileHeight - 1 - y) * line];  // bottom-up to top-down
        std::memcpy(&sheet[(size_t(y0 + y) * w + x0) * 4], src, line);
    }
    const int indent = 2 * layout.textScale;
    // Captions start one textScale below the picture, inside the captionHeight strip.
    int text_y = y0 + layout.tileHeight + layout.textScale;
    // Lines past kCaptionLines are dropped, since captionHeight has room for only two.
    for (size_t i = 0; i < caption.size() && i < size_t(kCaptionLines); ++i) {
        const int room = layout.tileWidth - indent;
        const std::string full = caption[i].title + ": " + caption[i].value;
        // When "Title: value" is wider than the tile less its indent, only the value is drawn,
        // fitted by FitText to that room.
        const std::string text = TextWidth(full, layout.textScale) <= room
                                     ? full
                                     : FitText(caption[i].value, layout.textScale, room);
        DrawText(sheet, w, layout.Height(), x0 + indent, text_y, text, layout.textScale, kTextColour);
        text_y += kGlyphHeight * layout.textScale;
    }
}

}  // namespace render
