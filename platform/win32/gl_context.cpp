// The host's current WGL context; wglGetCurrentContext comes from opengl32.
#include "windows_lean.h"

#include "../platform.h"

namespace platform {

void* CurrentGlContext() { return reinterpret_cast<void*>(wglGetCurrentContext()); }

}  // namespace platform
