// The plug-in's GL entry points come from GLEW, loaded once per process in the
// host's context at the first instantiation.
#pragma once

#include <GL/glew.h>
