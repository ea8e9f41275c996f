// UTF-8 <-> UTF-16 for the runner's own use (the plug-in has its own, under test).
#pragma once

#include <string>

namespace wintest {

std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);
// %TEMP% with a trailing backslash.
std::wstring TempFolder();
// The whole file, or nullopt-like false when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string* bytes);

}  // namespace wintest
