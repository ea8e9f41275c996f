/*
 * Stamps a file with stat, decides through a quiet-time debounce when a changed stamp should
 * trigger a reload, and looks for a CMakeCache.txt above a path.
 */
#include "live/plugin_watch.h"

#include <sys/stat.h>

namespace live {

FileStamp StampOf(const char* path) {
    FileStamp s;
    struct stat st {};
    if (stat(path, &st) != 0) return s;
    s.exists = true;
    // The modification time is folded into nanoseconds, so that two writes within one second still
    // differ.
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.size = st.st_size;
    s.inode = st.st_ino;
    return s;
}

bool ChangeDebounce::Observe(const FileStamp& now, double seconds) {
    // Any difference restarts the quiet timer; a file that went back to the loaded stamp stops
    // counting as changing.
    if (now != seen_) {  // still changing (or changed for the first time)
        seen_ = now;
        since_ = seconds;
        changing_ = now != loaded_;
        return false;
    }
    if (!changing_ || !now.exists || seconds - since_ < quiet_) return false;
    changing_ = false;
    loaded_ = now;
    return true;
}

bool InBuildTree(const std::string& path) {
    std::string dir = path;
    // At most six folders are checked, climbing from the file's own folder and ending early at "/"
    // or ".".
    for (int level = 0; level < 6; ++level) {
        const size_t slash = dir.find_last_of('/');
        dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
        if (StampOf((dir + "/CMakeCache.txt").c_str()).exists) return true;
        if (dir == "/" || dir == ".") return false;
    }
    return false;
}

}  // namespace live
