// What the window shows and what the user (keys, the panel) or the script
// has asked for: one struct the three of them change, read by the frame loop.
#pragma once

#include <string>

#include "render/background.h"

namespace live {

struct ViewState {
    bool showPanel = true;
    bool still = false;      // the input frame stays
    bool showInput = false;  // A/B: the untouched input instead of the effect
    bool quit = false;
    render::Background background;

    // Requests, carried out by the frame loop and cleared.
    std::string screenshotRequest;  // a file name: taken after the next process
    bool saveRequest = false;       // the panel's save / load of `snapshotPath`
    bool loadRequest = false;

    char snapshotPath[512] = "";
    std::string message;  // the panel's last note (saved, loaded, failed)
};

}  // namespace live
