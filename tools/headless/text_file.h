// Reading a small text file a user names (a parameter snapshot, a script)
// without trusting what the name points at: only a regular file is read, and
// only up to a size limit, so a FIFO cannot block the tool, /dev/zero cannot
// fill its memory, and a huge file is refused before it is read.
#pragma once

#include <cstddef>
#include <string>

namespace headless {

// The whole file into *text. False with *why ("it is a device", "it is a
// folder", "it is larger than 1 MiB", strerror's words) otherwise.
bool ReadTextFile(const std::string& path, size_t max_bytes, std::string* text, std::string* why);

// "1 MiB", "64 KiB", "100 bytes": a limit as messages say it.
std::string DescribeBytes(size_t bytes);

}  // namespace headless
