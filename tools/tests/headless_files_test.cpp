// The file code every tool shares: what a named path really is, the pending
// writer that never destroys what was there, and the plug-in loader that
// never maps a file cut short. Each case makes its own fixture in a fresh
// folder: a FIFO (mkfifo), a folder named like a picture, a truncated copy
// of a plug-in, a device node (root only), a full disk (root only: a small
// tmpfs).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "headless/file_checks.h"
#include "headless/pending_file.h"
#include "headless/plugin.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// What is left in a folder besides the names given: a temporary a writer
// forgot shows up here.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("headless_files_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string At(const std::string& name) const { return (dir_ / name).string(); }

    // The kinds of path a user can name by mistake, made here.
    void MakeKinds() {
        WriteAll(At("file.png"), "picture");
        fs::create_directory(At("folder.png"));
        ASSERT_EQ(mkfifo(At("fifo.png").c_str(), 0600), 0);
    }

    fs::path dir_;
};

// Every tool asks these three questions of every path; the words are the
// same for the same mistake, and nothing blocks (a FIFO with no writer
// would hang an ordinary open for ever).
TEST_F(FilesTest, EachKindOfPathGetsOneAnswerForReadingAndWriting) {
    MakeKinds();
    struct Case {
        std::string path;
        bool readable, writable;
        const char* why;
    } cases[] = {
        {At("file.png"), true, true, ""},
        {At("new.png"), false, true, "No such file"},
        {At("folder.png"), false, false, "it is a folder"},
        {At("folder.png") + "/", false, false, "it is a folder"},
        {At("fifo.png"), false, false, "it is a FIFO"},
        {"/dev/zero", false, false, "it is a device"},
        {"/dev/full", false, false, "it is a device"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(headless::CheckRegularFile(c.path, &why), c.readable) << c.path;
        if (!c.readable) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        }
        why.clear();
        EXPECT_EQ(headless::CheckWriteTarget(c.path, &why), c.writable) << c.path;
        if (!c.writable) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        }
    }
    // The same file by another name is the same file.
    fs::create_hard_link(At("file.png"), At("link.png"));
    EXPECT_TRUE(headless::SameFile(At("file.png"), At("link.png")));
    EXPECT_TRUE(headless::SameFile(At("file.png"), dir_.string() + "/./file.png"));
    EXPECT_FALSE(headless::SameFile(At("file.png"), At("new.png")));
}

// The pending writer: the previous file stays until the new one is whole;
// a target that is no regular file is refused before anything is written
// and is still there, untouched, afterwards.
TEST_F(FilesTest, APendingWriteReplacesOnlyARegularFileAndOnlyWhenCommitted) {
    MakeKinds();
    std::string error;
    // Committed: the new bytes under the old name, no temporary left.
    ASSERT_TRUE(headless::WriteWholeFile(At("file.png"), "new picture", &error)) << error;
    EXPECT_EQ(ReadAll(At("file.png")), "new picture");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"fifo.png", "file.png", "folder.png"}));
    // Abandoned (the writer failed half way): the old bytes stay.
    {
        headless::PendingFile pending;
        ASSERT_TRUE(pending.Reserve(At("file.png"), &error)) << error;
        WriteAll(pending.TempPath(), "half a pict");
    }
    EXPECT_EQ(ReadAll(At("file.png")), "new picture");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"fifo.png", "file.png", "folder.png"}));

    struct Refused {
        std::string path;
        const char* why;
    } refused[] = {
        {At("folder.png"), "it is a folder"},
        {At("fifo.png"), "it is a FIFO"},
        {"/dev/null", "it is a device"},
        {At("no-such-folder/x.png"), "does not exist"},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(headless::WriteWholeFile(r.path, "x", &error)) << r.path;
        EXPECT_EQ(error.rfind("cannot write '" + r.path + "': ", 0), 0u) << error;
        EXPECT_NE(error.find(r.why), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(At("folder.png")));
    EXPECT_TRUE(fs::is_fifo(At("fifo.png")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A name that becomes a folder while the file is written is not renamed
    // over at the end.
    headless::PendingFile pending;
    ASSERT_TRUE(pending.Reserve(At("late.png"), &error)) << error;
    fs::create_directory(At("late.png"));
    EXPECT_FALSE(pending.Commit(&error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(At("late.png")));
}

// Root only (a user cannot make device nodes or mount): a device node and a
// full disk. The device is a copy of /dev/full made in the test's folder, so
// a writer that unlinks its target on failure loses nothing of the machine's.
TEST_F(FilesTest, AsRootADeviceIsNeverReplacedAndAFullDiskKeepsThePreviousFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root (mknod, mount)";
    std::string error;
    if (mknod(At("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "no mknod here";
    EXPECT_FALSE(headless::WriteWholeFile(At("full"), "x", &error));
    EXPECT_TRUE(fs::is_character_file(At("full")));

    const std::string disk = At("disk");
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs mount here";
    ASSERT_TRUE(headless::WriteWholeFile(disk + "/shot.png", "the good one", &error)) << error;
    EXPECT_FALSE(headless::WriteWholeFile(disk + "/shot.png", std::string(256 * 1024, 'x'), &error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(disk + "/shot.png"), "the good one");
    EXPECT_EQ(Entries(disk), (std::vector<std::string>{"shot.png"}));
    umount(disk.c_str());
}

// The loader every tool uses: what a build half way through writing a
// plug-in leaves (the file cut anywhere), what is no plug-in at all, and
// what is no file, each refused with a message naming the path; a whole
// plug-in loads from a private copy that is gone once loaded.
TEST_F(FilesTest, OnlyAWholePluginFileIsLoadedAndItsPrivateCopyIsGoneOnceLoaded) {
    MakeKinds();
    const std::string whole = ReadAll(HEADLESS_FAKE_PLUGIN);
    ASSERT_GT(whole.size(), 4096u);
    struct Case {
        std::string name, bytes;
        const char* why;
    } cases[] = {
        {"empty.so", "", "no ELF header"},
        {"three.so", whole.substr(0, 3), "no ELF header"},
        {"header.so", whole.substr(0, 64), "program headers are cut off"},
        {"k.so", whole.substr(0, 1000), "not a whole plug-in"},
        {"half.so", whole.substr(0, whole.size() / 2), "not a whole plug-in"},
        {"less-one.so", whole.substr(0, whole.size() - 1), "not a whole plug-in"},
        {"script.so", "#!/bin/sh\n" + std::string(8000, '#'), "no ELF header"},
    };
    std::string error;
    for (const Case& c : cases) {
        WriteAll(At(c.name), c.bytes);
        EXPECT_FALSE(headless::Plugin::LoadPrivateCopy(At(c.name), &error)) << c.name;
        EXPECT_NE(error.find("cannot load plug-in '" + At(c.name) + "': "), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
    }
    for (const std::string& not_a_file : {At("fifo.png"), At("folder.png"), std::string("/dev/zero")}) {
        EXPECT_FALSE(headless::Plugin::LoadPrivateCopy(not_a_file, &error));
        EXPECT_NE(error.find("it is a"), std::string::npos) << error;
    }

    // The private copies go where TMPDIR says: nothing may stay there.
    const std::string tmp = At("tmp");
    fs::create_directory(tmp);
    const char* old_tmp = std::getenv("TMPDIR");
    const std::string saved = old_tmp ? old_tmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    auto plugin = headless::Plugin::LoadPrivateCopy(HEADLESS_FAKE_PLUGIN, &error);
    EXPECT_FALSE(headless::Plugin::LoadPrivateCopy(At("half.so"), &error));
    if (old_tmp) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->Path(), HEADLESS_FAKE_PLUGIN);
    ASSERT_TRUE(plugin->Info());
    EXPECT_EQ(headless::PluginNameString(*plugin->Info()), "Headless Fake");
    EXPECT_TRUE(Entries(tmp).empty());
}

}  // namespace
