// The values a frame derives once at its start and hands to every slot: sizes,
// the frame input, clocks and mask settings.
#pragma once

#include "gpu/frame_math.h"
#include "host/gl.h"
#include "host/screen_quad.h"

namespace fx {

struct FrameContext {
    const host::ScreenQuad* quad = nullptr;
    GLint hostViewport[4] = {0, 0, 0, 0};  // queried from the context at the start of the frame

    // The frame input: the host's texture, replaced by its stabilised copy when the
    // stabilisation pass runs. The copy has the host texture's layout, so maxUV
    // stays valid.
    GLuint input = 0;
    int inputHardwareWidth = 0, inputHardwareHeight = 0;  // allocated texture
    float maxUV[2] = {1.0f, 1.0f};

    int fieldHeight = 16;
    float fieldTexel[2] = {1.0f / kFieldWidth, 1.0f / 16};

    float renderScale = 1.0f;
    bool scaling = false;
    Size scaled;                   // Rw x Rh
    int scaledHeightUnclamped = 0;  // Rh before its 16-pixel minimum
    bool inertiaPre = false;

    int maskMode = 0;
    float lumaKey = 0.12f;

    double hostTime = 0.0;
    // Seconds between frames by the host's clock: the previous frame's value until
    // the "fields" slot measures this frame's, then this frame's.
    float frameInterval = 1.0f / 60.0f;
    float beatClock = 0.0f;  // bars + phase before the main pass counts this frame's wrap

    void RestoreViewport() const { glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]); }
};

}  // namespace fx
