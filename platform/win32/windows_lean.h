// <windows.h> without the min/max macros and the rarely used sub-headers. Some C++
// runtimes define these switches already, hence the guards.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
