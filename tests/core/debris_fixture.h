// Drives a debris layer on its own: synthetic field textures, an fx target filled
// by the test, pieces placed by writing the state textures, and the state read
// back as floats. Shared by the debris simulation and drawing tests.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "core_fixture.h"
#include "debris/debris_layer.h"
#include "debris/debris_materials.h"
#include "host/screen_quad.h"

namespace debris_test {

// Material option values: 0 "None", 1 "Auto", then the table rows.
constexpr int kFragment = 2, kSolid = 3, kLeaf = 4, kWater = 5, kViscous = 6, kGasFire = 7, kLight = 8,
              kSparks = 9, kSand = 10, kDigital = 11;
inline const fx::DebrisMaterial& Row(int material) { return fx::kDebrisMaterials[material - fx::kMaterialItemFirstRow]; }

// One piece: s0..s3 as the simulation stores them.
struct Piece {
    float x = 0.5f, y = 0.5f, vx = 0.0f, vy = 0.0f;                // s0
    float life = 0.0f, grav = 0.0f, angle = 0.0f, spin = 0.0f;     // s1
    float size = 0.0f, phase = 0.0f, spawned = 0.0f, lifeS = 0.0f;  // s2
    float z = 0.0f, vz = 0.0f, tilt = 0.0f, tiltSpeed = 0.0f;      // s3
    std::array<float, 4> Texel(int stage) const;
    static Piece FromTexels(const float* s0, const float* s1, const float* s2, const float* s3);
};

// The whole state of the 96 pieces.
using State = std::vector<Piece>;

std::vector<float> ReadFloats(GLuint texture, int w, int h);
// Writes the pieces into a layer's current state textures; pieces past the
// list are dead.
void PlaceState(const fx::DebrisLayer& layer, const State& state);
void WriteFloats(GLuint texture, int w, int h, const std::vector<float>& rgba);

// A w x h RGBA32F texture (linear, clamp to edge) filled by f(u, v) at texel centres.
class FieldTexture {
public:
    FieldTexture(int w, int h, const std::function<std::array<float, 4>(float, float)>& f);
    ~FieldTexture();
    FieldTexture(const FieldTexture&) = delete;
    FieldTexture& operator=(const FieldTexture&) = delete;
    GLuint Name() const { return texture_; }

private:
    GLuint texture_ = 0;
};

class DebrisLayerTest : public CoreGlTest {
protected:
    static constexpr int kFxW = 32, kFxH = 18;  // the scaled render size of these tests
    void SetUp() override;
    void TearDown() override;

    // Begin for a material at the fx size; the host viewport is the output's.
    bool Begin(int material, float amount = 1.0f);
    // Fills the fx target with one premultiplied colour (0..255), or a picture.
    void FillFx(const std::array<uint8_t, 4>& rgba);
    void FillFxPicture(const std::vector<uint8_t>& rgba);  // kFxW x kFxH, bottom-up
    void Place(const State& state);  // writes the current state textures
    State Read() const;              // the current state
    void Run(fx::DebrisFrame frame);  // one debris slot into the output, contract checked
    std::vector<uint8_t> Output() const { return out_.ReadRgba(); }

    // A frame with this material and still, empty fields.
    fx::DebrisFrame FrameOf(int material, float dt = 1.0f / 60.0f) const;

    fx::DebrisLayer layer_;
    host::ScreenQuad quad_;
    headless::HostFramebuffer out_;
    GLint viewport_[4] = {0, 0, 64, 36};
    std::unique_ptr<FieldTexture> zeroField_;
};

}  // namespace debris_test
