// There is no debugger channel separate from the standard streams here, and the
// callers already print to standard output, so this side stays silent.
#include "../platform.h"

namespace platform {

void DebuggerOutput(const char* /*text*/) {}

}  // namespace platform
