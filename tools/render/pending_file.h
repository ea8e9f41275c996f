// An output file that shows up under its final name only once it is
// complete. It is written under a hidden, unique name in the same folder
// (".<name>.partial-XXXXXX") and renamed over the final name at the end, which
// is atomic on one file system; a failed or interrupted run removes it, so no
// half-written clip is ever left looking finished.
#pragma once

#include <string>

#include "render/status.h"

namespace render {

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();  // discards the temporary unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile(PendingFile&& other) noexcept;

    // Creates the temporary file (exclusively, so it is ours alone). Fails
    // with kExitOutput and a message naming the folder when it cannot be
    // written, or when the final name is a folder.
    Status Reserve(const std::string& final_path);
    const std::string& TempPath() const { return temp_; }
    const std::string& FinalPath() const { return final_; }

    Status Commit();
    void Discard();

private:
    std::string final_, temp_;
};

}  // namespace render
