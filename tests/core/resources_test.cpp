/*
 * Tests of the GPU resources behind the pipeline. RenderTarget is checked for each format and for
 * creations it must refuse. TwoTargetFramebuffer attaches two existing targets without taking
 * ownership of them. A pool shares scaled targets among effects by context and size, and each
 * effect remakes its field set only when the field height changes. Most tests take GL object
 * counts before and after to show that every creation is matched by a release.
 */
#include "core_fixture.h"
#include "field_readback.h"
#include "gpu/render_target.h"
#include "gpu/target_pool.h"
#include "gpu/two_target_framebuffer.h"
#include "headless/object_count.h"

using ResourcesTest = CoreGlTest;

TEST_F(ResourcesTest, RenderTargetsOfEachFormat) {
    const headless::GlObjectCounts before = headless::CountGlObjects();
    // Each format must come back exactly as requested, with linear minification and clamp-to-edge
    // wrapping.
    for (GLenum format : {GL_RGBA8, GL_RGBA16F, GL_RGBA32F}) {
        fx::RenderTarget t;
        ASSERT_TRUE(t.Create(37, 5, format));
        EXPECT_TRUE(t.Exists());
        EXPECT_EQ(t.Width(), 37);
        GLint internal = 0, minFilter = 0, wrapS = 0;
        glBindTexture(GL_TEXTURE_2D, t.Texture());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(static_cast<GLenum>(internal), format);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);

        // Creating it again fails and leaves the existing one alone.
        const GLuint fbo = t.Framebuffer();
        // A second Create on a live target fails and changes nothing: the 8 x 8 request is
        // ignored, and the width and framebuffer name stay as they were.
        EXPECT_FALSE(t.Create(8, 8, format));
        EXPECT_EQ(t.Framebuffer(), fbo);
        EXPECT_EQ(t.Width(), 37);
        t.Release();
        // Release must be idempotent; the second call finds nothing to delete.
        t.Release();  // twice is harmless
        EXPECT_FALSE(t.Exists());
    }
    // Sizes the context cannot make fail and leave nothing behind.
    for (GLsizei side : {0, -4, 1 << 20}) {
        fx::RenderTarget t;
        EXPECT_FALSE(t.Create(side, 16, GL_RGBA32F));
        EXPECT_FALSE(t.Exists());
    }
    EXPECT_EQ(headless::CountGlObjects(), before) << headless::DescribeObjectChange(before, headless::CountGlObjects());
    // An empty list means no differences were reported between the context state and the
    // found-state snapshot after all these binds.
    EXPECT_TRUE(headless::CheckContextState(headless::SnapshotFoundState()).empty());
}

TEST_F(ResourcesTest, TwoTargetFramebufferDrawsIntoBothTargetsAndOwnsOnlyItself) {
    const headless::GlObjectCounts before = headless::CountGlObjects();
    fx::RenderTarget first, second, other;
    ASSERT_TRUE(first.Create(12, 6, GL_RGBA16F));
    ASSERT_TRUE(second.Create(12, 6, GL_RGBA16F));
    ASSERT_TRUE(other.Create(6, 6, GL_RGBA16F));
    {
        // The refused object lives in its own scope, so it is gone before the final count.
        fx::TwoTargetFramebuffer refused;
        EXPECT_FALSE(refused.Create(first, other)) << "targets of different sizes";
        // A default-constructed RenderTarget has no objects, so it cannot be attached.
        EXPECT_FALSE(refused.Create(first, fx::RenderTarget())) << "a target that does not exist";
        EXPECT_FALSE(refused.Exists());
    }
    fx::TwoTargetFramebuffer both;
    ASSERT_TRUE(both.Create(first, second));
    EXPECT_FALSE(both.Create(first, second)) << "it exists already";
    // The viewport spans the targets' shared size, 12 x 6.
    const fx::PassTarget target = both.Target();
    EXPECT_EQ(target.viewport[2], 12);
    EXPECT_EQ(target.viewport[3], 6);
    // A clear through it reaches both textures.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, 12, 6);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Restores the clear colour, which is context state shared with later code in the fixture.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const fx::RenderTarget* t : {&first, &second}) {
        const FloatImage image = ReadTarget(*t);
        // Exact equality holds because 0.5 and 0.75 are exactly representable in half floats.
        EXPECT_EQ(image.Min(1), 0.5f);
        EXPECT_EQ(image.Max(2), 0.75f);
    }
    both.Release();
    // Releasing the framebuffer must not delete the attached textures; each target still releases
    // its own objects below.
    EXPECT_TRUE(first.Exists() && second.Exists()) << "the targets keep their own objects";
    first.Release();
    second.Release();
    other.Release();
    EXPECT_EQ(headless::CountGlObjects(), before) << headless::DescribeObjectChange(before, headless::CountGlObjects());
}

TEST_F(ResourcesTest, PoolSharesPerContextAndSize) {
    headless::InputTexture input;
    MakeInput(input, 64, 36);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(1920, 1080));
    // The pool must start empty, so each count below reflects only this test.
    ASSERT_EQ(fx::PoolEntryCount(), 0);

    ProbeEffect a, b;
    ASSERT_TRUE(Init(a, 1920, 1080));
    ASSERT_TRUE(Init(b, 1920, 1080));
    // Scale 3 on 1920 x 1080 asks for 960 x 540 in both effects.
    SetParam(a, "Render_Scale", 3);
    SetParam(b, "Render_Scale", 3);
    ASSERT_EQ(Frame(a, input, target), ffgl::kSuccess);
    ASSERT_EQ(Frame(b, input, target), ffgl::kSuccess);
    // Both effects share one entry with two users rather than getting an entry each.
    EXPECT_EQ(fx::PoolEntryCount(), 1);
    EXPECT_EQ(fx::PoolUsers(960, 540), 2);

    // Switching to "Full" keeps the lease until a different size is needed.
    SetParam(a, "Render_Scale", 1);
    ASSERT_EQ(Frame(a, input, target), ffgl::kSuccess);
    // a still counts as a user after switching to "Full", because its lease is only dropped once
    // it needs a different size.
    EXPECT_EQ(fx::PoolUsers(960, 540), 2);

    {
        // Another context gets entries of its own.
        std::string error;
        // Pool entries are keyed by context, so an effect in a second context gets its own 960 x
        // 540 entry.
        auto other = headless::GlContext::Create(&error);
        ASSERT_NE(other, nullptr) << error;
        ASSERT_TRUE(other->MakeCurrent(&error)) << error;
        headless::InputTexture otherInput;
        MakeInput(otherInput, 64, 36);
        headless::HostFramebuffer otherTarget;
        ASSERT_TRUE(otherTarget.Create(1920, 1080));
        ProbeEffect c;
        ASSERT_TRUE(Init(c, 1920, 1080));
        SetParam(c, "Render_Scale", 3);
        ASSERT_EQ(Frame(c, otherInput, otherTarget), ffgl::kSuccess);
        EXPECT_EQ(fx::PoolEntryCount(), 2);
        // Queried while the other context is current, the count is 1: only c's lease.
        EXPECT_EQ(fx::PoolUsers(960, 540), 1);
        c.DeInitGL();
        // c was the only user, so its release removes that context's entry.
        EXPECT_EQ(fx::PoolEntryCount(), 1);
        otherInput.Destroy();
        otherTarget.Destroy();
        // The fixture's context must be current again before a and b release objects that belong
        // to it.
        ASSERT_TRUE(context_->MakeCurrent(&error)) << error;
    }

    a.DeInitGL();
    EXPECT_EQ(fx::PoolUsers(960, 540), 1) << "the entry stays while one user is left";
    b.DeInitGL();
    EXPECT_EQ(fx::PoolEntryCount(), 0);
}

TEST_F(ResourcesTest, FieldSetIsRemadeOnlyWhenItsHeightChanges) {
    ProbeEffect e;
    ASSERT_TRUE(Init(e, 1920, 1080));
    headless::InputTexture input;
    MakeInput(input, 64, 36);
    headless::HostFramebuffer target;
    ASSERT_TRUE(target.Create(64, 36));
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    // The texture name is kept so the next frame can prove the mask was reused, not recreated.
    const GLuint mask = e.Fields().mask.Texture();
    EXPECT_EQ(e.Fields().height, 270);

    // 1280 x 720 has the same 16:9 shape as 1920 x 1080, so the height stays 270 and the set is
    // kept.
    e.Resize({0, 0, 1280, 720});  // still H = 270
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    EXPECT_EQ(e.Fields().mask.Texture(), mask);

    // 1024 x 768 is 4:3, giving height 360, so a new set with a 360-high mask is made.
    e.Resize({0, 0, 1024, 768});  // H = 360
    ASSERT_EQ(Frame(e, input, target), ffgl::kSuccess);
    EXPECT_EQ(e.Fields().height, 360);
    EXPECT_EQ(e.Fields().mask.Height(), 360);
    e.DeInitGL();
}
