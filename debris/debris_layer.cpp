/*
 * Drives the GPU debris layer. Begin decides whether a frame is a debris frame and makes sure the
 * programs, the fx lease, the culling targets and the two sets of state and atlas targets exist.
 * Run advances the clock and seed, simulates into the spare state set, snapshots the effect into
 * the spare atlas, and flips index_ so those become current. It then builds the tile lists and
 * runs the bare and drawing passes. index_ always names the set the last Run wrote, and Release
 * returns everything to how it was before the first Begin.
 */
#include "debris/debris_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "debris/debris_materials.h"
#include "gpu/pass.h"
#include "gpu/pass_shaders.h"

namespace fx {
namespace {

// Texture units of the three programs (the culling passes have their own).
namespace simUnit {
// Units match the sampler bindings in Simulate's PassInputs; s3 takes unit 7 so the other units
// keep their numbers.
constexpr GLuint kFx = 0, kS0 = 1, kS1 = 2, kS2 = 3, kPhys = 4, kField = 5, kMotion = 6, kS3 = 7;
}
namespace atlasUnit {
constexpr GLuint kFx = 0, kPrev = 1, kS0 = 2, kS2 = 3;
}
namespace drawUnit {
constexpr GLuint kFx = 0, kAtlas = 1, kTiles = 2, kReach = 3;
}
namespace bareUnit {
constexpr GLuint kFx = 0, kTiles = 1;
}

// Every tile of the output, one instance of the screen quad each.
struct OutputTiles {
    // RunPass takes this in place of the screen quad, so each pass draws count instances; Draw
    // sets count from culling_.TileGroups().
    const host::ScreenQuad& quad;
    GLsizei count;
    void Draw() const { quad.DrawInstanced(count); }
};

// ptime_ wraps here so the float clock keeps its fractional precision over a long run.
constexpr float kClockWrap = 4096.0f;

}  // namespace

// Example: counter 1 gives steps 61,803 and seed 1.61803; counter 26 gives 1,606,878 mod 1,600,000
// = 6,878 and seed 1.06878.
float DebrisSeed(unsigned counter) {
    // In integers, exactly: the walk is counter x 61,803 / 100,000, modulo 16.
    const unsigned long long steps = static_cast<unsigned long long>(counter % 1600000u) * 61803ull % 1600000ull;
    return static_cast<float>(static_cast<double>(steps) / 100000.0 + 1.0);
}

DebrisLayer::DebrisLayer() : DebrisLayer(DebrisSources::Standard()) {}

DebrisLayer::DebrisLayer(DebrisSources sources) : sources_(std::move(sources)) {}

bool DebrisLayer::ProgramsReady() const {
    for (const host::Program& draw : drawPrograms_) {
        if (!draw.Valid()) return false;
    }
    // Every program, including the culling ones, must be valid; otherwise Begin compiles again and
    // Run does nothing.
    return simProgram_.Valid() && atlasProgram_.Valid() && bareProgram_.Valid() && culling_.ProgramsReady();
}

bool DebrisLayer::TargetsExist() const {
    for (int slot = 0; slot < 2; ++slot) {
        for (const RenderTarget& s : state_[slot]) {
            if (!s.Exists()) return false;
        }
        if (!atlas_[slot].Exists()) return false;
    }
    return true;
}

bool DebrisLayer::Compile() {
    bool drawing = true;
    // One drawing program per material row, each with the listed-tiles vertex stage; the loop
    // stops at the first failure.
    for (int row = 0; row < kDebrisMaterialCount && drawing; ++row) {
        drawing = drawPrograms_[row].Compile(sources_.listedTiles,
                                             DebrisDrawingForMaterial(sources_.drawing, kDebrisMaterials[row]));
    }
    if (drawing && simProgram_.Compile(kFullScreenVertex, sources_.simulation) &&
        atlasProgram_.Compile(kFullScreenVertex, sources_.atlas) &&
        bareProgram_.Compile(sources_.bareTiles, sources_.bare) && culling_.Compile(sources_)) {
        // Uniform locations are resolved only once every program has compiled.
        simU_.Resolve(simProgram_);
        atlasU_.Resolve(atlasProgram_);
        for (int row = 0; row < kDebrisMaterialCount; ++row) drawU_[row].Resolve(drawPrograms_[row]);
        bareU_.Resolve(bareProgram_);
        return true;
    }
    // Any failure drops the whole set, so ProgramsReady never reports a partly compiled layer.
    simProgram_.Release();
    atlasProgram_.Release();
    for (host::Program& draw : drawPrograms_) draw.Release();
    bareProgram_.Release();
    culling_.Release();
    return false;
}

bool DebrisLayer::CreateTargets() {
    // A partial set is of no use and would block re-creation: start from nothing.
    ReleaseTargets();
    for (int slot = 0; slot < 2; ++slot) {
        for (RenderTarget& s : state_[slot]) {
            // Each state texture holds one RGBA32F texel per piece; its size does not depend on
            // the render size.
            if (!s.Create(kDebrisPieces, 1, GL_RGBA32F)) {
                ReleaseTargets();
                return false;
            }
        }
        if (!atlas_[slot].Create(kDebrisAtlasWidth, kDebrisAtlasHeight, GL_RGBA8)) {
            ReleaseTargets();
            return false;
        }
    }
    // Every piece dead.
    for (int slot = 0; slot < 2; ++slot) {
        for (const RenderTarget& s : state_[slot]) s.Clear();
        atlas_[slot].Clear();
    }
    return true;
}

void DebrisLayer::ReleaseTargets() {
    for (int slot = 0; slot < 2; ++slot) {
        for (RenderTarget& s : state_[slot]) s.Release();
        atlas_[slot].Release();
    }
    // The fresh targets are again read from slot 0.
    index_ = 0;
}

bool DebrisLayer::Begin(int material, float amount, Size scaled, const GLint hostViewport[4]) {
    // The negated comparison also turns away a NaN amount.
    if (material == kMaterialItemNone || !(amount > 0.001f)) return false;

    if (!ProgramsReady()) {
        // After one failed compile, later frames return at once instead of compiling again each
        // frame; only Release clears this.
        if (compileFailed_) return false;
        if (!Compile()) {
            compileFailed_ = true;  // no debris until the GL resources are released
            return false;
        }
    }
    if (!fxLease_.Acquire(scaled.width, scaled.height)) return false;
    // The tile lists follow the host viewport, which the drawing pass covers.
    if (!culling_.Prepare(hostViewport[2], hostViewport[3])) return false;
    // Fast path: same scaled size and all targets present.
    if (scaled == sizeCache_ && TargetsExist()) return true;

    // A new size alone keeps the pieces: they live through a resize.
    if (!TargetsExist()) {
        const bool created = CreateTargets();
        // Restores the host viewport, which creating and clearing the targets may have changed,
        // whether or not creation worked.
        glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
        if (!created) return false;
    }
    sizeCache_ = scaled;
    return true;
}

void DebrisLayer::Run(const host::ScreenQuad& quad, const GLint hostViewport[4], const DebrisFrame& frame) {
    const RenderTarget* fx = fxLease_.Target();
    // Run does nothing unless Begin prepared everything; fx is read first because the passes below
    // read its texture.
    if (!fx || !ProgramsReady() || !TargetsExist() || !culling_.Ready()) return;

    ptime_ = std::fmod(ptime_ + frame.dt, kClockWrap);
    ++counter_;
    // The seed changes on every debris frame, so the spawn hashes pick new spots and chances each
    // frame.
    seed_ = DebrisSeed(counter_);

    const int row = DebrisRowOfItem(frame.material, frame.ownMaterial);
    // Width over height of the fx target; the shaders use it to turn uv lengths into picture
    // units.
    const float aspect = static_cast<float>(fx->Width()) / static_cast<float>(fx->Height());

    Simulate(quad, frame, row, aspect);
    // The snapshot must follow the simulation: it reads the new s0 and s2 from the spare set and
    // the old atlas from the current slot.
    Snapshot(quad, aspect);
    // After the flip, state_[index_] and atlas_[index_] are this frame's results, which culling
    // and drawing read.
    index_ = 1 - index_;
    const GLuint state[kDebrisStateCount] = {state_[index_][0].Texture(), state_[index_][1].Texture(),
                                             state_[index_][2].Texture(), state_[index_][3].Texture()};
    culling_.Run(quad, state, atlas_[index_].Texture(), aspect, frame.dt, kDebrisMaterials[row]);
    Draw(quad, hostViewport, frame, row, aspect);
}

void DebrisLayer::Simulate(const host::ScreenQuad& quad, const DebrisFrame& frame, int row, float aspect) {
    const DebrisMaterial& m = kDebrisMaterials[row];
    const DebrisSimUniforms& u = simU_;
    // cur is the state from the last Run; every stage reads all four of its textures.
    const RenderTarget(&cur)[kDebrisStateCount] = state_[index_];
    const PassInputs inputs{
        {u.fxTex, simUnit::kFx, fxLease_.Target()->Texture()},
        {u.s0Tex, simUnit::kS0, cur[0].Texture()},
        {u.s1Tex, simUnit::kS1, cur[1].Texture()},
        {u.s2Tex, simUnit::kS2, cur[2].Texture()},
        {u.s3Tex, simUnit::kS3, cur[3].Texture()},
        {u.physTex, simUnit::kPhys, frame.physField},
        {u.fieldTex, simUnit::kField, frame.maskField},
        {u.motionTex, simUnit::kMotion, frame.useMotion ? frame.motionField : frame.maskField},
    };
    // Four passes of the same program, one per state texture of the spare slot, since each run
    // writes only the state `stage` picks.
    for (int stage = 0; stage < kDebrisStateCount; ++stage) {
        RunPass(quad, PassTarget::Of(state_[1 - index_][stage]), simProgram_.Name(), inputs, [&] {
            glUniform1f(u.useMotion, frame.useMotion ? 1.0f : 0.0f);
            glUniform1f(u.dt, frame.dt);
            glUniform1f(u.amount, frame.amount);
            glUniform1f(u.inertia, frame.inertia);
            glUniform1f(u.seed, seed_);
            glUniform1i(u.stage, stage);
            glUniform1f(u.aspect, aspect);
            const DebrisSimMaterialUniforms& mu = u.material;
            glUniform1f(mu.mG, m.mG);
            glUniform1f(mu.mTau, m.mTau);
            glUniform1f(mu.mInherit, m.mInherit);
            glUniform1f(mu.mPop, m.mPop);
            glUniform1f(mu.mSpin, m.mSpin);
            glUniform1f(mu.mLife, m.mLife);
            glUniform1f(mu.mSizeMin, m.mSizeMin);
            glUniform1f(mu.mSizeMax, m.mSizeMax);
            glUniform1f(mu.mSpawn, m.mSpawn);
            glUniform1f(mu.mDrip, m.mDrip);
            glUniform1f(mu.mTurb, m.mTurb);
            glUniform1f(mu.mSizeBy, m.mSizeBy);
            glUniform1f(mu.mRest, m.mRest);
            glUniform1f(mu.mFric, m.mFric);
            // The effect's Collide scales the material's strength, so a material with mCollide 0
            // never collides.
            glUniform1f(mu.mCollide, frame.collide * m.mCollide);
            // The shader enables the floor when this is above 0.5.
            glUniform1f(mu.mFloor, frame.ground);
        });
    }
}

void DebrisLayer::Snapshot(const host::ScreenQuad& quad, float aspect) {
    const DebrisAtlasUniforms& u = atlasU_;
    const int next = 1 - index_;
    const PassInputs inputs{
        {u.fxTex, atlasUnit::kFx, fxLease_.Target()->Texture()},
        {u.prevAtlas, atlasUnit::kPrev, atlas_[index_].Texture()},
        {u.s0Tex, atlasUnit::kS0, state_[next][0].Texture()},
        {u.s2Tex, atlasUnit::kS2, state_[next][2].Texture()},
    };
    RunPass(quad, PassTarget::Of(atlas_[next]), atlasProgram_.Name(), inputs, [&] { glUniform1f(u.aspect, aspect); });
}

void DebrisLayer::Draw(const host::ScreenQuad& quad, const GLint hostViewport[4], const DebrisFrame& frame, int row,
                       float aspect) {
    const DebrisMaterial& m = kDebrisMaterials[row];
    const DebrisDrawUniforms& u = drawU_[row];
    const OutputTiles tiles{quad, culling_.TileGroups()};
    const float viewW = static_cast<float>(hostViewport[2]), viewH = static_cast<float>(hostViewport[3]);

    const PassInputs bareInputs{
        {bareU_.fxTex, bareUnit::kFx, fxLease_.Target()->Texture()},
        {bareU_.tileTex, bareUnit::kTiles, culling_.TileTexture()},
    };
    // The bare program draws the groups whose tiles list no piece and the drawing program draws
    // the rest, so together they cover the viewport once.
    RunPass(tiles, PassTarget::Bound(hostViewport), bareProgram_.Name(), bareInputs,
            [&] { glUniform2f(bareU_.viewSize, viewW, viewH); });

    const PassInputs inputs{
        {u.fxTex, drawUnit::kFx, fxLease_.Target()->Texture()},
        {u.atlasTex, drawUnit::kAtlas, atlas_[index_].Texture()},
        {u.tileTex, drawUnit::kTiles, culling_.TileTexture()},
        {u.reachTex, drawUnit::kReach, culling_.ReachTexture()},
    };
    RunPass(tiles, PassTarget::Bound(hostViewport), drawPrograms_[row].Name(), inputs, [&] {
        SetReachUniforms(u.reach, aspect, frame.dt, m);
        // The viewport's origin, for turning window coordinates into tile coordinates in the
        // drawing program.
        glUniform2f(u.tileOrigin, static_cast<float>(hostViewport[0]), static_cast<float>(hostViewport[1]));
        glUniform2f(u.viewSize, viewW, viewH);
        glUniform1f(u.ptime, ptime_);
    });
}

void DebrisLayer::Release() {
    simProgram_.Release();
    atlasProgram_.Release();
    for (host::Program& draw : drawPrograms_) draw.Release();
    bareProgram_.Release();
    simU_ = DebrisSimUniforms();
    atlasU_ = DebrisAtlasUniforms();
    for (DebrisDrawUniforms& u : drawU_) u = DebrisDrawUniforms();
    bareU_ = DebrisBareUniforms();
    culling_.Release();
    // Clearing the failure flag lets the next Begin try to compile again.
    compileFailed_ = false;
    fxLease_.Release();
    ReleaseTargets();
    sizeCache_ = Size();
    ptime_ = 0.0f;
    // With counter_ at zero, the first Run after Release uses seed 1.61803 again.
    counter_ = 0;
    seed_ = 0.0f;
}

}  // namespace fx
