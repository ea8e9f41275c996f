// The release number a plug-in file carries beside its FFGL record, whose version
// holds only major.minor: "1.0.3" where the record says 1.0.
//
// On Linux it is the ELF package-metadata note (section .note.package, owner
// "FDO", type 0xcafe1a7e, a JSON object with a "version" string: the
// freedesktop.org convention, written by ld --package-metadata). On Windows it is
// the DLL's version resource (its ProductVersion text).
#pragma once

#include <optional>
#include <string>

namespace headless {

// Nullopt when the file cannot be read, is not a plug-in of this platform's
// format, or carries no release number. Never trusts sizes the file states.
std::optional<std::string> ReleaseVersion(const std::string& path);

}  // namespace headless
