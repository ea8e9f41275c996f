#include "bench/plugin_path.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace bench {
namespace {

// The bench is built as BUILD/tools/nacrel-bench and the plug-in as
// BUILD/Nacrel.so: found from the executable, not the current folder, so the
// bench measures the plug-in of its own build wherever it is run from.
std::string DefaultPlugin() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "Nacrel.so";
    std::string dir(buf, size_t(n));
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir.substr(0, dir.find_last_of('/')) + "/Nacrel.so";
}

}  // namespace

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
        *path = DefaultPlugin();
    }
    return true;
}

}  // namespace bench
