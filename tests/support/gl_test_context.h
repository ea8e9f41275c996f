// A windowless OpenGL 4.1+ core context for tests that run shaders: EGL on Mesa's
// surfaceless platform (llvmpipe when there is no GPU), with GLEW's entry points
// loaded, as the plug-in would have them in a host.
#pragma once

#include <string>

namespace testsupport {

// Makes the process's test context current, creating it on the first call.
// Returns false, with the reason in *why, when no such context can be had.
bool MakeGlTestContextCurrent(std::string* why);

}  // namespace testsupport
