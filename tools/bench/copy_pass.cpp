/*
 * Copies an input texture into a host framebuffer by drawing one full-viewport triangle strip.
 * Create compiles and links the program and makes an empty vertex array. Draw binds everything,
 * draws and unbinds. Both the destructor and Create go through headless::GL(), so the context must
 * be current when they run. In the vertex shader, vertex IDs 0 to 3 give the corners (0,0), (1,0),
 * (0,1) and (1,1); these serve as uv and, mapped to -1..1, as the position.
 */
#include "bench/copy_pass.h"

#include "headless/host_gl.h"

namespace bench {
namespace {

// A triangle strip over the whole viewport made from gl_VertexID: no buffers.
constexpr const char* kVertex = R"GLSL(#version 410 core
out vec2 uv;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

constexpr const char* kFragment = R"GLSL(#version 410 core
uniform sampler2D src;  // unit 0
in vec2 uv;
out vec4 fragColor;
void main()
{
    fragColor = texture(src, uv);
}
)GLSL";

}  // namespace

CopyPass::~CopyPass() {
    const headless::HostGL& gl = headless::GL();
    if (program_ != 0) gl.DeleteProgram(program_);
    if (vertexArray_ != 0) gl.DeleteVertexArrays(1, &vertexArray_);
}

bool CopyPass::Create(std::string* error) {
    const headless::HostGL& gl = headless::GL();
    const GLuint vs = gl.CreateShader(GL_VERTEX_SHADER);
    const GLuint fs = gl.CreateShader(GL_FRAGMENT_SHADER);
    gl.ShaderSource(vs, 1, &kVertex, nullptr);
    gl.ShaderSource(fs, 1, &kFragment, nullptr);
    gl.CompileShader(vs);
    gl.CompileShader(fs);
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vs);
    gl.AttachShader(program_, fs);
    gl.LinkProgram(program_);
    // Deleting after linking only flags the shaders; they are freed with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    // Compile status is never read separately, so a shader that fails to compile shows up here as
    // a link failure.
    if (!linked) {
        *error = "the copy pass's program does not link";
        return false;
    }
    // The vertex array has no attributes; it exists because a core profile draws nothing without
    // one bound.
    gl.GenVertexArrays(1, &vertexArray_);
    return true;
}

void CopyPass::Draw(const headless::InputTexture& input, const headless::HostFramebuffer& target) const {
    const headless::HostGL& gl = headless::GL();
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.Fbo());
    gl.Viewport(0, 0, target.Width(), target.Height());
    gl.UseProgram(program_);
    gl.BindVertexArray(vertexArray_);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, input.Handle());
    // Four vertices with no buffers: the positions come from gl_VertexID alone.
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Every binding goes back to 0, so after Draw the texture, vertex array, program and
    // framebuffer bindings are all cleared.
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.BindVertexArray(0);
    gl.UseProgram(0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace bench
