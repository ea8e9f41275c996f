// The debris layer: up to 96 pieces that break off the performer where its
// silhouette moves fast, simulated on the GPU (one texel per piece in four state
// textures), each with a snapshot of the effect in its atlas tile, drawn over and
// under the effect per 16 x 16 tile of the output: a tile whose list holds pieces
// walks only those, every other tile gets the effect alone from a bare program.
//
// The pipeline calls Begin at the start of slot "main" (the frame decision and the
// resource check); on a debris frame the main pass draws into FxTarget(), and slot
// "debris" calls Run.
#pragma once

#include "debris/debris_culling.h"
#include "debris/debris_materials.h"
#include "debris/debris_sources.h"
#include "debris/debris_uniforms.h"
#include "gpu/frame_math.h"
#include "gpu/render_target.h"
#include "gpu/target_pool.h"
#include "host/gl.h"
#include "host/program.h"
#include "host/screen_quad.h"

namespace fx {

constexpr int kDebrisStateCount = 4;  // s0..s3
constexpr GLsizei kDebrisAtlasWidth = 384, kDebrisAtlasHeight = 256;

// What one debris frame reads from the rest of the frame.
struct DebrisFrame {
    int material = 0;       // the Material item: kMaterialItemAuto, or a table row + kMaterialItemFirstRow
    int ownMaterial = 0;    // the effect's own row of kDebrisMaterials, what "Auto" selects
    float amount = 0.0f;    // Debris
    float collide = 1.0f;   // Collide
    float ground = 1.0f;    // Ground: the floor is on above 0.5
    float inertia = 1.0f;   // Inertia
    float dt = 1.0f / 60.0f;
    GLuint maskField = 0;    // the smoothed mask field
    GLuint motionField = 0;  // motion history; the mask field when the motion features are off
    GLuint physField = 0;
    bool useMotion = false;
};

// The simulation's random seed for a debris frame counter (1 on the first frame:
// 1.61803). It walks by 0.61803 a frame but stays within [1, 17): the spawn hashes
// multiply it by several hundred, and a larger seed would leave float32 only a
// handful of fractional steps, so that late in a long set some pieces never try to
// spawn and the rest reach only a few birth spots. The walk repeats only after
// 1,600,000 frames (7.4 hours at 60 fps): 16 / 0.61803 = 1,600,000 / 61,803, a
// fraction in lowest terms.
float DebrisSeed(unsigned counter);

class DebrisLayer {
public:
    DebrisLayer();
    explicit DebrisLayer(DebrisSources sources);
    DebrisLayer(const DebrisLayer&) = delete;
    DebrisLayer& operator=(const DebrisLayer&) = delete;

    // The frame decision: true for a debris frame (a material chosen, amount above
    // 0.001 and every resource ready for the scaled render size and the host
    // viewport). May compile the programs, lease the fx target and create the
    // state, atlas and culling targets; the viewport is left at the host's.
    bool Begin(int material, float amount, Size scaled, const GLint hostViewport[4]);

    // The target the main pass draws into on a debris frame.
    const RenderTarget* FxTarget() const { return fxLease_.Target(); }

    // Slot "debris": clock, seed, four simulation stages, atlas, flip, the piece
    // reach and the tile lists, then the two passes over the output's tiles (bare,
    // drawing) into the framebuffer bound on entry with the host viewport.
    void Run(const host::ScreenQuad& quad, const GLint hostViewport[4], const DebrisFrame& frame);

    // Releases programs, targets and the lease; the next Begin starts as the very
    // first did (compile failure forgotten, every piece dead, clocks at zero).
    void Release();

    // Inspection.
    bool CompileFailed() const { return compileFailed_; }
    bool ProgramsReady() const;
    bool TargetsExist() const;
    unsigned FrameCounter() const { return counter_; }
    float Seed() const { return seed_; }
    // Current state texture s<stage> and atlas (the ones the last Run wrote). Tests
    // may read them, or write them between frames to place pieces.
    GLuint StateTexture(int stage) const { return state_[index_][stage].Texture(); }
    GLuint AtlasTexture() const { return atlas_[index_].Texture(); }
    const DebrisCulling& Culling() const { return culling_; }

private:
    bool Compile();
    bool CreateTargets();
    void ReleaseTargets();
    void Simulate(const host::ScreenQuad& quad, const DebrisFrame& frame, int row, float aspect);
    void Snapshot(const host::ScreenQuad& quad, float aspect);
    void Draw(const host::ScreenQuad& quad, const GLint hostViewport[4], const DebrisFrame& frame, int row,
              float aspect);

    DebrisSources sources_;
    host::Program simProgram_, atlasProgram_, bareProgram_;
    host::Program drawPrograms_[kDebrisMaterialCount];  // one per material row
    DebrisSimUniforms simU_;
    DebrisAtlasUniforms atlasU_;
    DebrisDrawUniforms drawU_[kDebrisMaterialCount];
    DebrisBareUniforms bareU_;
    DebrisCulling culling_;
    bool compileFailed_ = false;

    PoolLease fxLease_;
    RenderTarget state_[2][kDebrisStateCount];
    RenderTarget atlas_[2];
    int index_ = 0;  // shared by the four state pairs and the atlas pair
    Size sizeCache_;

    float ptime_ = 0.0f;   // debris clock, seconds, wrapping at 4096
    unsigned counter_ = 0;  // debris frames so far
    float seed_ = 0.0f;
};

}  // namespace fx
