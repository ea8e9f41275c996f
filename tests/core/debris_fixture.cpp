/*
 * Implements the fixture that drives one debris layer outside the host. Each piece is packed into
 * four RGBA float texels, one per state stage, and written into the layer's state textures. It is
 * read back the same way through a temporary framebuffer. Begin and Run bind the output
 * framebuffer and viewport before calling the layer and return to binding 0 afterwards, so every
 * draw lands in out_. Run also checks that the layer leaves the GL state it found. Synthetic
 * fields are RGBA32F textures filled from a function of uv, and FrameOf points all three fields at
 * an all-zero one.
 */
#include "debris_fixture.h"

#include <cstring>

namespace debris_test {

// Stages 0, 1 and 2 pick their own group of four fields; any other stage, negative ones included,
// returns the s3 group. FromTexels undoes this packing field for field.
std::array<float, 4> Piece::Texel(int stage) const {
    switch (stage) {
        case 0: return {x, y, vx, vy};
        case 1: return {life, grav, angle, spin};
        case 2: return {size, phase, spawned, lifeS};
        default: return {z, vz, tilt, tiltSpeed};
    }
}

// Each pointer must reach four floats, as laid out by Texel for that stage.
Piece Piece::FromTexels(const float* s0, const float* s1, const float* s2, const float* s3) {
    Piece p;
    p.x = s0[0], p.y = s0[1], p.vx = s0[2], p.vy = s0[3];
    p.life = s1[0], p.grav = s1[1], p.angle = s1[2], p.spin = s1[3];
    p.size = s2[0], p.phase = s2[1], p.spawned = s2[2], p.lifeS = s2[3];
    p.z = s3[0], p.vz = s3[1], p.tilt = s3[2], p.tiltSpeed = s3[3];
    return p;
}

std::vector<float> ReadFloats(GLuint texture, int w, int h) {
    // The draw and read bindings are saved and restored separately, so a caller that has out_
    // bound during a test keeps it.
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<float> px(static_cast<size_t>(w) * h * 4);
    // The texture's rows are read bottom-up into w*h*4 floats, at mip level 0.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, px.data());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    // The temporary framebuffer is deleted only after the saved bindings are back, so it is never
    // deleted while bound.
    glDeleteFramebuffers(1, &fbo);
    return px;
}

void WriteFloats(GLuint texture, int w, int h, const std::vector<float>& rgba) {
    // Overwrites the texture from its origin; rgba must hold at least w*h*4 floats. Texture unit 0
    // is left with no texture bound.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

FieldTexture::FieldTexture(int w, int h, const std::function<std::array<float, 4>(float, float)>& f) {
    std::vector<float> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // f is sampled at texel centres: with w = 8, x = 0 gives u = 0.0625 and x = 7 gives
            // 0.9375.
            const std::array<float, 4> v = f((x + 0.5f) / w, (y + 0.5f) / h);
            std::memcpy(&px[(static_cast<size_t>(y) * w + x) * 4], v.data(), sizeof(float) * 4);
        }
    }
    glGenTextures(1, &texture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

FieldTexture::~FieldTexture() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

void DebrisLayerTest::SetUp() {
    CoreGlTest::SetUp();
    // If the base SetUp failed there is no usable context, so no GL objects are created.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(quad_.Create());
    ASSERT_TRUE(out_.Create(viewport_[2], viewport_[3]));
    // The all-zero field that FrameOf hands out for mask, motion and physics.
    zeroField_ = std::make_unique<FieldTexture>(8, 8, [](float, float) { return std::array<float, 4>{0, 0, 0, 0}; });
}

void DebrisLayerTest::TearDown() {
    layer_.Release();
    zeroField_.reset();
    out_.Destroy();
    quad_.Release();
    CoreGlTest::TearDown();
}

bool DebrisLayerTest::Begin(int material, float amount) {
    // The layer begins with the output framebuffer and viewport bound, as it is during Run.
    glBindFramebuffer(GL_FRAMEBUFFER, out_.Fbo());
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    const bool ok = layer_.Begin(material, amount, fx::Size{kFxW, kFxH}, viewport_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

void DebrisLayerTest::FillFx(const std::array<uint8_t, 4>& rgba) {
    std::vector<uint8_t> px(static_cast<size_t>(kFxW) * kFxH * 4);
    // i % 4 picks the channel, so every pixel gets the same four bytes.
    for (size_t i = 0; i < px.size(); ++i) px[i] = rgba[i % 4];
    FillFxPicture(px);
}

void DebrisLayerTest::FillFxPicture(const std::vector<uint8_t>& rgba) {
    // The fx target exists only after a successful Begin; a failed assertion returns from this
    // function only.
    ASSERT_NE(layer_.FxTarget(), nullptr);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layer_.FxTarget()->Texture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFxW, kFxH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void PlaceState(const fx::DebrisLayer& layer, const State& state) {
    for (int stage = 0; stage < fx::kDebrisStateCount; ++stage) {
        std::vector<float> texels;
        for (const Piece& p : state) {
            const std::array<float, 4> t = p.Texel(stage);
            texels.insert(texels.end(), t.begin(), t.end());
        }
        // Pads with zeros up to kDebrisPieces, so every piece past the list has life 0 and is
        // dead. A longer list is cut to that count.
        texels.resize(static_cast<size_t>(fx::kDebrisPieces) * 4, 0.0f);
        WriteFloats(layer.StateTexture(stage), fx::kDebrisPieces, 1, texels);
    }
}

void DebrisLayerTest::Place(const State& state) { PlaceState(layer_, state); }

State DebrisLayerTest::Read() const {
    std::vector<float> s[fx::kDebrisStateCount];
    for (int stage = 0; stage < fx::kDebrisStateCount; ++stage) {
        // Each stage is one row of kDebrisPieces texels; piece i is rebuilt from offset i*4 in all
        // four rows.
        s[stage] = ReadFloats(layer_.StateTexture(stage), fx::kDebrisPieces, 1);
    }
    State state;
    for (int i = 0; i < fx::kDebrisPieces; ++i) {
        state.push_back(Piece::FromTexels(&s[0][i * 4], &s[1][i * 4], &s[2][i * 4], &s[3][i * 4]));
    }
    return state;
}

fx::DebrisFrame DebrisLayerTest::FrameOf(int material, float dt) const {
    fx::DebrisFrame f;
    f.material = material;
    f.ownMaterial = 4;
    f.amount = 1.0f;
    f.dt = dt;
    f.maskField = zeroField_->Name();
    f.motionField = zeroField_->Name();
    f.physField = zeroField_->Name();
    return f;
}

void DebrisLayerTest::Run(fx::DebrisFrame frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, out_.Fbo());
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    // The GL state is snapshotted before the layer runs and compared after it; every entry that
    // changed is reported in one failure.
    const headless::FoundState found = headless::SnapshotFoundState();
    layer_.Run(quad_, viewport_, frame);
    const std::vector<std::string> broken = headless::CheckContextState(found);
    EXPECT_TRUE(broken.empty()) << headless::JoinLines(broken);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace debris_test
