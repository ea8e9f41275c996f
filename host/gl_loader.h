// Loads the GL entry points (GLEW) once per process, in the host's context, and
// checks each context the host instantiates in.
#pragma once

namespace host {

// True when the current context offers OpenGL 4.1 or later and the entry points
// are loaded. The version is checked on every call and first: a legacy or probe
// context is refused without loading anything, and a proper context later is
// still served. The load is done once, in the first accepted context, and kept;
// a load that fails is tried again at the next call.
bool LoadGlEntryPoints();

// The version a GL_VERSION string names: "4.6 (Core Profile) Mesa ...", "4.1.0 NVIDIA ...".
// OpenGL ES ("OpenGL ES 3.2 ...") and unreadable strings give false.
bool ParseGlVersion(const char* version, int* major, int* minor);

}  // namespace host
