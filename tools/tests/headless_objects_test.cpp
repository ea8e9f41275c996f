// The object counter is how tests prove a plug-in released what it made; it
// must see each kind of object appear and go, and keep contexts apart.

#include <functional>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "headless/object_count.h"
#include "headless/state_check.h"

namespace {

using headless::GL;
using headless::GlObjectCounts;

// Each entry pairs a count in GlObjectCounts, reached through a pointer to member so that one loop
// can check any kind, with a way to make one object of that kind and a way to delete it by its
// name.
struct Kind {
    const char* name;
    int GlObjectCounts::*field;
    std::function<GLuint()> create;  // returns the name
    std::function<void(GLuint)> destroy;
};

// The list is rebuilt on every call and its lambdas keep no state, so the later calls Kinds()[0]
// and Kinds()[1] always mean texture and framebuffer. Changing the order here changes what
// ContextsKeepTheirObjectsApart makes.
std::vector<Kind> Kinds() {
    return {
        {"texture", &GlObjectCounts::textures,
         [] {
             // Gen only reserves a name. Binding it once turns it into an object the counter can
             // see, and binding 0 afterwards leaves nothing bound that a state check would notice.
             // The framebuffer, renderbuffer, buffer, vertex array and sampler entries follow the
             // same pattern.
             GLuint n = 0;
             GL().GenTextures(1, &n);
             GL().BindTexture(GL_TEXTURE_2D, n);
             GL().BindTexture(GL_TEXTURE_2D, 0);
             return n;
         },
         [](GLuint n) { GL().DeleteTextures(1, &n); }},
        {"framebuffer", &GlObjectCounts::framebuffers,
         [] {
             GLuint n = 0;
             GL().GenFramebuffers(1, &n);
             GL().BindFramebuffer(GL_FRAMEBUFFER, n);
             GL().BindFramebuffer(GL_FRAMEBUFFER, 0);
             return n;
         },
         [](GLuint n) { GL().DeleteFramebuffers(1, &n); }},
        {"renderbuffer", &GlObjectCounts::renderbuffers,
         [] {
             GLuint n = 0;
             GL().GenRenderbuffers(1, &n);
             GL().BindRenderbuffer(GL_RENDERBUFFER, n);
             GL().BindRenderbuffer(GL_RENDERBUFFER, 0);
             return n;
         },
         [](GLuint n) { GL().DeleteRenderbuffers(1, &n); }},
        {"buffer", &GlObjectCounts::buffers,
         [] {
             GLuint n = 0;
             GL().GenBuffers(1, &n);
             GL().BindBuffer(GL_ARRAY_BUFFER, n);
             GL().BindBuffer(GL_ARRAY_BUFFER, 0);
             return n;
         },
         [](GLuint n) { GL().DeleteBuffers(1, &n); }},
        {"vertex array", &GlObjectCounts::vertexArrays,
         [] {
             GLuint n = 0;
             GL().GenVertexArrays(1, &n);
             GL().BindVertexArray(n);
             GL().BindVertexArray(0);
             return n;
         },
         [](GLuint n) { GL().DeleteVertexArrays(1, &n); }},
        {"program", &GlObjectCounts::programs, [] { return GL().CreateProgram(); },
         [](GLuint n) { GL().DeleteProgram(n); }},
        {"shader", &GlObjectCounts::shaders, [] { return GL().CreateShader(GL_FRAGMENT_SHADER); },
         [](GLuint n) { GL().DeleteShader(n); }},
        {"query", &GlObjectCounts::queries,
         [] {
             GLuint n = 0;
             GL().GenQueries(1, &n);
             // A query name becomes an object when it is begun. Ending it at once leaves no query
             // active for the next kind.
             GL().BeginQuery(GL_TIME_ELAPSED, n);
             GL().EndQuery(GL_TIME_ELAPSED);
             return n;
         },
         [](GLuint n) { GL().DeleteQueries(1, &n); }},
        {"sampler", &GlObjectCounts::samplers,
         [] {
             GLuint n = 0;
             GL().GenSamplers(1, &n);
             // Texture unit 0 is used for the sampler binding and is given back to 0 straight
             // away.
             GL().BindSampler(0, n);
             GL().BindSampler(0, 0);
             return n;
         },
         [](GLuint n) { GL().DeleteSamplers(1, &n); }},
    };
}

class ObjectCountTest : public GlContextTest {};

TEST_F(ObjectCountTest, SeesEachKindCreatedAndReleased) {
    // Counts are taken before the create, after it and after the delete. Only this kind's field
    // may move. For example, textures go 0 to 1 and back to 0 while every other count stays the
    // same.
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        const GlObjectCounts before = headless::CountGlObjects();
        const GLuint name = k.create();
        const GlObjectCounts during = headless::CountGlObjects();
        GlObjectCounts expected = before;
        // The pointer to member adds one to exactly the field this kind names, so the whole struct
        // can be compared in one step.
        expected.*k.field += 1;
        EXPECT_EQ(during, expected) << headless::DescribeObjectChange(before, during);
        k.destroy(name);
        const GlObjectCounts after = headless::CountGlObjects();
        EXPECT_EQ(after, before) << headless::DescribeObjectChange(before, after);
    }
    // Any GL error raised by the creates, deletes or counts of any kind fails the test once the
    // loop is done.
    EXPECT_TRUE(headless::DrainGlErrors().empty());
}

// Drivers that never reuse names (llvmpipe) hand out ever higher ones: after a
// long run every new object lies far above any fixed bound.
TEST_F(ObjectCountTest, SeesAnObjectAfterTwentyThousandNamesCameAndWent) {
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        const GlObjectCounts before = headless::CountGlObjects();
        // Each name is deleted as soon as it is made, so the count stays at before while the
        // driver's names keep climbing.
        for (int i = 0; i < 20000; ++i) k.destroy(k.create());
        const GLuint name = k.create();
        // This is an ASSERT, so a driver that reuses names ends the whole test here, not only this
        // kind.
        ASSERT_GT(name, 20000u) << "the driver reused names; nothing to show here";
        const GlObjectCounts during = headless::CountGlObjects();
        GlObjectCounts expected = before;
        expected.*k.field += 1;
        EXPECT_EQ(during, expected) << headless::DescribeObjectChange(before, during);
        k.destroy(name);
        EXPECT_EQ(headless::CountGlObjects(), before);
    }
    EXPECT_TRUE(headless::DrainGlErrors().empty());
}

// The probe generates and gives back a name of each kind; whatever the host
// has bound stays bound.
TEST_F(ObjectCountTest, CountingLeavesTheBindingsAsItFoundThem) {
    // One object of each of these four kinds is bound, so the host has live bindings that counting
    // must leave alone.
    GLuint texture = 0, buffer = 0, vertexArray = 0, framebuffer = 0;
    GL().GenTextures(1, &texture);
    GL().BindTexture(GL_TEXTURE_2D, texture);
    GL().GenBuffers(1, &buffer);
    GL().BindBuffer(GL_ARRAY_BUFFER, buffer);
    GL().GenVertexArrays(1, &vertexArray);
    GL().BindVertexArray(vertexArray);
    GL().GenFramebuffers(1, &framebuffer);
    GL().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const headless::FoundState found = headless::SnapshotFoundState();
    // The text of the check against the snapshot just taken. It must read the same after counting,
    // so the count neither binds nor unbinds anything.
    const std::string boundBefore = headless::JoinLines(headless::CheckContextState(found));
    const GlObjectCounts counts = headless::CountGlObjects();
    EXPECT_EQ(headless::JoinLines(headless::CheckContextState(found)), boundBefore);
    // Binding to GL_FRAMEBUFFER sets the draw binding too, which is what the snapshot records.
    EXPECT_EQ(found.drawFramebuffer, static_cast<int>(framebuffer));
    // Exactly one each, so the fixture's context must start with no other textures or
    // framebuffers.
    EXPECT_EQ(counts.textures, 1);
    EXPECT_EQ(counts.framebuffers, 1);
    EXPECT_TRUE(headless::DrainGlErrors().empty());
    // Everything is unbound first, then deleted in reverse order of creation.
    GL().BindFramebuffer(GL_FRAMEBUFFER, 0);
    GL().BindVertexArray(0);
    GL().BindBuffer(GL_ARRAY_BUFFER, 0);
    GL().BindTexture(GL_TEXTURE_2D, 0);
    GL().DeleteFramebuffers(1, &framebuffer);
    GL().DeleteVertexArrays(1, &vertexArray);
    GL().DeleteBuffers(1, &buffer);
    GL().DeleteTextures(1, &texture);
}

TEST_F(ObjectCountTest, ContextsKeepTheirObjectsApart) {
    // Tests that check per-context sharing need contexts that share nothing,
    // and creating the second one must not switch the first one out.
    std::string error;
    // Creating the second context must not change which context is current, and the next line
    // checks that.
    auto second = headless::GlContext::Create(&error);
    ASSERT_TRUE(second) << error;
    EXPECT_TRUE(context_->IsCurrent());

    // The lambda switches to the second context and counts there. That empty count is the baseline
    // the second context must keep.
    const GlObjectCounts empty_second = [&] {
        EXPECT_TRUE(second->MakeCurrent(&error)) << error;
        return headless::CountGlObjects();
    }();
    // The texture and framebuffer are made only in the fixture's own context.
    ASSERT_TRUE(context_->MakeCurrent(&error)) << error;
    const GLuint texture = Kinds()[0].create();
    const GLuint framebuffer = Kinds()[1].create();
    const GlObjectCounts first = headless::CountGlObjects();
    EXPECT_EQ(first.textures, 1);
    EXPECT_EQ(first.framebuffers, 1);

    ASSERT_TRUE(second->MakeCurrent(&error)) << error;
    // The second context still sees its starting counts, so it shares no objects with the first.
    EXPECT_EQ(headless::CountGlObjects(), empty_second);

    ASSERT_TRUE(context_->MakeCurrent(&error)) << error;
    second.reset();  // destroying a context that is not current leaves ours current
    EXPECT_TRUE(context_->IsCurrent());
    // The first context's objects outlive the destruction of the other one.
    EXPECT_EQ(headless::CountGlObjects(), first);
    // The objects are deleted while their own context is current.
    Kinds()[0].destroy(texture);
    Kinds()[1].destroy(framebuffer);
}

}  // namespace
