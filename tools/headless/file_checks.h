// What a path a user names really is, asked before a tool opens it.
//
// A FIFO opened for reading waits for a writer, a device hands out bytes for
// ever (/dev/zero) or takes none (/dev/full), and a folder is no file at all:
// every tool checks its plug-in, inputs and outputs through these functions
// and says the same words for the same mistake ("it is a folder").
#pragma once

#include <sys/types.h>

#include <string>

namespace headless {

// "it is a folder", "it is a FIFO (named pipe)", "it is a device", "it is a
// socket"; empty for a regular file.
std::string NotARegularFile(mode_t mode);

// Opens `path` for reading only when it is a regular file: opened with
// O_NONBLOCK (so a FIFO cannot block the open) and confirmed with fstat on
// the descriptor itself, then switched back to blocking reads. Returns the
// descriptor (close-on-exec), or -1 with *why (NotARegularFile's words or
// strerror's).
int OpenRegularFile(const std::string& path, std::string* why);

// OpenRegularFile and close: for a file that another program (ffmpeg)
// opens by name.
bool CheckRegularFile(const std::string& path, std::string* why);

// Whether `path` may be replaced by a file a tool writes: it does not exist
// yet, or it is a regular file. False with *why for a folder, a device, a
// FIFO or a socket, which must never be unlinked or renamed over.
bool CheckWriteTarget(const std::string& path, std::string* why);

// Whether anything at all is there (a broken symbolic link is not).
bool Exists(const std::string& path);

// The same file by device and inode, whatever the paths or hard links; false
// when either does not exist.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace headless
