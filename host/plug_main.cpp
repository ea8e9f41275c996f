// The two symbols the plug-in exports; everything else stays inside.
#include "host/dispatch.h"

FFGL_EXPORT ffgl::FFMixed FFGL_CALL plugMain(uint32_t functionCode, ffgl::FFMixed inputValue, void* instanceID) {
    return host::Dispatch(functionCode, inputValue, instanceID);
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(ffgl::LogFn log) { host::SetLogCallback(log); }
