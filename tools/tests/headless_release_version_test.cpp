// ReleaseVersion on ELF files: the package-metadata note is found among other
// notes and with either padding, and files that lie about their sizes, offsets
// or kind give no version instead of a crash or a read past the end.

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "headless/release_version.h"

namespace {

using Bytes = std::vector<char>;

// Copies size raw bytes from data onto the end of out; it serves the packed header structs as well
// as NUL-terminated strings.
void Append(Bytes& out, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    out.insert(out.end(), p, p + size);
}

// Appends zero bytes until out's length is a multiple of align; an already aligned buffer,
// including an empty one, is left unchanged.
void Pad(Bytes& out, size_t align) {
    while (out.size() % align != 0) out.push_back('\0');
}

// One note: header, name and descriptor, each padded as an ELF note segment is.
Bytes Note(const std::string& owner, uint32_t type, const std::string& desc, size_t align = 4,
           std::optional<uint32_t> statedDescSize = std::nullopt) {
    Bytes out;
    Elf64_Nhdr header{};
    // The stated sizes count the terminating NUL, which is also written, so "FDO" gives n_namesz
    // 4.
    header.n_namesz = static_cast<uint32_t>(owner.size() + 1);
    // statedDescSize lets the header claim a descriptor size other than the bytes written, as
    // desc_size_lies does with 1000 against the 20 bytes of {"version":"1.0.7"} and its NUL.
    header.n_descsz = statedDescSize.value_or(static_cast<uint32_t>(desc.size() + 1));
    header.n_type = type;
    Append(out, &header, sizeof header);
    Append(out, owner.c_str(), owner.size() + 1);
    // The name is padded to four bytes whatever align is; after the 12-byte header a four-byte
    // name such as "FDO" puts the descriptor at offset 16.
    Pad(out, 4);
    Append(out, desc.c_str(), desc.size() + 1);
    // Since out starts empty this pads the whole note: "abcde" with align 8 gives 12 + 4 + 6 = 22
    // bytes, rounded up to 24, so concatenated notes each start aligned.
    Pad(out, align);
    return out;
}

// The note the reader looks for, with owner "FDO" and this type; other_owner and other_type change
// one of them and expect nothing.
Bytes PackageNote(const std::string& json, size_t align = 4) { return Note("FDO", 0xcafe1a7e, json, align); }

// Field order matters: cases build shapes by aggregate initialization, so Elf({notes}) sets only
// the notes and Elf({notes, 8}) also sets align.
struct ElfShape {
    Bytes notes;
    uint64_t align = 4;
    unsigned char elfClass = ELFCLASS64;
    uint16_t statedSegments = 1;             // e_phnum
    std::optional<uint64_t> statedPhoff;     // e_phoff, default right after the header
    std::optional<uint64_t> statedNoteSize;  // p_filesz, default the notes' size
};

// An ELF64 header, one PT_NOTE program header and the note bytes.
Bytes Elf(const ElfShape& shape) {
    // Only the class byte in e_ident follows elfClass; both headers are still laid out as their
    // 64-bit structs.
    Elf64_Ehdr elf{};
    std::memcpy(elf.e_ident, ELFMAG, SELFMAG);
    elf.e_ident[EI_CLASS] = shape.elfClass;
    elf.e_ident[EI_DATA] = ELFDATA2LSB;
    elf.e_ident[EI_VERSION] = EV_CURRENT;
    elf.e_type = ET_DYN;
    elf.e_machine = EM_X86_64;
    // e_phoff may be made to lie, but the one program header is always written right after the
    // 64-byte ELF header.
    elf.e_phoff = shape.statedPhoff.value_or(sizeof(Elf64_Ehdr));
    elf.e_phentsize = sizeof(Elf64_Phdr);
    elf.e_phnum = shape.statedSegments;
    Elf64_Phdr note{};
    note.p_type = PT_NOTE;
    // Fixed at 64 + 56 = 120 whatever e_phoff or e_phnum state, so the notes sit directly after
    // the single written program header.
    note.p_offset = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
    // A stated size above the notes' length makes the segment run past the end of the file.
    note.p_filesz = shape.statedNoteSize.value_or(shape.notes.size());
    note.p_align = shape.align;
    Bytes out;
    Append(out, &elf, sizeof elf);
    Append(out, &note, sizeof note);
    out.insert(out.end(), shape.notes.begin(), shape.notes.end());
    return out;
}

// a is taken by value so the result is built in it and the caller's buffer is left unchanged.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case writes to a file named after it in the test temp directory, so no two cases share a
// file; the file is deleted once read.
std::optional<std::string> VersionOf(const Bytes& bytes, const std::string& name) {
    const std::string path = ::testing::TempDir() + "release_version_" + name;
    {
        // The inner scope closes the stream, flushing the bytes, before ReleaseVersion opens the
        // path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    auto version = headless::ReleaseVersion(path);
    std::remove(path.c_str());
    return version;
}

TEST(ReleaseVersion, ReadsThePackageNoteAmongOthers) {
    const std::string json = R"({"type":"ffgl","name":"Nacrel","version":"1.0.7"})";
    const Bytes gnu = Note("GNU", NT_GNU_BUILD_ID, "0123456789abcdefghi");
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"alone", Elf({PackageNote(json)})},
        {"after_another_note", Elf({Concat(gnu, PackageNote(json))})},
        {"eight_byte_padding", Elf({Concat(Note("GNU", 5, "abcde", 8), PackageNote(json, 8)), 8})},
        {"extra_members", Elf({PackageNote(R"({"version":"1.0.7","os":"debian","x":[1,2]})")})},
    };
    // All cases run in one test, so the streamed name tells which one failed.
    for (const auto& c : cases) EXPECT_EQ(VersionOf(c.file, c.name), std::optional<std::string>("1.0.7")) << c.name;
}

TEST(ReleaseVersion, FilesThatLieOrCarryNoNoteGiveNoVersion) {
    const Bytes good = PackageNote(R"({"version":"1.0.7"})");
    // Each shape starts from a valid package note and changes one stated field, so any version
    // read back would mean that field was not checked.
    ElfShape elf32{good};
    elf32.elfClass = ELFCLASS32;
    ElfShape phoffPastEnd{good};
    // 1 GiB, far past the 156-byte file (64 + 56 + a 36-byte note).
    phoffPastEnd.statedPhoff = 1u << 30;
    ElfShape phoffWraps{good};
    // Adding the 56-byte program header size to this offset overflows 64 bits and wraps to 47, a
    // small offset inside the file.
    phoffWraps.statedPhoff = ~uint64_t{0} - 8;
    // 40 headers of 56 bytes would need 2240 bytes from offset 64 in a 140-byte file; the note is
    // not a package note, so only bounds are at stake.
    ElfShape tooManySegments{Note("GNU", 3, "x")};
    tooManySegments.statedSegments = 40;  // only one is in the file
    ElfShape noteLongerThanFile{good};
    // 4096 bytes from offset 120 in a 156-byte file.
    noteLongerThanFile.statedNoteSize = 4096;
    // Only its first 20 bytes are kept below, fewer than the 64-byte ELF header.
    const Bytes whole = Elf({good});
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"truncated_header", Bytes(whole.begin(), whole.begin() + 20)},
        {"elf32", Elf(elf32)},
        {"phoff_past_end", Elf(phoffPastEnd)},
        {"phoff_wraps", Elf(phoffWraps)},
        {"phnum_lies", Elf(tooManySegments)},
        {"note_segment_longer_than_file", Elf(noteLongerThanFile)},
        {"desc_size_lies", Elf({Note("FDO", 0xcafe1a7e, R"({"version":"1.0.7"})", 4, 1000)})},
        {"other_owner", Elf({Note("FDX", 0xcafe1a7e, R"({"version":"1.0.7"})")})},
        {"other_type", Elf({Note("FDO", 0xcafe1a7f, R"({"version":"1.0.7"})")})},
        {"not_json", Elf({PackageNote(R"({"version":"1.0.7")")})},
        {"no_version", Elf({PackageNote(R"({"name":"Nacrel"})")})},
        {"version_not_text", Elf({PackageNote(R"({"version":107})")})},
        {"json_array", Elf({PackageNote(R"(["version","1.0.7"])")})},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionOf(c.file, c.name), std::nullopt) << c.name;
    // A path that cannot be opened also yields no version rather than an error.
    EXPECT_EQ(headless::ReleaseVersion("/nonexistent/Nacrel.so"), std::nullopt);
}

}  // namespace
