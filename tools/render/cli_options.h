// The command-line options nacrel-render and nacrel-live share beyond the host
// block of headless/command_line.h: a background and a frame rate, checked as
// they are read, with the same words in both tools.
#pragma once

#include <CLI/CLI.hpp>

#include "render/background.h"
#include "render/ffmpeg_commands.h"

namespace render {

// --background BG; *given (when not null) becomes true once it is read.
void AddBackgroundOption(CLI::App& app, Background* out, bool* given = nullptr);
// --fps F (30, 29.97, 30000/1001); *given (when not null) becomes true once it is read.
void AddRateOption(CLI::App& app, Rate* out, bool* given = nullptr);

}  // namespace render
