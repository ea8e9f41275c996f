/*
 * Builds the full GLSL text of each debris program by joining fixed pieces, and makes one
 * material's drawing text from the general one. Standard puts the shared version text first in
 * every program, then joins the pieces so that helpers come before the code that calls them.
 * DebrisDrawingForMaterial inserts a block of constants right after the drawing text's first line,
 * so the version line stays first.
 */
#include "debris/debris_sources.h"

#include <cstdio>

#include "debris/debris_glsl_atlas.h"
#include "debris/debris_glsl_common.h"
#include "debris/debris_glsl_cull.h"
#include "debris/debris_glsl_draw.h"
#include "debris/debris_glsl_draw_head.h"
#include "debris/debris_glsl_reach.h"
#include "debris/debris_glsl_shapes.h"
#include "debris/debris_glsl_sim.h"
#include "debris/debris_glsl_tiles.h"

namespace fx {

DebrisSources DebrisSources::Standard() {
    DebrisSources s;
    s.simulation = std::string(kDebrisGlslVersion) + kDebrisHashGlsl + kDebrisSimFragment;
    s.atlas = std::string(kDebrisGlslVersion) + kDebrisAtlasFragment;
    // The piece, box-cull and look texts sit between the tile-loop open and close texts; moving
    // one outside that pair changes the joined source's structure.
    s.drawing = std::string(kDebrisGlslVersion) + kDebrisHashGlsl + kDebrisReachGlsl + kDebrisDrawHead +
                kDebrisShapesGlsl + kDebrisDrawMain + kDebrisDrawTileLoopOpen + kDebrisDrawPiece +
                kDebrisDrawBoxCull + kDebrisDrawPieceLook + kDebrisDrawTileLoopClose + kDebrisDrawEnd;
    s.listedTiles = std::string(kDebrisGlslVersion) + kDebrisTakesListedTiles + kDebrisReachGlsl + kDebrisTileVertex;
    s.bare = std::string(kDebrisGlslVersion) + kDebrisReachGlsl + kDebrisDrawHead + kDebrisBareMain + kDebrisDrawEnd;
    // Differs from listedTiles only in the takes text joined before the reach helpers; both end in
    // the same tile vertex text.
    s.bareTiles = std::string(kDebrisGlslVersion) + kDebrisTakesBareTiles + kDebrisReachGlsl + kDebrisTileVertex;
    s.reach = std::string(kDebrisGlslVersion) + kDebrisReachGlsl + kDebrisReachFragment;
    s.tileLists = std::string(kDebrisGlslVersion) + kDebrisReachGlsl + kDebrisTileListFragment;
    return s;
}

namespace {

// A float as a GLSL literal that reads back as the same float.
std::string Literal(float v) {
    char text[32];
    // Nine significant digits read back as the same float, so 0.1f prints "0.100000001".
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    const std::string literal = text;
    // A whole value prints without a point: 2.0f gives "2", and adding ".0" makes "2.0", which
    // GLSL reads as a float rather than an int.
    return literal.find_first_of(".e") == std::string::npos ? literal + ".0" : literal;
}

}  // namespace

std::string DebrisDrawingForMaterial(const std::string& drawing, const DebrisMaterial& m) {
    const std::string constants = "#define DRAWING_ONE_MATERIAL\nconst int mShape = " + std::to_string(m.mShape) +
                                  ";\nconst float mStretch = " + Literal(m.mStretch) + ", mExpand = " +
                                  Literal(m.mExpand) + ", mFlutA = " + Literal(m.mFlutA) + ", mFlutW = " +
                                  Literal(m.mFlutW) + ", mLife = " + Literal(m.mLife) + ", mQuant = " +
                                  Literal(m.mQuant) + ", mTwinkle = " + Literal(m.mTwinkle) + ", mAdditive = " +
                                  Literal(m.mAdditive) + ";\n";
    const std::size_t line = drawing.find('\n');
    // With no newline the whole text is one line, so the constants follow it on a new line.
    if (line == std::string::npos) return drawing + "\n" + constants;
    return drawing.substr(0, line + 1) + constants + drawing.substr(line + 1);
}

}  // namespace fx
