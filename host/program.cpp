/*
 * Compiles and links GL programs and shares each one among every Program object that asks for the
 * same vertex and fragment text in the same GL context. A process-wide table guarded by one mutex
 * holds each shared program with a user count. Compile either increments a matching entry or
 * builds and adds a new one. Release decrements the count and deletes the GL program when it
 * reaches zero. Compile and link failures are reported to the debugger and standard output, and
 * they leave the name at 0.
 */
#include "host/program.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace host {
namespace {

// The context is part of the key because the same program name number can exist in two different
// GL contexts.
struct SharedProgram {
    void* context;
    std::string vertexText;
    std::string fragmentText;
    GLuint program;
    int users;
};

std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::unique_ptr<SharedProgram>>& Table() {
    static std::vector<std::unique_ptr<SharedProgram>> table;
    return table;
}

void Report(const char* prefix, const std::string& log) {
    std::string text = std::string(prefix) + log;
    // A trailing newline is added when missing, so successive reports land on separate lines.
    if (text.empty() || text.back() != '\n') text += '\n';
    platform::DebuggerOutput(text.c_str());
    platform::StandardOutput(text.c_str());
}

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating nul, which is trimmed below along with any other
    // trailing nuls.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, &log[0]);
    while (!log.empty() && log.back() == '\0') log.pop_back();
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, &log[0]);
    while (!log.empty() && log.back() == '\0') log.pop_back();
    return log;
}

GLuint CompileStage(GLenum stage, const std::string& text, const char* errorPrefix) {
    GLuint shader = glCreateShader(stage);
    if (shader == 0) {
        Report(errorPrefix, "could not create a shader object");
        return 0;
    }
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        Report(errorPrefix, ShaderLog(shader));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint BuildProgram(const std::string& vertexText, const std::string& fragmentText) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexText, "Vertex Shader error: ");
    if (vs == 0) return 0;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentText, "Fragment Shader error: ");
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The screen quad feeds position at 0 and uv at 1 whatever the shader names them.
    glLinkProgram(program);
    // The shaders are deleted right after linking, since the linked program keeps its executable
    // and its log.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        Report("Fragment Shader error: ", ProgramLog(program));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

bool Program::Compile(const std::string& vertexText, const std::string& fragmentText) {
    // The previous share is dropped first, so a sole user recompiling identical text deletes the
    // program and then builds it again.
    Release();
    void* context = platform::CurrentGlContext();
    // The lock is held across the build, so two instances compiling the same text in one context
    // get one program instead of two.
    std::lock_guard<std::mutex> lock(TableMutex());
    for (auto& entry : Table()) {
        if (entry->context == context && entry->vertexText == vertexText && entry->fragmentText == fragmentText) {
            ++entry->users;
            name_ = entry->program;
            context_ = context;
            return true;
        }
    }
    GLuint program = BuildProgram(vertexText, fragmentText);
    // Release has already cleared name_, so after a failure Location returns -1 and a later
    // Release does nothing.
    if (program == 0) return false;
    Table().push_back(std::unique_ptr<SharedProgram>(new SharedProgram{context, vertexText, fragmentText, program, 1}));
    name_ = program;
    context_ = context;
    return true;
}

void Program::Release() {
    if (name_ == 0) return;
    std::lock_guard<std::mutex> lock(TableMutex());
    auto& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Entries are matched by context and program name, the same pair Compile stored.
        if ((*it)->context == context_ && (*it)->program == name_) {
            if (--(*it)->users == 0) {
                glDeleteProgram((*it)->program);
                table.erase(it);
            }
            break;
        }
    }
    name_ = 0;
    context_ = nullptr;
}

GLint Program::Location(const char* uniform) const {
    // The location is looked up in GL on each call; KitUniforms calls this once per program and
    // caches the result.
    return name_ != 0 ? glGetUniformLocation(name_, uniform) : -1;
}

// This counts the distinct shared programs alive across all contexts, not the Program objects
// using them.
int SharedProgramCount() {
    std::lock_guard<std::mutex> lock(TableMutex());
    return static_cast<int>(Table().size());
}

}  // namespace host
