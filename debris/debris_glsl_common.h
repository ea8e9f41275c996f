// GLSL shared by the debris simulation and drawing programs: the version line and
// the hash that both use, so a piece's random numbers agree between them.
#pragma once

namespace fx {

inline constexpr const char* kDebrisGlslVersion = "#version 410 core\n";

// h21: a 2-vector to [0, 1).
inline constexpr const char* kDebrisHashGlsl = R"GLSL(
float h21(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
)GLSL";

}  // namespace fx
