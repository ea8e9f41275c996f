/*
 * Caches one program's uniform locations and sets them each frame; Resolve must have run against
 * the program that is in use when Apply is called.
 */
#include "host/kit_uniforms.h"

namespace host {

void KitUniforms::Resolve(const Program& program, const std::vector<Param>& params) {
    time_ = program.Location("time");
    deltaTime_ = program.Location("deltaTime");
    frame_ = program.Location("frame");
    resolution_ = program.Location("resolution");
    bpm_ = program.Location("bpm");
    phase_ = program.Location("phase");
    params_.clear();
    params_.reserve(params.size());
    // Locations are stored by position, so entry i matches host index i; a uniform the shader
    // never uses gets -1, which glUniform ignores.
    for (const Param& p : params) params_.push_back(program.Location(p.name.c_str()));
}

void KitUniforms::Clear() {
    time_ = deltaTime_ = frame_ = resolution_ = bpm_ = phase_ = -1;
    params_.clear();
}

void KitUniforms::Apply(const KitFrameValues& v, const std::vector<Param>& params) const {
    glUniform1f(time_, v.time);
    glUniform1f(deltaTime_, v.deltaTime);
    glUniform1i(frame_, v.frame);
    glUniform2f(resolution_, v.resolution[0], v.resolution[1]);
    glUniform1f(bpm_, v.bpm);
    glUniform1f(phase_, v.phase);
    // Only the shorter list is applied, so parameters added after Resolve are skipped rather than
    // read past the end.
    const std::size_t n = params_.size() < params.size() ? params_.size() : params.size();
    for (std::size_t i = 0; i < n; ++i) {
        glUniform1f(params_[i], params[i].UniformValue());
    }
}

}  // namespace host
