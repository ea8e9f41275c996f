// Scripts for unattended runs: what to do at which frame, one command a line.
//
//     # frame  command
//     10 set Palette=Gold
//     20 resize 320x180
//     30 screenshot out/after.png
//     40 quit
//
// A '#' begins a comment at the start of a line or as a word of its own (a
// blank before it, a blank or the line's end after it), so colours and file
// names keep theirs: "10 background #203040", "10 screenshot shots/#1.png".
// Commands are rows of one table (run_script.cpp): a new one is a new row.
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

// Readers of the bench's steps (reload, mod, split, record) for the script's
// table of commands: true when `arg` fits, with the step filled in.
bool ReadReloadStep(const std::string& arg, ScriptStep* step);
bool ReadModStep(const std::string& arg, ScriptStep* step);
bool ReadSplitStep(const std::string& arg, ScriptStep* step);
bool ReadRecordStep(const std::string& arg, ScriptStep* step);

// Steps in frame order (lines with the same frame keep their order).
render::Status ParseScript(const std::string& text, const std::string& name, std::vector<ScriptStep>* steps);
// A regular file of at most 1 MiB (kExitInput otherwise).
render::Status ReadScript(const std::string& path, std::vector<ScriptStep>* steps);
// With `frames` > 0 (--frames), every step must come before the last frame
// ends: a step at or beyond it would never run (usage error naming the line).
render::Status CheckScriptFrames(const std::vector<ScriptStep>& steps, long frames, const std::string& name);
// Whether the script says when to stop; without a quit (and without
// --frames) a run ends after the frame of its last step.
bool EndsWithQuit(const std::vector<ScriptStep>& steps);
// Resolves every kSet against `params` (usage errors name the line).
render::Status ResolveScript(const std::vector<headless::ParamInfo>& params, const std::string& name,
                             std::vector<ScriptStep>* steps);

}  // namespace live
