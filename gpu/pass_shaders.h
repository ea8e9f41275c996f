// GLSL of the framework's own passes that are not part of the effect programs.
#pragma once

namespace fx {

// Shared by every field, stabilisation, debris and blit program: uv runs 0..1 over
// the target.
inline constexpr const char* kFullScreenVertex = R"GLSL(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main()
{
    gl_Position = vPosition;
    uv = vUV;
}
)GLSL";

// Enlarges the scaled main pass into the host framebuffer; the target's linear
// filtering does the work.
inline constexpr const char* kBlitFragment = R"GLSL(#version 410 core
uniform sampler2D src;
in vec2 uv;
out vec4 fragColor;
void main()
{
    fragColor = texture(src, uv);
}
)GLSL";

// Captures the visible picture of the frame input into a history slot, in uv space.
inline constexpr const char* kEchoCopyFragment = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;
void main()
{
    fragColor = texture(inputTexture, uv * maxUV);
}
)GLSL";

}  // namespace fx
