// The kit's fixed GLSL: the fragment preamble that every program the framework
// builds starts with, and the vertex shader of the effect programs (main, pre, state).
#pragma once

namespace host {

inline constexpr const char* kKitFragmentPreamble = R"GLSL(#version 410 core
out vec4 fragColor;
uniform vec2 resolution;
uniform float time;
uniform float deltaTime;
uniform int frame;
uniform float bpm;
uniform float phase;
in vec2 i_uv;
uniform sampler2D inputTexture;
)GLSL";

inline constexpr const char* kKitVertexShader = R"GLSL(#version 410 core
uniform vec2 maxUV;
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 i_uv;
void main()
{
    gl_Position = vPosition;
    i_uv = vUV * maxUV;
}
)GLSL";

}  // namespace host
