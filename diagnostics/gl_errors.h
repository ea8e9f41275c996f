// The GL error queue belongs to the host: the plug-in never reads it on its
// normal path, and tells a failed allocation by other means (completeness, a
// name of 0). Once it knows a call of its own failed, though, the error that
// call raised (GL_OUT_OF_MEMORY) is the plug-in's, and a host that checks its
// own calls would blame itself for it: it is read here, and never reaches the
// host.
#pragma once

#include <GL/glew.h>

// With the diagnostics, at the bottom of the plug-in, so that every layer that
// makes GL objects can use it.
namespace fx::diag {

inline void ReadErrorsOfOwnFailedCall() {
    // Bounded: a lost context may answer GL_CONTEXT_LOST for ever.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace fx::diag
