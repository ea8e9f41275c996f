// Uniform locations of the six debris programs, looked up once after they are
// compiled so that a frame never looks anything up by name.
#pragma once

#include "host/gl.h"
#include "host/program.h"

namespace fx {

// The per-material fields every simulation run reads.
struct DebrisSimMaterialUniforms {
    GLint mG = -1, mTau = -1, mInherit = -1, mPop = -1, mSpin = -1, mLife = -1, mSizeMin = -1, mSizeMax = -1;
    GLint mSpawn = -1, mDrip = -1, mTurb = -1, mSizeBy = -1, mRest = -1, mFric = -1, mCollide = -1, mFloor = -1;
};

struct DebrisSimUniforms {
    GLint fxTex = -1, s0Tex = -1, s1Tex = -1, s2Tex = -1, s3Tex = -1, physTex = -1, fieldTex = -1, motionTex = -1;
    GLint useMotion = -1, dt = -1, amount = -1, inertia = -1, seed = -1, stage = -1, aspect = -1;
    DebrisSimMaterialUniforms material;
    void Resolve(const host::Program& program);
};

struct DebrisAtlasUniforms {
    GLint fxTex = -1, prevAtlas = -1, s0Tex = -1, s2Tex = -1, aspect = -1;
    void Resolve(const host::Program& program);
};

// What the drawing and the reach programs both read to find where a piece can
// reach: the shared reach text's uniforms and the material fields of the shape,
// life, grid snap and flutter.
struct DebrisReachUniforms {
    GLint aspect = -1, lastDt = -1, mStretch = -1, mExpand = -1, mFlutA = -1;
    GLint mLife = -1, mQuant = -1, mFlutW = -1, mShape = -1;
    void Resolve(const host::Program& program);
};

struct DebrisDrawUniforms {
    GLint fxTex = -1, atlasTex = -1, tileTex = -1, reachTex = -1;  // the pieces come from reachTex
    GLint tileOrigin = -1, viewSize = -1, ptime = -1;
    DebrisReachUniforms reach;  // aspect and lastDt: the material's numbers are constants there
    void Resolve(const host::Program& program);
};

// The tiles without pieces.
struct DebrisBareUniforms {
    GLint fxTex = -1, tileTex = -1, viewSize = -1;
    void Resolve(const host::Program& program);
};

struct DebrisPieceReachUniforms {
    GLint s0Tex = -1, s1Tex = -1, s2Tex = -1, s3Tex = -1, atlasTex = -1;
    DebrisReachUniforms reach;
    void Resolve(const host::Program& program);
};

struct DebrisTileListUniforms {
    GLint reachTex = -1, viewSize = -1, aspect = -1;
    void Resolve(const host::Program& program);
};

}  // namespace fx
