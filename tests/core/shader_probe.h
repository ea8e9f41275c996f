// Running framework GLSL on the GPU from tests: compile and link a fragment text
// with the kit's vertex shader, draw the kit's full-screen quad into a small
// RGBA32F target and read every texel back as floats.
#pragma once

#include <GL/glew.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace shadertest {

using Texel = std::array<float, 4>;

// The framework's parameter names in host order, as FinishSetup appends them:
// the motion block only when the effect leaves it to the framework, Studio_3D
// only with make-3D.
std::vector<std::string> FrameworkParameterNames(bool motionBlock, bool make3D);

// A linked program, or 0 with the compiler's or linker's log.
struct LinkedProgram {
    GLuint id = 0;
    std::string log;
};
LinkedProgram LinkWithKitVertexShader(const std::string& fragmentText);
// The same with another vertex stage (the framework's full-screen one, for its passes).
LinkedProgram LinkWithVertexShader(const std::string& vertexText, const std::string& fragmentText);
void DeleteProgram(LinkedProgram& program);

// An RGBA32F texture, row by row from the bottom, linearly filtered and clamped
// to its edge like the framework's targets.
struct ProbeTexture {
    std::string sampler;
    int width = 1;
    int height = 1;
    std::vector<float> rgba;
};

struct ProbeInputs {
    // Float uniforms by name, one to four components (float .. vec4).
    std::vector<std::pair<std::string, std::vector<float>>> uniforms;
    std::vector<ProbeTexture> textures;
};

// Draws the quad over a width x height target. maxUV defaults to (1, 1) and
// resolution to the target size; ProbeInputs may override both.
std::vector<Texel> RenderProbe(GLuint program, int width, int height, const ProbeInputs& inputs);

// A fragment text for checking library functions: the kit preamble, the
// framework parameters, the safe-math group, then the library and `probeSource`
// rewritten as the assembly does. `probeSource` defines `vec4 probe(int i)`;
// pixel (x, y) of a kProbeWidth-wide target writes probe(x + y * kProbeWidth).
inline constexpr int kProbeWidth = 8;
std::string LibraryProbeText(const std::string& probeSource);

}  // namespace shadertest
