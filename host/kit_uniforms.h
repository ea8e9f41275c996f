// The uniforms the kit gives every effect program each frame: its defaults (time,
// deltaTime, frame, resolution, bpm, phase) and one float per parameter. Locations
// are resolved once per program; setting them looks nothing up.
#pragma once

#include <vector>

#include "host/gl.h"
#include "host/param.h"
#include "host/program.h"

namespace host {

struct KitFrameValues {
    float time = 0.0f;
    float deltaTime = 0.0f;
    int frame = 0;
    float resolution[2] = {0.0f, 0.0f};
    float bpm = 120.0f;
    float phase = 0.0f;
};

class KitUniforms {
public:
    void Resolve(const Program& program, const std::vector<Param>& params);
    void Clear();
    // Sets the defaults and parameter values on the program currently in use.
    void Apply(const KitFrameValues& values, const std::vector<Param>& params) const;

private:
    GLint time_ = -1, deltaTime_ = -1, frame_ = -1, resolution_ = -1, bpm_ = -1, phase_ = -1;
    std::vector<GLint> params_;
};

}  // namespace host
