// Environment look-ups. getenv hands out the process's own storage, so HasEnv
// allocates nothing and can run inside a frame.
#include "../platform.h"

#include <cstdlib>

namespace platform {

bool GetEnv(const char* name, std::string* value) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    if (value != nullptr) value->assign(text);
    return true;
}

bool HasEnv(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace platform
