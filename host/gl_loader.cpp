#include "host/gl_loader.h"

#include <cstdio>
#include <cstring>

#include "host/gl.h"

namespace host {
namespace {

bool LoadOnce() {
    glewExperimental = GL_TRUE;  // core profiles hide entry points from the extension string
    const GLenum status = glewInit();
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) return false;
    // Without a GLX display (an EGL host) GLEW still loads the core entry points;
    // what matters is that they are there.
    if (glCreateProgram == nullptr || glGenVertexArrays == nullptr) return false;
    // In a core context GLEW's probe asks for the extension string the old way and
    // leaves GL_INVALID_ENUM behind: that error is ours, not the host's. Once per
    // process, at the first instantiation.
    (void)glGetError();
    return true;
}

// Read from the version string rather than GL_MAJOR_VERSION, which a context older
// than 3.0 answers with an error left in the host's queue.
bool ContextIsRecentEnough() {
    int major = 0;
    int minor = 0;
    if (!ParseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), &major, &minor)) return false;
    return major > 4 || (major == 4 && minor >= 1);
}

}  // namespace

bool ParseGlVersion(const char* version, int* major, int* minor) {
    if (version == nullptr || std::strncmp(version, "OpenGL ES", 9) == 0) return false;
    int a = 0;
    int b = 0;
    if (std::sscanf(version, "%d.%d", &a, &b) != 2 || a <= 0 || b < 0) return false;
    *major = a;
    *minor = b;
    return true;
}

bool LoadGlEntryPoints() {
    static bool loaded = false;  // a failed load (no context current, say) is tried again
    if (!loaded) loaded = LoadOnce();
    return loaded && ContextIsRecentEnough();
}

}  // namespace host
