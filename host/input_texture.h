// What the plug-in may learn about the texture name a host hands over as its
// input without raising a GL error: GL keeps only the first error until it is
// read, and the error flags are the host's, so a name that is no texture, or a
// texture of another kind, must be told apart before anything binds it.
#pragma once

#include "host/gl.h"

namespace host {

// Whether the current context answers glGetTextureParameteriv(name,
// GL_TEXTURE_TARGET): OpenGL 4.5, or GL_ARB_direct_state_access listed among
// its extensions. OpenGL 4.1 alone has no query of a texture's target that
// raises no error (binding a cube map to GL_TEXTURE_2D is GL_INVALID_OPERATION).
bool TextureTargetQueryable();

// False for a name glIsTexture denies (deleted, made up, generated but never
// bound) and, when `targetQueryable`, for a texture that is not 2D. Raises no
// GL error.
bool IsInputTexture2D(GLuint name, bool targetQueryable);

}  // namespace host
