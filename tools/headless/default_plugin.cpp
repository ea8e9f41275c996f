/*
 * Finds the plug-in from the running executable's own path, read through /proc/self/exe, rather
 * than from the current directory.
 */
#include "headless/default_plugin.h"

#include <sys/stat.h>
#include <unistd.h>

namespace headless {
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DefaultPluginPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "Nacrel.so";
    const std::string exe(buf, static_cast<size_t>(n));
    // For /b/tools/render: dir is /b/tools and parent is /b, so /b/Nacrel.so is tried before
    // /b/tools/Nacrel.so, and /b/Nacrel.so is returned if neither exists.
    const std::string dir = exe.substr(0, exe.find_last_of('/'));
    const std::string parent = dir.substr(0, dir.find_last_of('/'));
    for (const std::string& candidate : {parent + "/Nacrel.so", dir + "/Nacrel.so"}) {
        if (IsRegularFile(candidate)) return candidate;
    }
    return parent + "/Nacrel.so";
}

}  // namespace headless
