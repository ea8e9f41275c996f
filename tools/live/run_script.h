// Scripts for unattended runs: what to do at which frame, one command a line.
//
//     # frame  command
//     10 set Palette=Gold
//     20 resize 320x180
//     30 screenshot out/after.png
//     40 quit
//
// Lines are parsed (and sizes, switches and backgrounds checked) when the
// script is read; parameter settings are resolved against the plug-in's
// parameters once it is loaded, so a typo fails before the first frame.
#pragma once

#include <string>
#include <vector>

#include "headless/param_table.h"
#include "render/background.h"
#include "render/status.h"

namespace live {

struct ScriptStep {
    enum Kind { kSet, kResize, kScreenshot, kStill, kAB, kBackground, kParams, kSave, kQuit } kind = kQuit;
    long frame = 0;
    int line = 0;
    std::string text;              // kSet: NAME=VALUE; kScreenshot, kParams, kSave: the file
    headless::ParamSetting setting;  // kSet, once resolved
    int width = 0, height = 0;     // kResize
    bool on = false;               // kStill, kAB
    render::Background background; // kBackground
};

// Steps in frame order (lines with the same frame keep their order).
render::Status ParseScript(const std::string& text, const std::string& name, std::vector<ScriptStep>* steps);
render::Status ReadScript(const std::string& path, std::vector<ScriptStep>* steps);
// Resolves every kSet against `params` (usage errors name the line).
render::Status ResolveScript(const std::vector<headless::ParamInfo>& params, const std::string& name,
                             std::vector<ScriptStep>* steps);

}  // namespace live
