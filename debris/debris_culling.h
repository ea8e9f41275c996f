// The two passes that run before the debris drawing so that a pixel walks only the
// pieces that can reach it: one measures every piece's reach on the output and
// works out the drawing's numbers that are the same for all its pixels (a 96 x 8
// target), the next lists for every 16 x 16 tile of the output the pieces whose
// reach touches it (a target of one texel per tile, four 24-bit words of piece
// bits in RGBA32F). The drawing pass reads the list of its pixel's tile.
#pragma once

#include "debris/debris_materials.h"
#include "debris/debris_sources.h"
#include "debris/debris_uniforms.h"
#include "gpu/render_target.h"
#include "host/gl.h"
#include "host/program.h"
#include "host/screen_quad.h"

namespace fx {

constexpr int kDebrisPieces = 96;        // one texel each in the state textures; the GLSL counts them too
constexpr GLsizei kDebrisTileSize = 16;  // TILE in the GLSL
constexpr GLsizei kDebrisTileGroup = 4;  // GROUP in the GLSL: the drawing draws 4 x 4 tiles a quad

// Sets what a piece's reach depends on in the program in use (drawing or reach).
void SetReachUniforms(const DebrisReachUniforms& u, float aspect, float lastDt, const DebrisMaterial& m);

class DebrisCulling {
public:
    DebrisCulling() = default;
    DebrisCulling(const DebrisCulling&) = delete;
    DebrisCulling& operator=(const DebrisCulling&) = delete;

    // Compiles the reach and tile-list programs; on failure neither is kept.
    bool Compile(const DebrisSources& sources);
    bool ProgramsReady() const { return reachProgram_.Valid() && tileProgram_.Valid(); }

    // The targets for an output of this size: the reach target once, the tile
    // lists again when the output's size changes. Bindings are left as found; a
    // failure keeps nothing of the tile lists.
    bool Prepare(GLsizei outputWidth, GLsizei outputHeight);
    bool Ready() const { return reach_.Exists() && tiles_.Exists(); }

    // Both passes, from the state textures s0..s3 and the atlas that the drawing
    // pass reads next. Leaves the viewport at the tile lists' size.
    void Run(const host::ScreenQuad& quad, const GLuint state[4], GLuint atlas, float aspect, float lastDt,
             const DebrisMaterial& m);

    GLuint TileTexture() const { return tiles_.Texture(); }
    GLuint ReachTexture() const { return reach_.Texture(); }
    GLsizei TilesWide() const { return tiles_.Width(); }
    GLsizei TilesHigh() const { return tiles_.Height(); }
    // The drawing's quads: groups of kDebrisTileGroup x kDebrisTileGroup tiles.
    GLsizei TileGroups() const;

    void Release();

private:
    host::Program reachProgram_, tileProgram_;
    DebrisPieceReachUniforms reachU_;
    DebrisTileListUniforms tileU_;
    RenderTarget reach_;
    RenderTarget tiles_;
    GLsizei outputWidth_ = 0, outputHeight_ = 0;
};

}  // namespace fx
