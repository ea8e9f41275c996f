#include "host/gl_loader.h"

#include "host/gl.h"

namespace host {
namespace {

bool TryLoad() {
    glewExperimental = GL_TRUE;  // core profiles hide entry points from the extension string
    const GLenum status = glewInit();
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) return false;
    // Without a GLX display (an EGL host) GLEW still loads the core entry points;
    // what matters is that they are there and the context is new enough.
    if (glCreateProgram == nullptr || glGenVertexArrays == nullptr) return false;
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // GLEW's own probing may leave an error behind in a core context.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return major > 4 || (major == 4 && minor >= 1);
}

}  // namespace

bool LoadGlEntryPoints() {
    static const bool loaded = TryLoad();
    return loaded;
}

}  // namespace host
