/*
 * Looks up each debris program's uniform locations by name, once, into structs whose fields start
 * at -1. The draw and piece-reach lookups pass their own program to DebrisReachUniforms::Resolve,
 * so the shared reach names are filled the same way in both. Resolve must run on the program the
 * struct is later used with, since a GL uniform location belongs to one program and means nothing
 * in another.
 */
#include "debris/debris_uniforms.h"

namespace fx {

void DebrisSimUniforms::Resolve(const host::Program& p) {
    fxTex = p.Location("fxTex");
    s0Tex = p.Location("s0Tex");
    s1Tex = p.Location("s1Tex");
    s2Tex = p.Location("s2Tex");
    s3Tex = p.Location("s3Tex");
    physTex = p.Location("physTex");
    fieldTex = p.Location("fieldTex");
    motionTex = p.Location("motionTex");
    useMotion = p.Location("useMotion");
    dt = p.Location("dt");
    amount = p.Location("amount");
    inertia = p.Location("inertia");
    seed = p.Location("seed");
    stage = p.Location("stage");
    aspect = p.Location("aspect");
    // The sixteen material names go into the nested struct, kept apart from the per-run fields
    // above.
    DebrisSimMaterialUniforms& m = material;
    m.mG = p.Location("mG");
    m.mTau = p.Location("mTau");
    m.mInherit = p.Location("mInherit");
    m.mPop = p.Location("mPop");
    m.mSpin = p.Location("mSpin");
    m.mLife = p.Location("mLife");
    m.mSizeMin = p.Location("mSizeMin");
    m.mSizeMax = p.Location("mSizeMax");
    m.mSpawn = p.Location("mSpawn");
    m.mDrip = p.Location("mDrip");
    m.mTurb = p.Location("mTurb");
    m.mSizeBy = p.Location("mSizeBy");
    m.mRest = p.Location("mRest");
    m.mFric = p.Location("mFric");
    m.mCollide = p.Location("mCollide");
    m.mFloor = p.Location("mFloor");
}

// The atlas reads only s0Tex and s2Tex of the four state textures, plus prevAtlas.
void DebrisAtlasUniforms::Resolve(const host::Program& p) {
    fxTex = p.Location("fxTex");
    prevAtlas = p.Location("prevAtlas");
    s0Tex = p.Location("s0Tex");
    s2Tex = p.Location("s2Tex");
    aspect = p.Location("aspect");
}

void DebrisReachUniforms::Resolve(const host::Program& p) {
    aspect = p.Location("aspect");
    lastDt = p.Location("lastDt");
    mStretch = p.Location("mStretch");
    mExpand = p.Location("mExpand");
    mFlutA = p.Location("mFlutA");
    mLife = p.Location("mLife");
    mQuant = p.Location("mQuant");
    mFlutW = p.Location("mFlutW");
    mShape = p.Location("mShape");
}

void DebrisDrawUniforms::Resolve(const host::Program& p) {
    fxTex = p.Location("fxTex");
    atlasTex = p.Location("atlasTex");
    tileTex = p.Location("tileTex");
    reachTex = p.Location("reachTex");
    tileOrigin = p.Location("tileOrigin");
    viewSize = p.Location("viewSize");
    ptime = p.Location("ptime");
    // Filled from the same program after the draw names, because the drawing text includes the
    // shared reach text.
    reach.Resolve(p);
}

void DebrisBareUniforms::Resolve(const host::Program& p) {
    fxTex = p.Location("fxTex");
    tileTex = p.Location("tileTex");
    viewSize = p.Location("viewSize");
}

// Same reach lookup as the drawing, here in the reach program, which also reads all four state
// textures and the atlas.
void DebrisPieceReachUniforms::Resolve(const host::Program& p) {
    s0Tex = p.Location("s0Tex");
    s1Tex = p.Location("s1Tex");
    s2Tex = p.Location("s2Tex");
    s3Tex = p.Location("s3Tex");
    atlasTex = p.Location("atlasTex");
    reach.Resolve(p);
}

void DebrisTileListUniforms::Resolve(const host::Program& p) {
    reachTex = p.Location("reachTex");
    viewSize = p.Location("viewSize");
    aspect = p.Location("aspect");
}

}  // namespace fx
