// GL types and enums for the headless host, with every prototype switched off.
//
// The host calls GL only through its own table (host_gl.h), never through
// symbols exported by a GL library: a plug-in that forgot to load its own entry
// points must crash or fail here exactly as it would in a real host, not be
// rescued by pointers the host happened to fill in.
//
// If a translation unit also uses GLEW, include GLEW first: GLEW refuses to
// follow a GL header, while this header quietly accepts GLEW's definitions.
#pragma once

#ifdef GL_GLEXT_PROTOTYPES
#error "the headless host must not see GL prototypes; it calls GL through HostGL"
#endif
#include <GL/glcorearb.h>
