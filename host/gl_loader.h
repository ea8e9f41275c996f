// Loads the GL entry points (GLEW) once per process, in the host's context, and
// checks each context the host instantiates in.
#pragma once

namespace host {

// True when the entry points are loaded and the current context offers OpenGL 4.1
// or later. The load is done once and kept; the version is checked on every call,
// so a host that first instantiates in a legacy or probe context is refused there
// and still served in a proper context later.
bool LoadGlEntryPoints();

// The version a GL_VERSION string names: "4.6 (Core Profile) Mesa ...", "4.1.0 NVIDIA ...".
// OpenGL ES ("OpenGL ES 3.2 ...") and unreadable strings give false.
bool ParseGlVersion(const char* version, int* major, int* minor);

}  // namespace host
