// Where the performance log looks for its "perf_on" marker and writes "perf.log",
// in the order tried: the shell's Documents folder, then the Documents folder
// under OneDrive, USERPROFILE and PUBLIC, each + "\OrvoFX\". The same folder may
// appear twice; the marker search simply looks there twice.
#include "windows_lean.h"

#include <cwchar>

#include "../platform.h"
#include "text.h"

namespace platform {

namespace {

// From shlobj.h; only these two values are needed, and SHGetFolderPathW itself is
// looked up at run time so that loading the plug-in never pulls in shell32.
constexpr int kCsidlPersonal = 0x0005;          // CSIDL_PERSONAL: "My Documents"
constexpr DWORD kShgfpTypeCurrent = 0;          // SHGFP_TYPE_CURRENT
using SHGetFolderPathWFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

// Loads shell32 from the system folder only. A bare LoadLibrary("shell32.dll")
// would search the application folder first, which lets a planted DLL next to
// the host be loaded into it.
HMODULE LoadShell32() {
    HMODULE module = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module != nullptr) return module;
    // Systems without the LOAD_LIBRARY_SEARCH_* flags: name the full path instead.
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    static const wchar_t kName[] = L"\\shell32.dll";
    if (n == 0 || n + sizeof kName / sizeof kName[0] > MAX_PATH) return nullptr;
    std::wcscpy(path + n, kName);
    return LoadLibraryW(path);
}

std::string QueryDocumentsFolder() {
    std::string folder;
    HMODULE shell = LoadShell32();
    if (shell == nullptr) return folder;
    // Through void(*)() so that the compiler accepts the function-type change.
    const auto getFolderPath = reinterpret_cast<SHGetFolderPathWFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetFolderPathW")));
    wchar_t path[MAX_PATH] = {};
    if (getFolderPath != nullptr &&
        SUCCEEDED(getFolderPath(nullptr, kCsidlPersonal, nullptr, kShgfpTypeCurrent, path)))
        folder = win32::WideToUtf8(path, std::wcslen(path));
    FreeLibrary(shell);
    return folder;
}

// The shell is asked once per process: the answer does not change while the host
// runs, and a failing look-up is not worth repeating every few seconds.
const std::string& DocumentsFolder() {
    static const std::string folder = QueryDocumentsFolder();
    return folder;
}

// "C:\...", "C:/..." or a UNC "\\server\...". Anything else (empty, relative,
// drive-relative) would resolve against the host's current directory.
bool IsAbsolute(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

void AddCandidate(std::vector<std::string>* list, std::string base, const char* suffix) {
    if (!IsAbsolute(base)) return;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    list->push_back(base + suffix);
}

void AddFromEnv(std::vector<std::string>* list, const char* name) {
    std::string value;
    if (GetEnv(name, &value)) AddCandidate(list, value, "\\Documents\\OrvoFX\\");
}

}  // namespace

std::vector<std::string> PerfFolderCandidates() {
    std::vector<std::string> list;
    AddCandidate(&list, DocumentsFolder(), "\\OrvoFX\\");
    AddFromEnv(&list, "OneDrive");
    AddFromEnv(&list, "USERPROFILE");
    AddFromEnv(&list, "PUBLIC");
    return list;
}

}  // namespace platform
