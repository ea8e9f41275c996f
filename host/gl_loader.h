// Loads the GL entry points (GLEW) once per process, in the host's context.
#pragma once

namespace host {

// True when the entry points are loaded and the context offers OpenGL 4.1 or later.
// The outcome of the first call is kept: a failure fails every later instantiation.
bool LoadGlEntryPoints();

}  // namespace host
