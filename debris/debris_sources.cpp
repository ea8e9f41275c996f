#include "debris/debris_sources.h"

#include "debris/debris_glsl_atlas.h"
#include "debris/debris_glsl_common.h"
#include "debris/debris_glsl_cull.h"
#include "debris/debris_glsl_draw.h"
#include "debris/debris_glsl_draw_head.h"
#include "debris/debris_glsl_reach.h"
#include "debris/debris_glsl_shapes.h"
#include "debris/debris_glsl_sim.h"

namespace fx {

DebrisSources DebrisSources::Standard() {
    DebrisSources s;
    s.simulation = std::string(kDebrisGlslVersion) + kDebrisHashGlsl + kDebrisSimFragment;
    s.atlas = std::string(kDebrisGlslVersion) + kDebrisAtlasFragment;
    s.drawing = std::string(kDebrisGlslVersion) + kDebrisHashGlsl + kDebrisReachGlsl + kDebrisDrawHead +
                kDebrisShapesGlsl + kDebrisDrawMain + kDebrisDrawTileLoopOpen + kDebrisDrawPiece +
                kDebrisDrawBoxCull + kDebrisDrawPieceLook + kDebrisDrawTileLoopClose + kDebrisDrawEnd;
    s.reach = std::string(kDebrisGlslVersion) + kDebrisReachGlsl + kDebrisReachFragment;
    s.tileLists = std::string(kDebrisGlslVersion) + kDebrisReachGlsl + kDebrisTileListFragment;
    return s;
}

}  // namespace fx
