// The host interface: every FFGL function code, answered from the registration,
// the prototype instance or the instance the host names.
#pragma once

#include "host/ffgl_abi.h"

namespace host {

ffgl::FFMixed Dispatch(uint32_t functionCode, ffgl::FFMixed input, void* instance);
// Stores the host's log function; the plug-in reports through standard output
// and the debugger output instead, so it is never called.
void SetLogCallback(ffgl::LogFn log);

}  // namespace host
