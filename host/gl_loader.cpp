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
    // what matters is that they are there. GLEW reads the extensions with
    // glGetStringi in a 3.0+ context and leaves no error behind, so an error the
    // host had pending stays the host's.
    return glCreateProgram != nullptr && glGenVertexArrays != nullptr;
}

// Read from the version string rather than GL_MAJOR_VERSION, which a context older
// than 3.0 answers with an error left in the host's queue. glGetString is part of
// OpenGL 1.1, exported by the system's GL library: it needs no loader.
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
    // The version first: entry points are only ever loaded in a context the
    // plug-in accepts, never in a legacy or probe context it then refuses (on
    // Windows the addresses belong to the context's driver).
    if (!ContextIsRecentEnough()) return false;
    static bool loaded = false;  // a failed load is tried again at the next instantiation
    if (!loaded) loaded = LoadOnce();
    return loaded;
}

}  // namespace host
