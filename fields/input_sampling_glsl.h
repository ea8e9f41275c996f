// GLSL shared by the field passes that read the frame input: luma, and the
// texture coordinate of a picture position that never reaches the padding. It
// goes after a pass's declarations (it uses inputTexture and maxUV) and before
// its main.
#pragma once

namespace fx {

inline constexpr const char* kInputSampling = R"GLSL(
float lum(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// Picture uv to texture coordinates. Linear filtering reads half a texel around
// the sample point, so the point stays half a texel inside the picture: the
// padding of a texture larger than its picture never bleeds into the field.
vec2 pictureTexCoord(vec2 p)
{
    vec2 halfTexel = 0.5 / vec2(textureSize(inputTexture, 0));
    return clamp(clamp(p, 0.0, 1.0) * maxUV, halfTexel, maxUV - halfTexel);
}
)GLSL";

}  // namespace fx
