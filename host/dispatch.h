// The host interface: every FFGL function code, answered from the registration,
// the prototype instance or the instance the host names.
#pragma once

#include "host/ffgl_abi.h"

namespace host {

ffgl::FFMixed Dispatch(uint32_t functionCode, ffgl::FFMixed input, void* instance);
void SetLogCallback(ffgl::LogFn log);
ffgl::LogFn LogCallback();

}  // namespace host
