// The one way a tool writes a file: under a hidden, unique name in the same
// folder (".<name>.partial-XXXXXX"), then renamed over the final name once it
// is complete and on disk, which is atomic on one file system. Until then the
// previous file of that name is untouched; a failed or interrupted run
// removes the temporary, so no half-written file is ever left looking
// finished. A final name that is a folder, a device, a FIFO or a socket is
// refused: it is never unlinked or renamed over.
#pragma once

#include <string>

namespace headless {

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();  // discards the temporary unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile(PendingFile&& other) noexcept;

    // Checks the final name (CheckWriteTarget) and creates the temporary file
    // (exclusively, so it is ours alone). False with "cannot write 'NAME':
    // why" (the folder named when it is missing) otherwise.
    bool Reserve(const std::string& final_path, std::string* error);
    const std::string& TempPath() const { return temp_; }
    const std::string& FinalPath() const { return final_; }

    // Flushes the temporary to disk (a full disk can surface only here),
    // checks the final name again and renames over it. On failure the
    // temporary is removed and the previous file stays.
    bool Commit(std::string* error);
    void Discard();

private:
    std::string final_, temp_;
};

// `bytes` as the whole of `path`, through a PendingFile.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace headless
