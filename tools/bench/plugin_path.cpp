#include "bench/plugin_path.h"

#include <cstdlib>
#include <cstring>

#include "headless/default_plugin.h"

namespace bench {
bool TakePluginPath(int* argc, char** argv, std::string* path, std::string* error) {
    std::string flag;
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--plugin=", 9) == 0) {
            flag = a + 9;
        } else if (std::strcmp(a, "--plugin") == 0) {
            if (i + 1 >= *argc) {
                *error = "--plugin needs a path";
                return false;
            }
            flag = argv[++i];
        } else {
            argv[out++] = argv[i];
        }
    }
    *argc = out;
    argv[out] = nullptr;
    if (!flag.empty()) {
        *path = flag;
    } else if (const char* env = std::getenv(kPluginEnv); env != nullptr && *env != '\0') {
        *path = env;
    } else {
        *path = headless::DefaultPluginPath();
    }
    return true;
}

}  // namespace bench
