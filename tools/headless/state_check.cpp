/*
 * Checks an OpenGL context after a plug-in call against the host's default-state contract, turning
 * every deviation into one readable line. Small query helpers read single values through GL(), and
 * per-area checks (textures, buffers, blending) append to one shared vector that CheckContextState
 * fills in a fixed order. SnapshotFoundState must run before the plug-in call, because framebuffer
 * bindings, viewport and depth mask are judged against what the host had rather than against
 * defaults. DrainGlErrors and JoinLines are separate reporting helpers.
 */
#include "headless/state_check.h"

#include <cstdio>

#include "headless/host_gl.h"

namespace headless {
namespace {

// Pairs a glGet binding query with the name used in messages.
struct Target {
    GLenum binding;
    const char* name;
};

// Every texture target of a 4.1+ core context. A texture left bound on any of
// them, on any unit, leaks into the host's own drawing.
constexpr Target kTextureTargets[] = {
    {GL_TEXTURE_BINDING_1D, "1D"},
    {GL_TEXTURE_BINDING_1D_ARRAY, "1D array"},
    {GL_TEXTURE_BINDING_2D, "2D"},
    {GL_TEXTURE_BINDING_2D_ARRAY, "2D array"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE, "2D multisample"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, "2D multisample array"},
    {GL_TEXTURE_BINDING_3D, "3D"},
    {GL_TEXTURE_BINDING_CUBE_MAP, "cube map"},
    {GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, "cube map array"},
    {GL_TEXTURE_BINDING_RECTANGLE, "rectangle"},
    {GL_TEXTURE_BINDING_BUFFER, "buffer"},
};

// Generic buffer targets only; the element array binding belongs to the vertex array and is
// checked separately in CheckBuffers.
constexpr Target kBufferTargets[] = {
    {GL_ARRAY_BUFFER_BINDING, "array"},
    {GL_UNIFORM_BUFFER_BINDING, "uniform"},
    {GL_PIXEL_PACK_BUFFER_BINDING, "pixel pack"},
    {GL_PIXEL_UNPACK_BUFFER_BINDING, "pixel unpack"},
    {GL_DRAW_INDIRECT_BUFFER_BINDING, "draw indirect"},
    {GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, "transform feedback"},
};

// Reads one integer state value; v starts at 0, the value every check treats as "nothing bound".
GLint Int(GLenum pname) {
    GLint v = 0;
    GL().GetIntegerv(pname, &v);
    return v;
}

// Indexed form of Int, used for per-draw-buffer blend state and indexed buffer binding points.
GLint IntAt(GLenum pname, GLuint index) {
    GLint v = 0;
    GL().GetIntegeri_v(pname, index, &v);
    return v;
}

// Names the enums the messages can report; any other value is printed as hex, e.g. a negative
// value cast to unsigned gives "0xFFFFFFFF", 10 characters plus the nul, which fits in 16.
std::string EnumText(GLint value) {
    switch (value) {
        case GL_FILL: return "GL_FILL";
        case GL_LINE: return "GL_LINE";
        case GL_POINT: return "GL_POINT";
        case GL_CW: return "GL_CW";
        case GL_CCW: return "GL_CCW";
        case GL_FUNC_ADD: return "GL_FUNC_ADD";
        case GL_FUNC_SUBTRACT: return "GL_FUNC_SUBTRACT";
        case GL_FUNC_REVERSE_SUBTRACT: return "GL_FUNC_REVERSE_SUBTRACT";
        case GL_MIN: return "GL_MIN";
        case GL_MAX: return "GL_MAX";
        case GL_ZERO: return "GL_ZERO";
        case GL_ONE: return "GL_ONE";
        case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
        case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
        case GL_DST_ALPHA: return "GL_DST_ALPHA";
        case GL_ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
        case GL_SRC_COLOR: return "GL_SRC_COLOR";
        case GL_DST_COLOR: return "GL_DST_COLOR";
        default: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(value));
            return buf;
        }
    }
}

// One draw buffer's blend enable, equations and factors; operator== compares all seven fields so
// CheckBlend can skip buffers identical to buffer 0.
struct BlendState {
    bool enabled;
    GLint eq_rgb, eq_alpha, src_rgb, src_alpha, dst_rgb, dst_alpha;
    bool operator==(const BlendState& o) const {
        return enabled == o.enabled && eq_rgb == o.eq_rgb && eq_alpha == o.eq_alpha && src_rgb == o.src_rgb &&
               src_alpha == o.src_alpha && dst_rgb == o.dst_rgb && dst_alpha == o.dst_alpha;
    }
};

BlendState BlendOf(GLuint buffer) {
    return {GL().IsEnabledi(GL_BLEND, buffer) == GL_TRUE,
            IntAt(GL_BLEND_EQUATION_RGB, buffer),
            IntAt(GL_BLEND_EQUATION_ALPHA, buffer),
            IntAt(GL_BLEND_SRC_RGB, buffer),
            IntAt(GL_BLEND_SRC_ALPHA, buffer),
            IntAt(GL_BLEND_DST_RGB, buffer),
            IntAt(GL_BLEND_DST_ALPHA, buffer)};
}

// Emits up to three lines for one buffer against the defaults: blending off, GL_FUNC_ADD for both
// equations, source GL_ONE and destination GL_ZERO; `where` is appended to each line and is empty
// for buffer 0.
void ReportBlend(const BlendState& b, const std::string& where, std::vector<std::string>& out) {
    if (b.enabled) out.push_back("blending left enabled" + where);
    if (b.eq_rgb != GL_FUNC_ADD || b.eq_alpha != GL_FUNC_ADD)
        out.push_back("blend equation is " + EnumText(b.eq_rgb) + "/" + EnumText(b.eq_alpha) +
                      ", expected GL_FUNC_ADD" + where);
    if (b.src_rgb != GL_ONE || b.src_alpha != GL_ONE || b.dst_rgb != GL_ZERO || b.dst_alpha != GL_ZERO)
        out.push_back("blend factors are src " + EnumText(b.src_rgb) + "/" + EnumText(b.src_alpha) + ", dst " +
                      EnumText(b.dst_rgb) + "/" + EnumText(b.dst_alpha) + ", expected (GL_ONE, GL_ZERO)" + where);
}

// Blend state is per draw buffer since GL 4.0 (glEnablei, glBlendFunci). The
// plain calls set every buffer alike, so other buffers are reported only
// where they differ from buffer 0: one mistake, one line.
void CheckBlend(std::vector<std::string>& out) {
    // Buffer 0 is always compared with the defaults; e.g. a plain glBlendFunc(GL_SRC_ALPHA, ...)
    // makes every buffer equal to buffer 0, so only buffer 0's lines appear.
    const BlendState first = BlendOf(0);
    ReportBlend(first, "", out);
    // If the driver reports one draw buffer or fewer, the loop is empty and only buffer 0 is
    // checked.
    const GLint draw_buffers = Int(GL_MAX_DRAW_BUFFERS);
    for (GLint i = 1; i < draw_buffers; ++i) {
        const BlendState b = BlendOf(static_cast<GLuint>(i));
        if (!(b == first)) ReportBlend(b, " (draw buffer " + std::to_string(i) + ")", out);
    }
}

// Reads the active unit before the walk changes it, so the "expected 0" report reflects what the
// plug-in left.
void CheckTextures(std::vector<std::string>& out) {
    const HostGL& gl = GL();
    const GLint active = Int(GL_ACTIVE_TEXTURE);
    if (active != GL_TEXTURE0)
        out.push_back("active texture unit is " + std::to_string(active - GL_TEXTURE0) + ", expected 0");
    const GLint units = Int(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    // Every unit is made active in turn and all eleven texture targets are queried on it, since
    // bindings are per unit.
    for (GLint unit = 0; unit < units; ++unit) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        for (const Target& t : kTextureTargets) {
            const GLint bound = Int(t.binding);
            if (bound != 0)
                out.push_back("texture " + std::to_string(bound) + " left bound to " + t.name + " on unit " +
                              std::to_string(unit));
        }
    }
    // Restores the unit read at the start; this must stay after the loop, or the check itself
    // would leave a non-default active unit behind.
    gl.ActiveTexture(static_cast<GLenum>(active));
}

void CheckBuffers(std::vector<std::string>& out) {
    for (const Target& t : kBufferTargets) {
        const GLint bound = Int(t.binding);
        if (bound != 0) out.push_back("buffer " + std::to_string(bound) + " left bound to the " + t.name + " target");
    }
    // Indexed binding points hold their buffers independently of the generic one.
    const struct {
        GLenum binding, count;
        const char* name;
    } indexed[] = {
        {GL_UNIFORM_BUFFER_BINDING, GL_MAX_UNIFORM_BUFFER_BINDINGS, "uniform"},
        {GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, GL_MAX_TRANSFORM_FEEDBACK_BUFFERS, "transform feedback"},
    };
    for (const auto& ix : indexed) {
        const GLint count = Int(ix.count);
        for (GLint i = 0; i < count; ++i) {
            const GLint bound = IntAt(ix.binding, static_cast<GLuint>(i));
            if (bound != 0)
                out.push_back("buffer " + std::to_string(bound) + " left bound to " + ix.name + " binding point " +
                              std::to_string(i));
        }
    }
    // The transform feedback object is a separate binding from the feedback buffers checked above.
    const GLint feedback = Int(GL_TRANSFORM_FEEDBACK_BINDING);
    if (feedback != 0) out.push_back("transform feedback object " + std::to_string(feedback) + " left bound");

    // A bound vertex array is reported alone; its element binding is then that array's own state
    // and is not inspected.
    const GLint vao = Int(GL_VERTEX_ARRAY_BINDING);
    if (vao != 0) {
        out.push_back("vertex array " + std::to_string(vao) + " left bound");
    } else {
        // The element binding lives in the vertex array: with none bound it is
        // the default one's, which must stay empty.
        const GLint element = Int(GL_ELEMENT_ARRAY_BUFFER_BINDING);
        if (element != 0)
            out.push_back("buffer " + std::to_string(element) + " left bound to the element array target");
    }
}

}  // namespace

// Must be called with the host's context current and before the plug-in call; the viewport is
// written straight into the four ints.
FoundState SnapshotFoundState() {
    FoundState s;
    s.drawFramebuffer = Int(GL_DRAW_FRAMEBUFFER_BINDING);
    s.readFramebuffer = Int(GL_READ_FRAMEBUFFER_BINDING);
    GL().GetIntegerv(GL_VIEWPORT, s.viewport);
    GLboolean mask = GL_TRUE;
    GL().GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.depthMask = mask == GL_TRUE;
    return s;
}

// Returns an empty vector when nothing is broken; the only state it touches is the active texture
// unit, which CheckTextures restores before the later checks run.
std::vector<std::string> CheckContextState(const FoundState& found) {
    const HostGL& gl = GL();
    std::vector<std::string> out;

    const GLint program = Int(GL_CURRENT_PROGRAM);
    if (program != 0) out.push_back("program " + std::to_string(program) + " left in use");
    const GLint pipeline = Int(GL_PROGRAM_PIPELINE_BINDING);
    if (pipeline != 0) out.push_back("program pipeline " + std::to_string(pipeline) + " left bound");

    CheckTextures(out);
    CheckBuffers(out);

    // Core contexts keep one mode for both faces; some drivers report it twice.
    GLint polygon[2] = {GL_FILL, GL_FILL};
    // Both elements start as GL_FILL, so a driver writing one value leaves the second passing; the
    // message names only the first.
    gl.GetIntegerv(GL_POLYGON_MODE, polygon);
    if (polygon[0] != GL_FILL || polygon[1] != GL_FILL)
        out.push_back("polygon mode is " + EnumText(polygon[0]) + ", expected GL_FILL");

    if (gl.IsEnabled(GL_CULL_FACE)) out.push_back("face culling left enabled");
    const GLint front = Int(GL_FRONT_FACE);
    if (front != GL_CCW) out.push_back("front face is " + EnumText(front) + ", expected GL_CCW");

    CheckBlend(out);

    if (gl.IsEnabled(GL_DEPTH_TEST)) out.push_back("depth test left enabled");
    GLboolean mask = GL_TRUE;
    gl.GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    // Compared with the snapshot, not with true, because the depth mask is kept as found.
    if ((mask == GL_TRUE) != found.depthMask)
        out.push_back(std::string("depth mask changed from ") + (found.depthMask ? "true" : "false") + " to " +
                      (mask == GL_TRUE ? "true" : "false"));
    if (gl.IsEnabled(GL_STENCIL_TEST)) out.push_back("stencil test left enabled");
    if (gl.IsEnabled(GL_SCISSOR_TEST)) out.push_back("scissor test left enabled");

    // Framebuffer bindings are also as found: any change from the snapshot is reported, even a
    // change to 0.
    const GLint draw = Int(GL_DRAW_FRAMEBUFFER_BINDING);
    if (draw != found.drawFramebuffer)
        out.push_back("draw framebuffer is " + std::to_string(draw) + ", the host had " +
                      std::to_string(found.drawFramebuffer));
    const GLint read = Int(GL_READ_FRAMEBUFFER_BINDING);
    if (read != found.readFramebuffer)
        out.push_back("read framebuffer is " + std::to_string(read) + ", the host had " +
                      std::to_string(found.readFramebuffer));

    GLint vp[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_VIEWPORT, vp);
    if (vp[0] != found.viewport[0] || vp[1] != found.viewport[1] || vp[2] != found.viewport[2] ||
        vp[3] != found.viewport[3]) {
        // The longest message, eight 11-character ints, is 131 characters plus the nul, so 160
        // bytes is enough.
        char buf[160];
        std::snprintf(buf, sizeof buf, "viewport is (%d, %d, %d, %d), the host had (%d, %d, %d, %d)", vp[0], vp[1],
                      vp[2], vp[3], found.viewport[0], found.viewport[1], found.viewport[2], found.viewport[3]);
        out.push_back(buf);
    }
    return out;
}

// Each GetError call returns and clears one pending flag; the loop ends at the first GL_NO_ERROR
// or after 64 entries, and unknown codes are printed as hex.
std::vector<std::string> DrainGlErrors() {
    std::vector<std::string> out;
    // Bounded: a lost context may report errors forever.
    for (int i = 0; i < 64; ++i) {
        const GLenum e = GL().GetError();
        if (e == GL_NO_ERROR) break;
        switch (e) {
            case GL_INVALID_ENUM: out.push_back("GL_INVALID_ENUM"); break;
            case GL_INVALID_VALUE: out.push_back("GL_INVALID_VALUE"); break;
            case GL_INVALID_OPERATION: out.push_back("GL_INVALID_OPERATION"); break;
            case GL_INVALID_FRAMEBUFFER_OPERATION: out.push_back("GL_INVALID_FRAMEBUFFER_OPERATION"); break;
            case GL_OUT_OF_MEMORY: out.push_back("GL_OUT_OF_MEMORY"); break;
            case GL_STACK_OVERFLOW: out.push_back("GL_STACK_OVERFLOW"); break;
            case GL_STACK_UNDERFLOW: out.push_back("GL_STACK_UNDERFLOW"); break;
            default: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "GL error 0x%04X", static_cast<unsigned>(e));
                out.push_back(buf);
            }
        }
    }
    return out;
}

// Puts the separator only between lines, so an empty vector gives "" and a single line comes back
// unchanged.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) {
        if (!s.empty()) s += '\n';
        s += l;
    }
    return s;
}

}  // namespace headless
