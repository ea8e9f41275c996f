// The Windows side of the platform layer (platform/win32), called directly:
// text crossing UTF-8 / UTF-16 in the environment and in file paths, the perf
// folders, the clocks, the GL context key, and where reports go -- standard
// output with and without a console, and a DebugView-style debugger monitor.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "cases.h"
#include "platform/platform.h"
#include "wgl_context.h"
#include "wide_text.h"
#include "win32_lean.h"

#include <shlobj.h>

namespace wintest {
namespace {

// "Ünïcødé 日本", written with escapes so that this file stays ASCII.
const wchar_t kNonAsciiWide[] = L"\u00DCn\u00EFc\u00F8d\u00E9 \u65E5\u672C";
const char kNonAsciiUtf8[] = "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) {
        std::wstring buffer(32768, L'\0');  // the largest value Windows allows
        SetLastError(ERROR_SUCCESS);          // an empty value also returns 0
        const DWORD n = GetEnvironmentVariableW(name, &buffer[0], static_cast<DWORD>(buffer.size()));
        had_ = n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        if (had_) old_.assign(buffer.data(), n);
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedEnv() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

private:
    const wchar_t* name_;
    bool had_ = false;
    std::wstring old_;
};

// A folder under %TEMP% removed again with what the case put into it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& name) : path_(TempFolder() + name + L"\\") {
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() {
        for (const std::wstring& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name, const std::string& content) {
        const std::wstring path = path_ + name;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
            CloseHandle(h);
        }
        files_.push_back(path);
        return path;
    }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

void EnvironmentTextIsUtf8() {
    const wchar_t* name = L"NACREL_WINDOWS_TEST_VALUE";
    {
        ScopedEnv env(name, kNonAsciiWide);
        std::string value;
        WCHECK(platform::HasEnv("NACREL_WINDOWS_TEST_VALUE"));
        WCHECK(platform::GetEnv("NACREL_WINDOWS_TEST_VALUE", &value));
        WCHECK_EQ(value, std::string(kNonAsciiUtf8));
    }
    {
        ScopedEnv env(name, L"");  // set, to nothing: still set
        std::string value = "x";
        WCHECK(platform::HasEnv("NACREL_WINDOWS_TEST_VALUE"));
        WCHECK(platform::GetEnv("NACREL_WINDOWS_TEST_VALUE", &value));
        WCHECK_EQ(value, std::string());
    }
    {
        ScopedEnv env(name, nullptr);
        std::string value;
        WCHECK(!platform::HasEnv("NACREL_WINDOWS_TEST_VALUE"));
        WCHECK(!platform::GetEnv("NACREL_WINDOWS_TEST_VALUE", &value));
    }
}

void FilesByUtf8PathInANonAsciiFolder() {
    ScratchFolder folder(std::wstring(L"nacrel ") + kNonAsciiWide);
    folder.File(L"perf_on", "");
    const std::string utf8Folder = WideToUtf8(folder.Path());
    WCHECK_MSG(platform::FileExists(utf8Folder + "perf_on"), utf8Folder + "perf_on");
    WCHECK(!platform::FileExists(utf8Folder + "missing"));
    WCHECK(!platform::FileExists(std::string()));

    // Appending twice, then reading back through the wide path.
    const std::wstring logPath = folder.File(L"perf.log", "");
    for (const char* line : {"one\n", "two\n"}) {
        std::FILE* f = platform::OpenFile(utf8Folder + "perf.log", "ab");
        if (!WCHECK(f != nullptr)) return;
        std::fputs(line, f);
        std::fclose(f);
    }
    std::string content;
    WCHECK(ReadWholeFile(logPath, &content));
    WCHECK_EQ(content, std::string("one\ntwo\n"));

    // A path handed over in the ANSI code page instead of UTF-8 still works:
    // "café" in a single-byte code page is not valid UTF-8.
    ScratchFolder ansiFolder(L"nacrel-ansi-path");
    ansiFolder.File(L"caf\u00E9", "x");
    const std::wstring wide = ansiFolder.Path() + L"caf\u00E9";
    char ansi[MAX_PATH * 2] = {};
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi, sizeof ansi, nullptr, &lossy);
    const bool validUtf8 = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, ansi, -1, nullptr, 0) > 0;
    if (n > 0 && !lossy && !validUtf8) {
        WCHECK_MSG(platform::FileExists(ansi), "ANSI code page " + std::to_string(GetACP()) + " path");
    } else {
        std::printf("    (ANSI code page %u spells the name as UTF-8 or cannot: fallback not exercised)\n", GetACP());
    }
}

void PerfFoldersComeFromTheShellAndTheEnvironment() {
    const std::wstring oneDrive = TempFolder() + L"OneDrive " + kNonAsciiWide + L"\\";
    ScopedEnv a(L"OneDrive", oneDrive.c_str());
    ScopedEnv b(L"USERPROFILE", L"relative\\profile");  // not absolute: ignored
    ScopedEnv c(L"PUBLIC", L"C:\\Users\\Public");
    const std::vector<std::string> list = platform::PerfFolderCandidates();

    wchar_t documents[MAX_PATH] = {};
    const bool haveDocuments = SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents)) &&
                               documents[0] != L'\0';
    std::vector<std::string> expected;
    if (haveDocuments) expected.push_back(WideToUtf8(documents) + "\\OrvoFX\\");
    // The trailing backslash of the value is not doubled.
    expected.push_back(WideToUtf8(oneDrive.substr(0, oneDrive.size() - 1)) + "\\Documents\\OrvoFX\\");
    expected.push_back("C:\\Users\\Public\\Documents\\OrvoFX\\");
    WCHECK_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size() && i < expected.size(); ++i) WCHECK_EQ(list[i], expected[i]);
    WCHECK_MSG(haveDocuments, "the shell names a Documents folder");
}

void ClocksAndTheContextKey() {
    const double t0 = platform::SteadySeconds();
    double last = t0;
    bool monotonic = true;
    for (int i = 0; i < 1000; ++i) {
        const double t = platform::SteadySeconds();
        monotonic = monotonic && t >= last;
        last = t;
    }
    Sleep(20);
    const double t1 = platform::SteadySeconds();
    WCHECK(monotonic);
    WCHECK_MSG(t1 - t0 >= 0.015 && t1 - t0 < 2.0, "20 ms slept, clock moved " + Show(t1 - t0));
    const platform::LocalTime now = platform::NowLocal();
    WCHECK_MSG(now.year >= 2024 && now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31 &&
                   now.millisecond >= 0 && now.millisecond < 1000,
               std::to_string(now.year) + "-" + std::to_string(now.month) + "-" + std::to_string(now.day));

    std::string error;
    std::unique_ptr<WglContext> context = WglContext::Create(&error);
    WREQUIRE_MSG(context != nullptr, error);
    WCHECK(platform::CurrentGlContext() == nullptr);
    WREQUIRE(context->MakeCurrent(&error));
    WCHECK(platform::CurrentGlContext() == static_cast<void*>(context->Handle()));
    context->ReleaseCurrent();
    WCHECK(platform::CurrentGlContext() == nullptr);
}

// Standard output: a file or pipe gets UTF-8 with CR LF line ends; with no
// standard output at all (a GUI host) nothing happens.
void StandardOutputFollowsTheProcessHandle() {
    ScratchFolder folder(L"nacrel-stdout");
    const std::wstring path = folder.File(L"out.txt", "");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    WREQUIRE(file != INVALID_HANDLE_VALUE);
    HANDLE original = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    platform::StandardOutput((std::string("Fragment Shader error: ") + kNonAsciiUtf8 + "\nsecond line\r\n").c_str());
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    platform::StandardOutput("dropped: no standard output\n");
    SetStdHandle(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    platform::StandardOutput("dropped: invalid standard output\n");
    SetStdHandle(STD_OUTPUT_HANDLE, original);
    CloseHandle(file);
    std::string content;
    WCHECK(ReadWholeFile(path, &content));
    WCHECK_EQ(content, std::string("Fragment Shader error: ") + kNonAsciiUtf8 + "\r\nsecond line\r\n");
}

// A monitor listening the DebugView way: the DBWIN_BUFFER shared memory and its
// two events. Collects what this process sends until stopped. (The objects are
// named per session: on a desktop where DebugView runs, close it first.)
class DebugMonitor {
public:
    DebugMonitor() {
        bufferReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
        dataReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
        mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, L"DBWIN_BUFFER");
        view_ = mapping_ ? static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kSize)) : nullptr;
        if (Ok()) thread_ = std::thread([this] { Listen(); });
    }
    ~DebugMonitor() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (view_) UnmapViewOfFile(view_);
        for (HANDLE h : {mapping_, dataReady_, bufferReady_})
            if (h) CloseHandle(h);
    }
    bool Ok() const { return bufferReady_ && dataReady_ && view_; }
    // Waits up to `ms` for `bytes` bytes of messages; returns them in order.
    std::vector<std::string> Messages(size_t bytes, DWORD ms) {
        for (DWORD waited = 0; waited < ms; waited += 10) {
            if (received_.load() >= bytes) break;
            Sleep(10);
        }
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return messages_;
    }

private:
    static constexpr DWORD kSize = 4096;
    void Listen() {
        while (!stop_) {
            SetEvent(bufferReady_);
            if (WaitForSingleObject(dataReady_, 50) != WAIT_OBJECT_0) continue;
            DWORD pid = 0;
            std::memcpy(&pid, view_, sizeof pid);
            if (pid != GetCurrentProcessId()) continue;
            const char* text = view_ + sizeof pid;
            messages_.emplace_back(text, strnlen(text, kSize - sizeof pid));
            received_ += messages_.back().size();
        }
    }
    HANDLE bufferReady_ = nullptr, dataReady_ = nullptr, mapping_ = nullptr;
    const char* view_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> received_{0};
    std::vector<std::string> messages_;
};

void LongDebuggerOutputArrivesWhole() {
    // A compile log of about 10 KB: numbered lines, so a lost piece shows.
    std::string log = "Fragment Shader error: ";
    for (int i = 0; log.size() < 10000; ++i) log += "0:" + std::to_string(i) + "(7): error: something is wrong here\n";
    DebugMonitor monitor;
    WREQUIRE_MSG(monitor.Ok(), "cannot create the DBWIN monitor objects");
    platform::DebuggerOutput(log.c_str());
    const std::vector<std::string> messages = monitor.Messages(log.size(), 5000);
    std::string joined;
    size_t longest = 0;
    for (const std::string& m : messages) {
        joined += m;
        longest = std::max(longest, m.size());
    }
    WCHECK_MSG(messages.size() >= 3, std::to_string(messages.size()) + " messages");
    WCHECK_MSG(longest <= 4091, "a message of " + std::to_string(longest) + " bytes is cut by the monitor");
    WCHECK_MSG(joined == log, "received " + std::to_string(joined.size()) + " of " + std::to_string(log.size()) +
                                  " bytes");
    for (size_t i = 0; i + 1 < messages.size(); ++i)
        WCHECK_MSG(!messages[i].empty() && messages[i].back() == '\n', "piece " + std::to_string(i) + " ends a line");
}

}  // namespace

void AddPlatformCases(Suite& suite) {
    suite.Add("platform.environment_utf8", EnvironmentTextIsUtf8);
    suite.Add("platform.files_non_ascii_and_ansi", FilesByUtf8PathInANonAsciiFolder);
    suite.Add("platform.perf_folders", PerfFoldersComeFromTheShellAndTheEnvironment);
    suite.Add("platform.clocks_and_context_key", ClocksAndTheContextKey);
    suite.Add("platform.standard_output", StandardOutputFollowsTheProcessHandle);
    suite.Add("platform.debugger_output", LongDebuggerOutputArrivesWhole);
}

}  // namespace wintest
