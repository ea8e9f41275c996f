// ReleaseVersion for ELF files: the package-metadata note among the PT_NOTE
// segments. Every size and offset comes from the file, so each is checked
// against what was actually read before it is used.
#include "headless/release_version.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace headless {

namespace {

constexpr uint32_t kPackageMetadataNote = 0xcafe1a7e;
// Note segments of a plug-in hold a few hundred bytes; a larger one is not read.
constexpr uint64_t kMaxNoteSegment = 64 * 1024;
constexpr uint16_t kMaxProgramHeaders = 256;

bool ReadAt(std::ifstream& file, uint64_t offset, void* out, size_t size) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return file.good();
}

uint64_t AlignUp(uint64_t value, uint64_t align) { return (value + align - 1) / align * align; }

// The version of the first package-metadata note in one note segment.
std::optional<std::string> VersionInNotes(const std::vector<char>& notes, uint64_t align) {
    uint64_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr header;
        std::memcpy(&header, notes.data() + at, sizeof header);
        const uint64_t name_at = at + sizeof header;
        const uint64_t desc_at = name_at + AlignUp(header.n_namesz, 4);
        const uint64_t next = desc_at + AlignUp(header.n_descsz, align);
        if (desc_at + header.n_descsz > notes.size()) return std::nullopt;
        const bool fdo = header.n_namesz == 4 && std::memcmp(notes.data() + name_at, "FDO", 4) == 0;
        if (fdo && header.n_type == kPackageMetadataNote) {
            // The JSON text is nul-terminated inside the descriptor; stop at the nul.
            const char* desc = notes.data() + desc_at;
            const std::string text(desc, strnlen(desc, header.n_descsz));
            const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
            if (json.is_object() && json.contains("version") && json["version"].is_string())
                return json["version"].get<std::string>();
            return std::nullopt;
        }
        at = next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReleaseVersion(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    Elf64_Ehdr elf;
    if (!ReadAt(file, 0, &elf, sizeof elf)) return std::nullopt;
    if (std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 || elf.e_ident[EI_CLASS] != ELFCLASS64 ||
        elf.e_ident[EI_DATA] != ELFDATA2LSB || elf.e_phentsize != sizeof(Elf64_Phdr) ||
        elf.e_phnum > kMaxProgramHeaders)
        return std::nullopt;
    for (uint16_t i = 0; i < elf.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!ReadAt(file, elf.e_phoff + uint64_t{i} * sizeof segment, &segment, sizeof segment)) return std::nullopt;
        if (segment.p_type != PT_NOTE || segment.p_filesz > kMaxNoteSegment) continue;
        std::vector<char> notes(segment.p_filesz);
        if (!ReadAt(file, segment.p_offset, notes.data(), notes.size())) continue;
        if (auto version = VersionInNotes(notes, segment.p_align == 8 ? 8 : 4)) return version;
    }
    return std::nullopt;
}

}  // namespace headless
