// The common library as a whole: its pieces in the order they must appear, each
// using only what stands before it, and the joined text that the assembly puts
// ahead of every effect source.
#pragma once

#include <string>

#include "shaders/library_access.h"
#include "shaders/library_colour.h"
#include "shaders/library_noise.h"
#include "shaders/library_spaces.h"
#include "shaders/relief_lighting.h"

namespace fx::shaders {

struct LibraryPiece {
    const char* name;
    const char* text;
};

inline constexpr LibraryPiece kLibraryPieces[] = {
    {"uniforms and spaces", kLibraryUniformsAndSpaces},
    {"colour and compositing", kLibraryColourAndCompositing},
    {"input and fields", kLibraryInputAndFields},
    {"noise", kLibraryNoise},
    {"relief lighting", kLibraryReliefLighting},
};

// The pieces joined in order; built once per process, since every effect
// construction (the host's prototype and each instance) assembles with it.
const std::string& CommonLibrary();

}  // namespace fx::shaders
