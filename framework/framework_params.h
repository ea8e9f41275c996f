// The block of common parameters every effect of the family shows after its own,
// and the cached host indices through which the frame reads them.
#pragma once

#include "fields/field_params.h"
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

// The item an option parameter selects, by the one rule the host's display and the
// shaders' uniform follow too (a value that is no item index selects item 0), or the
// fallback item when the effect lacks the parameter.
inline int ItemOr(const host::Effect& effect, int index, int fallback) {
    const host::Param* p = index >= 0 ? effect.ParamAt(static_cast<std::size_t>(index)) : nullptr;
    return p ? p->SelectedItem() : fallback;
}

// This frame's values of the parameters the analysis passes follow.
FieldParams ReadFieldParams(const host::Effect& effect, const ParamIndex& index);

}  // namespace fx
