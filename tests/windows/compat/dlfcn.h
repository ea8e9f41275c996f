// The part of <dlfcn.h> that the headless host's plug-in loader
// (tools/headless/plugin.cpp) uses, for Windows: dlopen is LoadLibraryW, dlsym is
// GetProcAddress, dlclose is FreeLibrary. With it the loader and all its typed
// wrappers build unchanged, so the Windows runner drives the DLL through the very
// code the Linux tests use.
//
// Paths are UTF-8. The loader passes a name without '/' as "./name", so callers
// hand over full paths written with forward slashes ("C:/dir/Nacrel.dll");
// dlopen turns them back into a full Windows path before loading, so the DLL
// search order never decides which file is loaded.
#pragma once

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x0

void* dlopen(const char* utf8Path, int flags);
void* dlsym(void* handle, const char* name);
int dlclose(void* handle);
// The reason of the latest failure in this thread, or null when there is none.
// Reading it clears it, as on POSIX.
const char* dlerror();
