// The state checker must name each way a plug-in can leave the context
// broken, and only that: one mistake, one line. A checker that misses a rule
// lets a plug-in corrupt real hosts; one that cries wolf gets ignored.

#include <functional>
#include <string>
#include <vector>

#include "gl_test_context.h"
#include "headless/state_check.h"

namespace {

using headless::GL;

// Binds a new texture on the given unit and switches back to unit 0, so the binding is the only
// state changed and the active-unit rule is not broken as well.
GLuint NewTexture(GLenum target, GLuint unit) {
    const auto& gl = GL();
    GLuint t = 0;
    // GenTextures only reserves a name; the bind below creates the texture with target's kind.
    gl.GenTextures(1, &t);
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(target, t);
    gl.ActiveTexture(GL_TEXTURE0);
    return t;
}

// Only reserves a buffer name; each caller binds it to the target under test, and nothing deletes
// it.
GLuint NewBuffer() {
    GLuint b = 0;
    GL().GenBuffers(1, &b);
    return b;
}

GLuint NewFramebuffer() {
    GLuint f = 0;
    GL().GenFramebuffers(1, &f);
    return f;
}

// Compiles and links a trivial vertex and fragment shader for a 4.1 core context; link status is
// not queried here.
GLuint LinkedProgram() {
    const auto& gl = GL();
    const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    GLuint program = gl.CreateProgram();
    for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint shader = gl.CreateShader(type);
        gl.ShaderSource(shader, 1, &text, nullptr);
        gl.CompileShader(shader);
        gl.AttachShader(program, shader);
        // Deleting an attached shader only flags it; GL keeps it until detached or the program is
        // deleted, so linking still sees both stages.
        gl.DeleteShader(shader);
    }
    gl.LinkProgram(program);
    return program;
}

// Units are numbered from 0, so the highest is the count less one: 80 combined units give unit 79.
GLint LastUnit() {
    GLint units = 0;
    GL().GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    return units - 1;
}

// One way to break the context: breakIt makes the change, and expected must appear in the single
// violation the checker reports.
struct BrokenState {
    const char* name;
    std::function<void()> breakIt;
    std::string expected;  // a substring of the single violation
};

// Each case changes one piece of state from a fresh context's defaults. The expected strings are
// built when this runs, so the Texture3DOnLastUnit entry queries LastUnit then and needs a current
// context at that time.
std::vector<BrokenState> Cases() {
    return {
        {"Texture2DOnUnit5", [] { NewTexture(GL_TEXTURE_2D, 5); }, "to 2D on unit 5"},
        {"CubeMapOnUnit0", [] { NewTexture(GL_TEXTURE_CUBE_MAP, 0); }, "to cube map on unit 0"},
        {"Texture3DOnLastUnit", [] { NewTexture(GL_TEXTURE_3D, LastUnit()); },
         "to 3D on unit " + std::to_string(LastUnit())},
        {"RectangleOnUnit1", [] { NewTexture(GL_TEXTURE_RECTANGLE, 1); }, "to rectangle on unit 1"},
        {"BufferTextureOnUnit2", [] { NewTexture(GL_TEXTURE_BUFFER, 2); }, "to buffer on unit 2"},
        {"Array2DOnUnit7", [] { NewTexture(GL_TEXTURE_2D_ARRAY, 7); }, "to 2D array on unit 7"},
        {"Texture1DOnUnit4", [] { NewTexture(GL_TEXTURE_1D, 4); }, "to 1D on unit 4"},
        {"ActiveUnit3", [] { GL().ActiveTexture(GL_TEXTURE3); }, "active texture unit is 3"},
        {"ProgramInUse", [] { GL().UseProgram(LinkedProgram()); }, "left in use"},
        {"ProgramPipeline",
         [] {
             // Generated and bound so a pipeline object is in use; no program stages are attached
             // to it.
             GLuint p = 0;
             GL().GenProgramPipelines(1, &p);
             GL().BindProgramPipeline(p);
         },
         "program pipeline"},
        {"ArrayBuffer", [] { GL().BindBuffer(GL_ARRAY_BUFFER, NewBuffer()); }, "the array target"},
        {"ElementBuffer", [] { GL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, NewBuffer()); }, "element array target"},
        {"UniformBuffer", [] { GL().BindBuffer(GL_UNIFORM_BUFFER, NewBuffer()); }, "the uniform target"},
        {"UniformBindingPoint",
         [] {
             // Binding an indexed point also binds the generic uniform target; clearing that keeps
             // the case to the one binding-point violation instead of two.
             GL().BindBufferBase(GL_UNIFORM_BUFFER, 2, NewBuffer());
             GL().BindBuffer(GL_UNIFORM_BUFFER, 0);  // the indexed point still holds it
         },
         "uniform binding point 2"},
        {"PixelPackBuffer", [] { GL().BindBuffer(GL_PIXEL_PACK_BUFFER, NewBuffer()); }, "pixel pack"},
        {"PixelUnpackBuffer", [] { GL().BindBuffer(GL_PIXEL_UNPACK_BUFFER, NewBuffer()); }, "pixel unpack"},
        {"DrawIndirectBuffer", [] { GL().BindBuffer(GL_DRAW_INDIRECT_BUFFER, NewBuffer()); }, "draw indirect"},
        {"TransformFeedbackBuffer", [] { GL().BindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, NewBuffer()); },
         "the transform feedback target"},
        {"VertexArray",
         [] {
             // Binding a generated name creates the vertex array object, leaving it bound in place
             // of the one found.
             GLuint vao = 0;
             GL().GenVertexArrays(1, &vao);
             GL().BindVertexArray(vao);
         },
         "vertex array"},
        {"PolygonModeLine", [] { GL().PolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, "polygon mode is GL_LINE"},
        {"CullFace", [] { GL().Enable(GL_CULL_FACE); }, "face culling"},
        {"FrontFaceCW", [] { GL().FrontFace(GL_CW); }, "front face is GL_CW"},
        {"Blend", [] { GL().Enable(GL_BLEND); }, "blending left enabled"},
        {"BlendOnDrawBuffer1", [] { GL().Enablei(GL_BLEND, 1); }, "enabled (draw buffer 1)"},
        {"BlendFactors", [] { GL().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, "blend factors"},
        {"BlendEquation", [] { GL().BlendEquation(GL_MAX); }, "blend equation is GL_MAX"},
        {"DepthTest", [] { GL().Enable(GL_DEPTH_TEST); }, "depth test"},
        {"DepthMask", [] { GL().DepthMask(GL_FALSE); }, "depth mask changed"},
        {"StencilTest", [] { GL().Enable(GL_STENCIL_TEST); }, "stencil test"},
        {"ScissorTest", [] { GL().Enable(GL_SCISSOR_TEST); }, "scissor test"},
        {"DrawFramebuffer", [] { GL().BindFramebuffer(GL_DRAW_FRAMEBUFFER, NewFramebuffer()); }, "draw framebuffer"},
        {"ReadFramebuffer", [] { GL().BindFramebuffer(GL_READ_FRAMEBUFFER, NewFramebuffer()); }, "read framebuffer"},
        {"Viewport", [] { GL().Viewport(3, 2, 10, 10); }, "viewport is (3, 2, 10, 10)"},
    };
}

// Adds nothing to GlContextTest; it only gives these tests their own suite name.
class StateCheckTest : public GlContextTest {};

TEST_F(StateCheckTest, FreshContextPassesAndTheCheckChangesNothing) {
    // The snapshot is the baseline every later check compares against.
    const auto found = headless::SnapshotFoundState();
    EXPECT_TRUE(headless::CheckContextState(found).empty()) << headless::JoinLines(headless::CheckContextState(found));
    // Walking the units must leave the active unit as it was.
    EXPECT_TRUE(headless::CheckContextState(found).empty());
    // Neither the snapshot nor the three checks may raise a GL error.
    EXPECT_TRUE(headless::DrainGlErrors().empty());
}

TEST_F(StateCheckTest, AsFoundStateIsTakenFromTheSnapshot) {
    // A host that draws into its own framebuffer with its own viewport and a
    // read-only depth buffer is not a violation as long as it is kept.
    const auto& gl = GL();
    // Binding GL_FRAMEBUFFER sets both draw and read framebuffers; made after a snapshot, these
    // changes would be reported, as the DrawFramebuffer, Viewport and DepthMask cases show.
    gl.BindFramebuffer(GL_FRAMEBUFFER, NewFramebuffer());
    gl.Viewport(5, 7, 20, 10);
    gl.DepthMask(GL_FALSE);
    // Taken after the host's changes, so they become the state to keep.
    const auto found = headless::SnapshotFoundState();
    EXPECT_TRUE(headless::CheckContextState(found).empty()) << headless::JoinLines(headless::CheckContextState(found));
}

TEST_F(StateCheckTest, EachBrokenRuleIsReportedOnceAndByName) {
    for (const BrokenState& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each case gets a context of its own so one case's damage cannot
        // hide or cause another's.
        std::string error;
        // ASSERT stops the whole test on failure, since no later case could run without a current
        // context.
        auto context = headless::GlContext::Create(&error);
        ASSERT_TRUE(context && context->MakeCurrent(&error)) << error;
        // The baseline comes from this case's fresh context before breakIt runs.
        const auto found = headless::SnapshotFoundState();
        c.breakIt();
        // A GL error would mean breakIt did not make the change it names, so its missing violation
        // would prove nothing about the checker.
        EXPECT_TRUE(headless::DrainGlErrors().empty()) << "the case itself is not valid GL";
        const auto violations = headless::CheckContextState(found);
        // Exactly one is required: none means the rule was missed, more means one mistake was
        // reported as several lines.
        if (violations.size() != 1u) {
            ADD_FAILURE() << "wanted one violation, got " << violations.size() << ":\n"
                          << headless::JoinLines(violations);
            // Skips the substring check, as there is no single line to match.
            continue;
        }
        // Only a substring is matched, so wording around the named unit, target or value may
        // change without failing the case.
        EXPECT_NE(violations[0].find(c.expected), std::string::npos)
            << "got: " << violations[0] << "\nwanted: " << c.expected;
    }
}

}  // namespace
