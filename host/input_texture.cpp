#include "host/input_texture.h"

#include <cstring>

#include "host/gl_loader.h"

namespace host {

bool TextureTargetQueryable() {
    int major = 0;
    int minor = 0;
    if (!ParseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), &major, &minor)) return false;
    if (glGetTextureParameteriv == nullptr) return false;
    if (major > 4 || (major == 4 && minor >= 5)) return true;
    // GLEW's own flags cannot say: with glewExperimental it sets them wherever
    // the entry points resolve, and GLX resolves every name.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, "GL_ARB_direct_state_access") == 0) return true;
    }
    return false;
}

bool IsInputTexture2D(GLuint name, bool targetQueryable) {
    if (glIsTexture(name) == GL_FALSE) return false;
    if (!targetQueryable) return true;
    GLint target = 0;
    glGetTextureParameteriv(name, GL_TEXTURE_TARGET, &target);
    return target == GL_TEXTURE_2D;
}

}  // namespace host
