/*
 * Compiles and links test programs, renders them into float targets and reads the results back.
 * LinkWithVertexShader compiles both stages, links them and returns a program id or the collected
 * log. RenderProbe takes a linked program, builds a full-screen quad, a float render target and
 * one texture per ProbeTexture, sets the uniforms, draws once, reads every texel and deletes every
 * GL object it made. LibraryProbeText assembles a fragment text from the common library and a
 * probe function. Every call needs a current GL context, and RenderProbe leaves the default
 * framebuffer, program 0 and texture unit 0 bound.
 */
#include "tests/core/shader_probe.h"

#include "framework/shader_assembly.h"
#include "host/kit_text.h"
#include "host/kit_shaders.h"
#include "shaders/common_library.h"
#include "shaders/safe_math.h"

namespace shadertest {
namespace {

// Returns the shader id, or 0 after appending the compiler log, prefixed by its stage, and
// deleting the shader. The buffer holds at least one character so data() is usable when the driver
// reports an empty log.
GLuint CompileStage(GLenum stage, const std::string& text, std::string* log)
{
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string message(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, message.data());
    *log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + message;
    glDeleteShader(shader);
    return 0;
}

void SetUniform(GLuint program, const std::string& name, const std::vector<float>& value)
{
    const GLint at = glGetUniformLocation(program, name.c_str());
    if (at < 0) return;  // optimised away: nothing reads it
    // Sizes 1 to 4 map to float .. vec4; any other size sets nothing.
    switch (value.size()) {
        case 1: glUniform1f(at, value[0]); break;
        case 2: glUniform2f(at, value[0], value[1]); break;
        case 3: glUniform3f(at, value[0], value[1], value[2]); break;
        case 4: glUniform4f(at, value[0], value[1], value[2], value[3]); break;
        default: break;
    }
}

// RGBA32F keeps values outside 0..1 both as inputs and as render results. The texture binds to
// whichever unit is active, which RenderProbe relies on; a null rgba leaves storage unfilled, as
// the render target needs.
GLuint MakeTexture(int width, int height, const float* rgba)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

// Order matters, since it follows the host's: 15 names with both flags, 10 with neither.
std::vector<std::string> FrameworkParameterNames(bool motionBlock, bool make3D)
{
    std::vector<std::string> names;
    if (motionBlock) names.insert(names.end(), {"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"});
    if (make3D) names.push_back("Studio_3D");
    names.insert(names.end(), {"Debris", "Collide", "Ground", "Material", "Edge_Smooth", "Inertia", "Scope",
                               "Mask_Source", "Luma_Key", "Render_Scale"});
    return names;
}

LinkedProgram LinkWithKitVertexShader(const std::string& fragmentText)
{
    return LinkWithVertexShader(host::kKitVertexShader, fragmentText);
}

// Both stages compile even when the first fails, so the log can report errors from each. The
// shaders are deleted after linking in every outcome; id stays 0 on any failure.
LinkedProgram LinkWithVertexShader(const std::string& vertexText, const std::string& fragmentText)
{
    LinkedProgram linked;
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexText, &linked.log);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentText, &linked.log);
    if (vertex && fragment) {
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok) {
            linked.id = program;
        } else {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string message(static_cast<size_t>(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, length, nullptr, message.data());
            linked.log += "link: " + message;
            glDeleteProgram(program);
        }
    }
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return linked;
}

// Zeroes id so a repeated call, such as TearDown after a test already deleted the program, does
// nothing.
void DeleteProgram(LinkedProgram& program)
{
    if (program.id) glDeleteProgram(program.id);
    program.id = 0;
}

std::vector<Texel> RenderProbe(GLuint program, int width, int height, const ProbeInputs& inputs)
{
    // The kit's screen quad: position at attribute 0, uv at attribute 1.
    const float quad[] = {-1, -1, 0, 1, 0, 0, 1, -1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1,
                          -1, -1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, -1, 1, 0, 1, 0, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(4 * sizeof(float)));

    // The float target returns values outside 0..1, such as the -7 marker or 65000, unchanged.
    const GLuint target = MakeTexture(width, height, nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, width, height);

    glUseProgram(program);
    // Defaults go first, so same-named entries in inputs.uniforms, set afterwards, override them.
    SetUniform(program, "maxUV", {1.0f, 1.0f});
    SetUniform(program, "resolution", {float(width), float(height)});
    for (const auto& [name, value] : inputs.uniforms) SetUniform(program, name, value);

    // Unit 0 stays free so that unbound samplers never alias a probe texture.
    std::vector<GLuint> textures;
    for (size_t i = 0; i < inputs.textures.size(); ++i) {
        const ProbeTexture& t = inputs.textures[i];
        // The unit is made active before MakeTexture binds, so texture i lands on unit i + 1, the
        // unit its sampler is given.
        glActiveTexture(GL_TEXTURE1 + GLenum(i));
        textures.push_back(MakeTexture(t.width, t.height, t.rgba.data()));
        const GLint at = glGetUniformLocation(program, t.sampler.c_str());
        if (at >= 0) glUniform1i(at, GLint(i + 1));
    }

    glDrawArrays(GL_TRIANGLES, 0, 6);
    std::vector<Texel> texels(size_t(width) * size_t(height));
    // glReadPixels fills rows from the bottom, so texel x + y * width is pixel (x, y) in
    // gl_FragCoord terms, the order LibraryProbeText's main uses.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());

    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(GLsizei(textures.size()), textures.data());
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    return texels;
}

// The probe source goes through SafeMathRewrite together with the common library and the generated
// main, so its calls are rewritten as an effect's would be; kSafeMath is prepended after the
// rewrite. Every framework parameter is declared, with both optional blocks on.
std::string LibraryProbeText(const std::string& probeSource)
{
    // gl_FragCoord sits at pixel centres, so the ivec2 conversion gives whole indices: (2.5, 1.5)
    // becomes (2, 1), index 2 + 1 * 8 = 10.
    const std::string main =
        "\nvoid main()\n{\n    ivec2 c = ivec2(gl_FragCoord.xy);\n    fragColor = probe(c.x + c.y * " +
        std::to_string(kProbeWidth) + ");\n}\n";
    const std::string body = fx::SafeMathRewrite(fx::shaders::CommonLibrary() + probeSource + main);
    return host::CompleteFragmentText(host::ParameterDeclarations(FrameworkParameterNames(true, true)),
                                    fx::shaders::kSafeMath + body);
}

}  // namespace shadertest
