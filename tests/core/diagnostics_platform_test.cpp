// The POSIX side of the platform layer that the diagnostics rely on: where the
// perf folders are, the environment, files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/core/diagnostics_fakes.h"

namespace {

using diagtest::ScopedEnv;
using diagtest::TempDir;

// The temporary stream closes at the end of the statement, so the file is complete before the next
// line runs; if the folder is missing, nothing is written and no error is raised.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(PlatformPerfFolders, FollowTheUserDirsConvention) {
    TempDir dir;
    const std::string home = dir.Folder("home", true);  // ends with '/'
    // The same path without its trailing '/', so expected paths can be built as h + "/...".
    const std::string h = home.substr(0, home.size() - 1);
    dir.Folder("home/.config", true);
    const std::string cfg = dir.Folder("cfg", true);
    // Each case that has HOME expects this home Documents folder as the last candidate.
    const std::string homeDocs = h + "/Documents/OrvoFX/";

    struct Case {
        const char* what;
        const char* homeVar;   // "" stands for the temp home, null for unset
        const char* docsVar;   // XDG_DOCUMENTS_DIR
        const char* configVar; // XDG_CONFIG_HOME, "" stands for the temp cfg folder
        const char* userDirs;  // contents of user-dirs.dirs in the config folder, null for none
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"variable first, home second", "", "/srv/docs/", nullptr, nullptr, {"/srv/docs/OrvoFX/", homeDocs}},
        {"user-dirs in ~/.config", "", nullptr, nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         {h + "/Dokumente/OrvoFX/", homeDocs}},
        {"XDG_CONFIG_HOME, comments, escapes, last assignment wins", "", nullptr, "",
         "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"/old\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n"
         "  XDG_DOCUMENTS_DIR = \"/data/My \\\"Docs\\\"\"  # moved\n",
         {"/data/My \"Docs\"/OrvoFX/", homeDocs}},
        {"the same folder twice is listed once", "", nullptr, nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n",
         {homeDocs}},
        {"pointing at $HOME means disabled", "", nullptr, nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", {homeDocs}},
        {"a relative folder is never used", "", "Docs", nullptr, nullptr, {homeDocs}},
        {"a relative XDG_CONFIG_HOME gives way to ~/.config", "", nullptr, "rel", "XDG_DOCUMENTS_DIR=\"/x\"\n",
         {"/x/OrvoFX/", homeDocs}},
        {"no HOME, only the variable", nullptr, "/d", nullptr, nullptr, {"/d/OrvoFX/"}},
        {"nothing known: no folder at all", nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        // HOME keeps the trailing '/' of home, yet the expected paths built from h have no doubled
        // slash, so the candidates must come out normalised.
        ScopedEnv homeEnv("HOME", c.homeVar == nullptr ? nullptr : (*c.homeVar ? c.homeVar : home.c_str()));
        ScopedEnv docsEnv("XDG_DOCUMENTS_DIR", c.docsVar);
        // The folder the test writes user-dirs.dirs into: unset means ~/.config, "" means the temp
        // cfg folder, and anything else is used as written.
        const std::string configFolder = c.configVar == nullptr ? h + "/.config"
                                         : *c.configVar        ? std::string(c.configVar)
                                                               : cfg;
        ScopedEnv configEnv("XDG_CONFIG_HOME",
                            c.configVar == nullptr ? nullptr : (*c.configVar ? c.configVar : cfg.c_str()));
        // Both possible files are removed first so a previous case's user-dirs.dirs cannot leak
        // into this one; removing a missing file just fails and is ignored.
        std::remove((h + "/.config/user-dirs.dirs").c_str());
        std::remove((cfg + "user-dirs.dirs").c_str());
        if (c.userDirs != nullptr) {
            // A relative XDG_CONFIG_HOME is skipped in favour of ~/.config: put the file there.
            const bool relative = c.configVar != nullptr && *c.configVar != '\0';
            // For "rel", configFolder would be a relative path, so the file goes to ~/.config, the
            // folder the lookup falls back to.
            WriteText((relative ? h + "/.config" : configFolder) + "/user-dirs.dirs", c.userDirs);
        }
        // Vector equality checks order and duplicates as well as contents: the variable comes
        // before user-dirs, and home comes last.
        EXPECT_EQ(platform::PerfFolderCandidates(), c.expected) << c.what;
    }
}

TEST(PlatformEnv, AnEmptyValueCountsAsSet) {
    ScopedEnv set("NACREL_DIAG_TEST_VAR", "");
    // A non-empty starting value shows that GetEnv really overwrites it with the empty string.
    std::string value = "stale";
    EXPECT_TRUE(platform::HasEnv("NACREL_DIAG_TEST_VAR"));
    EXPECT_TRUE(platform::GetEnv("NACREL_DIAG_TEST_VAR", &value));
    EXPECT_EQ(value, "");
    // The inner ScopedEnv unsets the variable; both are restored in reverse order when the test
    // ends.
    ScopedEnv unset("NACREL_DIAG_TEST_VAR", nullptr);
    EXPECT_FALSE(platform::HasEnv("NACREL_DIAG_TEST_VAR"));
    EXPECT_FALSE(platform::GetEnv("NACREL_DIAG_TEST_VAR", &value));
}

TEST(PlatformFiles, MarkersMayBeFilesOrFoldersAndLogsAppend) {
    TempDir dir;
    // A folder named perf_on must count as an existing marker, just like a plain file.
    const std::string folder = dir.Folder("perf_on", true);
    EXPECT_TRUE(platform::FileExists(folder));
    EXPECT_FALSE(platform::FileExists(dir.path() + "/missing"));
    const std::string log = dir.path() + "/perf.log";
    // Each pass opens, writes and closes the file. In "ab" mode the second pass appends rather
    // than truncates, giving "one\ntwo\n".
    for (const char* text : {"one\n", "two\n"}) {
        std::FILE* f = platform::OpenFile(log, "ab");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    EXPECT_TRUE(platform::FileExists(log));
    EXPECT_EQ(diagtest::ReadFile(log), "one\ntwo\n");
    // Append mode does not create missing folders, so a log path inside one yields null.
    EXPECT_EQ(platform::OpenFile(dir.path() + "/missing/perf.log", "ab"), nullptr);
}

TEST(PlatformClocks, SteadyNeverGoesBackAndLocalTimeIsWellFormed) {
    double previous = platform::SteadySeconds();
    for (int i = 0; i < 1000; ++i) {
        const double now = platform::SteadySeconds();
        // Equal readings are allowed; only a decrease fails.
        ASSERT_GE(now, previous);
        previous = now;
    }
    const platform::LocalTime t = platform::NowLocal();
    // A basic check that the wall clock was read at all, not a zeroed struct.
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    // Allowing second == 60 leaves room for a leap second.
    EXPECT_TRUE(t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second <= 60);
    EXPECT_TRUE(t.millisecond >= 0 && t.millisecond < 1000);
}

}  // namespace
