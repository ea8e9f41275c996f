// Reloading the plug-in when it is rebuilt: the file's stamp is polled each
// frame (one stat, no allocation), and a change counts once the file has
// stayed the same for a quiet time, so a linker still writing it is not
// caught half way. The file is loaded from a private copy
// (headless::Plugin::LoadPrivateCopy), so the dynamic loader cannot hand back
// the image it already has for the path, and a later rebuild cannot change it
// under the running plug-in.
#pragma once

#include <cstdint>
#include <string>

namespace live {

// What tells one version of a file from the next.
struct FileStamp {
    bool exists = false;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && mtimeNs == o.mtimeNs && size == o.size && inode == o.inode;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

FileStamp StampOf(const char* path);

// Pure timing: fed the stamp and the time at each poll, says when to reload.
class ChangeDebounce {
public:
    explicit ChangeDebounce(double quiet_seconds = 0.3) : quiet_(quiet_seconds) {}
    // The version now loaded (or tried): no reload until it changes.
    void Settle(const FileStamp& loaded) {
        loaded_ = loaded;
        seen_ = loaded;
        changing_ = false;
    }
    // True once per change: the stamp differs from the settled one, the file
    // exists, and nothing has changed for the quiet time.
    bool Observe(const FileStamp& now, double seconds);

private:
    double quiet_;
    FileStamp loaded_, seen_;
    bool changing_ = false;
    double since_ = 0;
};

// True when the file lies in a CMake build tree (a CMakeCache.txt in its
// folder or one of the folders above it).
bool InBuildTree(const std::string& path);

}  // namespace live
