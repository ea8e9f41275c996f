// What the last frame did, as far as a test of the pipeline needs to see it: the
// slots in the order they were opened, where the main pass drew and with which
// sizes and clocks. Filled by the pipeline at no cost beyond a few stores.
#pragma once

#include "gpu/frame_math.h"
#include "framework/timing_slots.h"

namespace fx {

enum class MainDestination { None, HostFramebuffer, ScaledTarget, FxTarget };

struct FrameReport {
    Slot opened[kSlotCount] = {};
    int openedCount = 0;
    MainDestination destination = MainDestination::None;
    bool blitted = false;
    float renderScale = 1.0f;
    Size scaledSize;
    int fieldHeight = 0;
    float mainResolution[2] = {0.0f, 0.0f};  // resolution the main pass saw
    float frameInterval = 0.0f;
    float beatClock = 0.0f;
    int maskMode = 0;
    bool stabilised = false;
    bool inertiaPre = false;
};

}  // namespace fx
