// The compile service: programs compiled from (vertex, fragment) texts, shared per
// GL context. A second request with identical texts in the same context reuses the
// program and counts one more user; releasing the last user deletes it.
#pragma once

#include <string>

#include "host/gl.h"

namespace host {

class Program {
public:
    Program() = default;
    ~Program() = default;  // release needs the GL context: owners call Release()
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles (or shares) a program in the current context. On failure the driver
    // log goes to standard output and the debugger output, and false is returned.
    bool Compile(const std::string& vertexText, const std::string& fragmentText);
    void Release();

    bool Valid() const { return name_ != 0; }
    GLuint Name() const { return name_; }

    // Uniform location, looked up once by the owner when the program is made;
    // -1 when the program does not use the uniform.
    GLint Location(const char* uniform) const;

private:
    GLuint name_ = 0;
    void* context_ = nullptr;
};

// Number of programs the service currently holds in all contexts (for tests).
int SharedProgramCount();

}  // namespace host
