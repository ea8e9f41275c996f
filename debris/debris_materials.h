// The debris materials: their names, how a piece moves (simulation fields) and how
// it is drawn (drawing fields). This table is the only list of them: the framework's
// `Material` option is "None", "Auto", then one item per row in row order, and an
// effect names its own material (what "Auto" picks) by the row's name.
#pragma once

#include <iterator>
#include <string_view>

namespace fx {

struct DebrisMaterial {
    const char* name;  // the `Material` item
    float mG;         // downward acceleration; [0, 0.5) picks a light, slowly sinking piece
    float mTau;       // drag time constant, seconds
    float mInherit;   // share of the body velocity a piece takes
    float mPop;       // push along the outward surface normal
    float mSpin;      // spin speed
    float mFlutA;     // flutter amplitude (drawing)
    float mFlutW;     // flutter frequency (drawing)
    float mStretch;   // stretch along the motion (drawing)
    float mExpand;    // growth over the life (drawing)
    float mTwinkle;   // twinkle depth (drawing)
    float mAdditive;  // self-lit share (drawing)
    float mLife;      // lifetime, seconds
    float mSizeMin;   // size range, picture heights
    float mSizeMax;
    float mSpawn;     // spawn rate factor
    float mDrip;      // > 0: still undersides drip
    float mQuant;     // > 0.5: pieces sit on a grid of their own size (drawing)
    float mTurb;      // random turbulence
    int mShape;       // one of the nine shapes of the drawing pass
    float mSizeBy;    // how violence changes size: > 0 bigger chunks, < 0 smaller drops
    float mRest;      // restitution
    float mFric;      // friction
    float mCollide;   // collision strength
};

// clang-format off
inline constexpr DebrisMaterial kDebrisMaterials[] = {
    //              mG    mTau  mInh  mPop  mSpin mFlutA mFlutW mStr  mExp mTwk mAdd mLife mSzMin mSzMax mSpawn mDrip mQnt mTurb shp mSzBy mRest mFric mColl
    {"Fragment",   0.03f, 0.3f,  2.0f, 0.13f, 3.5f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.0f,  0,  0.3f, 0.25f, 0.4f,  1.0f},
    {"Solid",      4.9f, 2.5f,  1.2f, 0.35f, 6.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f, 2.2f, 0.012f, 0.03f,  1.0f, 0.0f, 0.0f, 0.0f,  1,  1.0f, 0.45f, 0.3f,  1.0f},
    {"Leaf Paper", 4.9f, 0.09f, 1.4f, 0.2f,  1.5f, 0.28f, 5.0f, 0.0f,  0.0f, 0.0f, 0.0f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.0f,  2,  0.5f, 0.1f,  0.6f,  1.0f},
    {"Water",      4.9f, 1.5f,  1.3f, 0.45f, 0.0f, 0.0f,  0.0f, 0.12f, 0.0f, 0.0f, 0.0f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, 0.0f,  3, -1.0f, 0.05f, 0.25f, 1.0f},
    {"Viscous",    4.9f, 0.9f,  0.9f, 0.15f, 0.0f, 0.0f,  0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, 0.0f,  3, -0.5f, 0.0f,  0.9f,  1.0f},
    {"Gas Fire",   -0.9f, 0.45f, 0.8f, 0.1f, 0.8f, 0.0f,  0.0f, 0.0f,  2.2f, 0.0f, 0.5f, 2.0f, 0.02f,  0.045f, 1.2f, 0.0f, 0.0f, 0.25f, 4,  1.0f, 0.0f,  0.05f, 1.0f},
    {"Light",      0.0f, 0.35f, 0.7f, 0.08f, 0.0f, 0.0f,  0.0f, 0.0f,  0.0f, 1.0f, 1.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f, 0.05f, 5,  0.0f, 0.0f,  0.0f,  0.0f},
    {"Sparks",     2.2f, 0.7f,  1.6f, 0.3f,  0.0f, 0.0f,  0.0f, 0.35f, 0.0f, 0.3f, 1.0f, 0.9f, 0.004f, 0.01f,  2.0f, 0.0f, 0.0f, 0.0f,  6, -0.3f, 0.5f,  0.2f,  1.0f},
    {"Sand Dust",  4.9f, 0.22f, 1.1f, 0.15f, 0.0f, 0.0f,  0.0f, 0.05f, 0.0f, 0.0f, 0.0f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f, 0.02f, 7,  0.0f, 0.2f,  0.5f,  1.0f},
    {"Digital",    3.0f, 0.6f,  1.0f, 0.12f, 0.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f, 1.2f, 0.008f, 0.02f,  1.2f, 0.0f, 1.0f, 0.0f,  8,  0.5f, 0.3f,  0.3f,  1.0f},
};
// clang-format on

inline constexpr int kDebrisMaterialCount = static_cast<int>(std::size(kDebrisMaterials));

// The `Material` option's items before the rows.
inline constexpr int kMaterialItemNone = 0;
inline constexpr int kMaterialItemAuto = 1;
inline constexpr int kMaterialItemFirstRow = 2;

// The row of the material with this name; -1 when there is none (an effect's
// own material is checked at compile time: static_assert(DebrisMaterialRow(...) >= 0)).
constexpr int DebrisMaterialRow(std::string_view name) {
    for (int row = 0; row < kDebrisMaterialCount; ++row) {
        if (name == kDebrisMaterials[row].name) return row;
    }
    return -1;
}

// A row that exists: anything outside the table becomes its nearest end.
constexpr int ClampDebrisRow(int row) {
    return row < 0 ? 0 : row >= kDebrisMaterialCount ? kDebrisMaterialCount - 1 : row;
}

// The row a `Material` item draws: "Auto" (and anything below the first row) takes
// the effect's own row.
constexpr int DebrisRowOfItem(int item, int ownRow) {
    return ClampDebrisRow(item >= kMaterialItemFirstRow ? item - kMaterialItemFirstRow : ownRow);
}

}  // namespace fx
