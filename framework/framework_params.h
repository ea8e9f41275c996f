// The block of common parameters every effect of the family shows after its own,
// and the cached host indices through which the frame reads them.
#pragma once

#include "host/effect.h"

namespace fx {

struct BlockOptions {
    bool motionBlock = true;  // false when the effect declared its own Motion_Sens
    bool make3D = false;
    int scopeKind = 0;        // 1: Person + Luma Key; 2: Full Frame + Alpha; else Person + Alpha
};

// Appends the framework's parameters in host order.
void AppendFrameworkParams(host::Effect& effect, const BlockOptions& options);
// Shows every parameter under its name with underscores as spaces.
void SetDisplayNames(host::Effect& effect);

// Host indices of the parameters the frame reads, looked up once after setup
// (-1 when the effect has no such parameter).
struct ParamIndex {
    int maskSource = -1, scope = -1, lumaKey = -1, renderScale = -1, edgeSmooth = -1;
    int motionMode = -1, motion = -1, motionSens = -1, motionDecay = -1, inertia = -1;
    int delay = -1, debris = -1, material = -1, collide = -1, ground = -1;

    void Resolve(const host::Effect& effect);
};

// A parameter's current value, or the fallback when the effect lacks it.
inline float ParamOr(const host::Effect& effect, int index, float fallback) {
    return index >= 0 ? effect.ParamValue(static_cast<std::size_t>(index)) : fallback;
}

// An option's selected item, read the way its display and its uniform read it
// (a value past the list is the first item), or the fallback when the effect
// lacks the option. A host may send any finite float for an option.
inline int OptionItemOr(const host::Effect& effect, int index, int fallback) {
    const host::Param* p = index >= 0 ? effect.ParamAt(static_cast<std::size_t>(index)) : nullptr;
    return p ? p->SelectedItem() : fallback;
}

}  // namespace fx
