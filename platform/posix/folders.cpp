// Where the performance log looks for its "perf_on" marker and writes "perf.log":
// the user's documents folder as the XDG user-dirs convention names it, then
// $HOME/Documents, each with an "OrvoFX" sub-folder. Only absolute paths are
// accepted, so a stray relative setting can never point the log at whatever the
// host's current directory happens to be.
#include "../platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool Home(std::string* home) {
    if (!GetEnv("HOME", home) || !IsAbsolute(*home)) return false;
    *home = WithoutTrailingSlashes(*home);
    return true;
}

// Turns a user-dirs value ("$HOME/Docs" or "/abs/path") into an absolute path.
// user-dirs marks a disabled folder by pointing it at $HOME itself; that counts as unset.
bool ResolveDocumentsValue(const std::string& value, std::string* out) {
    std::string path = value;
    std::string home;
    const bool haveHome = Home(&home);
    if (path.compare(0, 5, "$HOME") == 0 && (path.size() == 5 || path[5] == '/')) {
        if (!haveHome) return false;
        path = (home == "/" ? std::string() : home) + path.substr(5);
        if (path.empty()) path = "/";
    }
    if (!IsAbsolute(path)) return false;
    path = WithoutTrailingSlashes(path);
    if (haveHome && path == home) return false;
    *out = path;
    return true;
}

// Reads the value of one `XDG_DOCUMENTS_DIR=...` line: double-quoted with backslash
// escapes (what xdg-user-dirs writes), or bare up to white space or a comment.
std::string ParseShellValue(const char* text) {
    std::string value;
    if (*text == '"') {
        for (++text; *text != '\0' && *text != '"'; ++text) {
            if (*text == '\\' && text[1] != '\0') ++text;
            value.push_back(*text);
        }
    } else {
        for (; *text != '\0' && *text != '#' && *text != ' ' && *text != '\t' && *text != '\n' && *text != '\r';
             ++text)
            value.push_back(*text);
    }
    return value;
}

bool DocumentsFromUserDirsFile(const std::string& file, std::string* out) {
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (f == nullptr) return false;
    static const char kKey[] = "XDG_DOCUMENTS_DIR";
    bool found = false;
    std::string value;
    char line[4096];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (std::strncmp(p, kKey, sizeof kKey - 1) != 0) continue;
        p += sizeof kKey - 1;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '=') continue;
        ++p;
        while (*p == ' ' || *p == '\t') ++p;
        value = ParseShellValue(p);  // the file is sourced by shells: the last assignment wins
        found = true;
    }
    std::fclose(f);
    return found && ResolveDocumentsValue(value, out);
}

bool XdgDocumentsFolder(std::string* out) {
    std::string value;
    if (GetEnv("XDG_DOCUMENTS_DIR", &value)) return ResolveDocumentsValue(value, out);
    std::string configHome;
    if (!GetEnv("XDG_CONFIG_HOME", &configHome) || !IsAbsolute(configHome)) {
        std::string home;
        if (!Home(&home)) return false;
        configHome = home + "/.config";
    }
    return DocumentsFromUserDirsFile(WithoutTrailingSlashes(configHome) + "/user-dirs.dirs", out);
}

void AddCandidate(std::vector<std::string>* list, const std::string& folder) {
    // "/" stays a valid root: strip it so that the join below gives "/OrvoFX/".
    const std::string base = folder == "/" ? std::string() : folder;
    std::string candidate = base + "/OrvoFX/";
    if (std::find(list->begin(), list->end(), candidate) == list->end()) list->push_back(std::move(candidate));
}

}  // namespace

std::vector<std::string> PerfFolderCandidates() {
    std::vector<std::string> list;
    std::string folder;
    if (XdgDocumentsFolder(&folder)) AddCandidate(&list, folder);
    std::string home;
    if (Home(&home)) AddCandidate(&list, home == "/" ? "/Documents" : home + "/Documents");
    return list;
}

}  // namespace platform
