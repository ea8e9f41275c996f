// The one EGL call that the headless host's GL table (tools/headless/host_gl.cpp)
// makes, eglGetProcAddress, answered on Windows by WGL: wglGetProcAddress, and
// opengl32.dll's own exports for the OpenGL 1.1 functions that
// wglGetProcAddress does not return. Building host_gl.cpp unchanged keeps the
// table's list of entry points in one place for both systems.
//
// As with wglGetProcAddress, a WGL context must be current when the table is
// loaded. The table is loaded once per process: WGL's pointers serve every
// context of the same driver and pixel format, which is all the runner makes.
// Not an EGL implementation: nothing else of EGL exists here.
#pragma once

typedef void (*__eglMustCastToProperFunctionPointerType)(void);

__eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* procname);
