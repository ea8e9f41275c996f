// The switches an effect sets in its constructor, and what FinishSetup derives from
// its parameters and source.
#pragma once

#include <string>

namespace fx {

struct PreSettings {
    bool on = false;
    float scale = 0.5f;            // fraction of the scaled render size
    double pixelBudget = 1036800;  // pixels
    int fixedWidth = 0;            // 0 = no fixed size
    int fixedHeight = 0;
    // A field stage ahead of the pre pass: fxPreField once per field texel,
    // read back filtered as preFieldTex by the pre, state and main programs.
    bool fieldStage = false;
    int fieldStageDensity = 1;  // stage texels per field texel along each axis
    int fieldStageMargin = 0;   // field texels drawn beyond each edge of the field
};

struct StateSettings {
    bool on = false;
    float scale = 1.0f;
    int iterations = 1;
};

struct HistorySettings {
    int count = 0;  // 0 = off, at most 4
    float scale = 0.5f;
    float interval = 0.1f;  // seconds
};

struct FrameworkSetup {
    PreSettings pre;
    StateSettings state;
    HistorySettings history;
    int ownDebrisMaterial = 0;   // a row of kDebrisMaterials, what "Auto" selects
    bool motionOn = false;       // the framework added its motion parameters
    bool motionRevealOn = false;
    bool genericInertiaOn = false;
    bool make3DOn = false;
    // The main program can leave pixels of its target unwritten (it discards):
    // an offscreen target is cleared before the main pass.
    bool mainMayDiscard = false;
    std::string preText;    // assembled fragment text of the pre program
    std::string preFieldText;  // ... of the pre pass's field stage
    std::string stateText;  // assembled fragment text of the state program
};

}  // namespace fx
