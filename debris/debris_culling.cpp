/*
 * Drives the two culling passes that run before the debris drawing. Compile builds the reach and
 * tile-list programs and resolves their uniforms, Prepare creates the render targets, and Run
 * draws both passes in order with one screen quad. The reach pass reads the four state textures
 * and the atlas into a kDebrisPieces by kReachRows RGBA32F target. The tile-list pass reads only
 * that target and writes one texel per output tile. Run draws nothing unless Compile and Prepare
 * have succeeded, and Release clears programs, uniforms, targets and the stored output size
 * together.
 */
#include "debris/debris_culling.h"

#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {
namespace {

namespace reachUnit {
constexpr GLuint kS0 = 0, kS1 = 1, kS2 = 2, kS3 = 3, kAtlas = 4;
}
namespace tileUnit {
constexpr GLuint kReach = 0;
}

// A piece's column in the reach target: disc and shadow, box centre and axis, box size
// and shadow factors, turn, atlas colour, then the piece as the drawing reads it.
constexpr GLsizei kReachRows = 8;

// Rounds up so a partial tile at the edge still gets a texel. For example, 1920 pixels gives 120
// tiles and 1921 gives 121.
GLsizei TilesFor(GLsizei pixels) { return (pixels + kDebrisTileSize - 1) / kDebrisTileSize; }
// Rounds up in the same way: 121 tiles make 31 groups of 4.
GLsizei GroupsFor(GLsizei tiles) { return (tiles + kDebrisTileGroup - 1) / kDebrisTileGroup; }

}  // namespace

// glUniform writes to the program currently in use, so this must run while the reach or drawing
// program is bound.
void SetReachUniforms(const DebrisReachUniforms& u, float aspect, float lastDt, const DebrisMaterial& m) {
    glUniform1f(u.aspect, aspect);
    glUniform1f(u.lastDt, lastDt);
    glUniform1f(u.mStretch, m.mStretch);
    glUniform1f(u.mExpand, m.mExpand);
    glUniform1f(u.mFlutA, m.mFlutA);
    glUniform1f(u.mLife, m.mLife);
    glUniform1f(u.mQuant, m.mQuant);
    glUniform1f(u.mFlutW, m.mFlutW);
    glUniform1i(u.mShape, m.mShape);
}

// Both programs must compile. If only the first does, it is released too, so ProgramsReady never
// sees half a set.
bool DebrisCulling::Compile(const DebrisSources& sources) {
    if (reachProgram_.Compile(kFullScreenVertex, sources.reach) &&
        tileProgram_.Compile(kFullScreenVertex, sources.tileLists)) {
        reachU_.Resolve(reachProgram_);
        tileU_.Resolve(tileProgram_);
        return true;
    }
    reachProgram_.Release();
    tileProgram_.Release();
    return false;
}

// For example, 120 x 68 tiles give 30 x 17 = 510 quads.
GLsizei DebrisCulling::TileGroups() const { return GroupsFor(TilesWide()) * GroupsFor(TilesHigh()); }

bool DebrisCulling::Prepare(GLsizei outputWidth, GLsizei outputHeight) {
    // The reach target does not depend on the output size, so it is created once. A failure here
    // leaves the tile lists untouched.
    if (!reach_.Exists() && !reach_.Create(kDebrisPieces, kReachRows, GL_RGBA32F)) return false;
    if (tiles_.Exists() && outputWidth == outputWidth_ && outputHeight == outputHeight_) return true;
    // The lists and the stored size are dropped first, so a failure below cannot leave an old size
    // that matches a later call.
    tiles_.Release();
    outputWidth_ = outputHeight_ = 0;
    if (outputWidth <= 0 || outputHeight <= 0) return false;
    // For example, 1280 x 720 gives 80 x 45 texels.
    if (!tiles_.Create(TilesFor(outputWidth), TilesFor(outputHeight), GL_RGBA32F)) return false;
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    return true;
}

void DebrisCulling::Run(const host::ScreenQuad& quad, const GLuint state[4], GLuint atlas, float aspect,
                        float lastDt, const DebrisMaterial& m) {
    // This is a silent no-op until both programs and both targets exist.
    if (!ProgramsReady() || !Ready()) return;
    const PassInputs reachInputs{
        {reachU_.s0Tex, reachUnit::kS0, state[0]},
        {reachU_.s1Tex, reachUnit::kS1, state[1]},
        {reachU_.s2Tex, reachUnit::kS2, state[2]},
        {reachU_.s3Tex, reachUnit::kS3, state[3]},
        {reachU_.atlasTex, reachUnit::kAtlas, atlas},
    };
    // The reach pass must come first because the tile pass reads its target.
    RunPass(quad, PassTarget::Of(reach_), reachProgram_.Name(), reachInputs,
            [&] { SetReachUniforms(reachU_.reach, aspect, lastDt, m); });
    const PassInputs tileInputs{{tileU_.reachTex, tileUnit::kReach, reach_.Texture()}};
    RunPass(quad, PassTarget::Of(tiles_), tileProgram_.Name(), tileInputs, [&] {
        // This is the output's size in pixels, not the tile target's size. The shader divides the
        // tile's pixel bounds by it.
        glUniform2f(tileU_.viewSize, static_cast<float>(outputWidth_), static_cast<float>(outputHeight_));
        glUniform1f(tileU_.aspect, aspect);
    });
}

// After this, ProgramsReady and Ready are false and the next Prepare recreates both targets.
void DebrisCulling::Release() {
    reachProgram_.Release();
    tileProgram_.Release();
    reachU_ = DebrisPieceReachUniforms();
    tileU_ = DebrisTileListUniforms();
    reach_.Release();
    tiles_.Release();
    outputWidth_ = outputHeight_ = 0;
}

}  // namespace fx
