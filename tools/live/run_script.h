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
#include "render/modulation.h"
#include "render/status.h"

namespace live {

struct ScriptStep {
    enum Kind {
        kSet, kResize, kScreenshot, kStill, kAB, kBackground, kParams, kSave, kQuit,
        kReload, kMod, kSplit, kRecord  // bench_steps.cpp
    } kind = kQuit;
    long frame = 0;
    int line = 0;
    std::string text;              // kSet: NAME=VALUE; kScreenshot, kParams, kSave: the file
    headless::ParamSetting setting;  // kSet, once resolved
    int width = 0, height = 0;     // kResize
    bool on = false;               // kStill, kAB
    render::Background background; // kBackground
    // bench_steps.cpp: kReload's file is `text` (empty: the same plug-in)
    render::Modulator mod;         // kMod; depth 0 removes the parameter's modulator
    float split = 0.5f;            // kSplit: the divider, 0 to 1
};

// The bench's steps (reload, mod, split, record): true when `command` is one
// of them, with *ok saying whether `arg` fits and *expected what would.
bool ParseBenchStep(const std::string& command, const std::string& arg, ScriptStep* step, bool* ok,
                    const char** expected);

// Steps in frame order (lines with the same frame keep their order).
render::Status ParseScript(const std::string& text, const std::string& name, std::vector<ScriptStep>* steps);
render::Status ReadScript(const std::string& path, std::vector<ScriptStep>* steps);
// Resolves every kSet against `params` (usage errors name the line).
render::Status ResolveScript(const std::vector<headless::ParamInfo>& params, const std::string& name,
                             std::vector<ScriptStep>* steps);

}  // namespace live
