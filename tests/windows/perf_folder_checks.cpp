// The performance log, switched on by a "perf_on" marker in a folder whose name
// is not ASCII, as a user whose Documents live under "C:\Users\Zoë\OneDrive"
// has it: the folder reaches the DLL as UTF-16 through the environment, goes
// through UTF-8 inside it and back to UTF-16 for _wstat64 and _wfopen.
//
// The DLL builds its list of candidate folders once per process, so this runs in
// a child process (this program with --perf-child) that starts with the
// environment set, renders for the length of one log window and exits.
#include <cstdio>

#include "cases.h"
#include "host_session.h"
#include "wide_text.h"
#include "win32_lean.h"

namespace wintest {
namespace {

const wchar_t kBaseName[] = L"nacrel-perf Zo\u00EB \u65E5\u672C";
const wchar_t kVariable[] = L"OneDrive";
// The log writes its first line 5 s after switching on; this leaves room for a
// slow software rasteriser.
constexpr DWORD kChildSeconds = 20;

std::wstring LogFolder(const std::wstring& base) { return base + L"\\Documents\\OrvoFX\\"; }

std::wstring ThisProgram() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    return std::wstring(path, n);
}

// Runs `commandLine` with the given extra environment and waits for it.
bool RunChild(const std::wstring& commandLine, DWORD timeoutMs, DWORD* exitCode) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::wstring mutableLine = commandLine;
    if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return false;
    const bool finished = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
    if (!finished) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return finished;
}

void PerfLogLandsInANonAsciiFolder() {
    const std::wstring base = TempFolder() + kBaseName;
    const std::wstring folder = LogFolder(base);
    CreateDirectoryW(base.c_str(), nullptr);
    CreateDirectoryW((base + L"\\Documents").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring marker = folder + L"perf_on";
    const std::wstring log = folder + L"perf.log";
    HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    WREQUIRE_MSG(h != INVALID_HANDLE_VALUE, "cannot create the marker in " + WideToUtf8(folder));
    CloseHandle(h);
    DeleteFileW(log.c_str());

    // The child inherits this environment: the marker's folder through
    // OneDrive, and no FX_PERF, so only the marker can switch the log on.
    SetEnvironmentVariableW(kVariable, base.c_str());
    SetEnvironmentVariableW(L"FX_PERF", nullptr);
    const std::wstring commandLine =
        L"\"" + ThisProgram() + L"\" --perf-child --dll \"" + Utf8ToWide(PluginPath()) + L"\"";
    DWORD exitCode = 1;
    const bool finished = RunChild(commandLine, (kChildSeconds + 40) * 1000, &exitCode);
    SetEnvironmentVariableW(kVariable, nullptr);

    WCHECK_MSG(finished, "the child did not finish");
    WCHECK_EQ_MSG(exitCode, DWORD{0}, "child exit code");
    std::string content;
    if (WCHECK_MSG(ReadWholeFile(log, &content), "no perf.log in " + WideToUtf8(folder))) {
        WCHECK_MSG(content.find("Orvo Nacrel") != std::string::npos, content);
        WCHECK_MSG(content.find("64x36") != std::string::npos, content);
        WCHECK_MSG(content.find(" fps") != std::string::npos, content);
        std::printf("    perf.log: %s", content.c_str());
    }
    DeleteFileW(log.c_str());
    DeleteFileW(marker.c_str());
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW((base + L"\\Documents").c_str());
    RemoveDirectoryW(base.c_str());
}

}  // namespace

void AddPerfFolderCases(Suite& suite) { suite.Add("perf_log.non_ascii_folder", PerfLogLandsInANonAsciiFolder); }

// Renders frames until perf.log appears in the OneDrive folder or time runs out.
int RunPerfChild() {
    wchar_t base[MAX_PATH * 4] = {};
    if (GetEnvironmentVariableW(kVariable, base, MAX_PATH * 4) == 0) {
        std::printf("perf child: %ls is not set\n", kVariable);
        return 2;
    }
    const std::wstring log = LogFolder(base) + L"perf.log";
    HostSession s;
    if (!s.Ok()) return 3;
    headless::InputTexture input;
    headless::HostFramebuffer target;
    if (!s.MakeInput(input, 64, 36) || !target.Create(64, 36)) return 4;
    void* instance = s.Instantiate(64, 36);
    if (instance == nullptr) return 5;
    const ULONGLONG start = GetTickCount64();
    bool written = false;
    int frames = 0;
    while (!written && GetTickCount64() - start < kChildSeconds * 1000ull) {
        if (!s.Process(instance, input, target)) break;
        ++frames;
        written = GetFileAttributesW(log.c_str()) != INVALID_FILE_ATTRIBUTES;
        Sleep(15);  // a host's frame pacing, and less load on the shared CPU
    }
    s.Deinstantiate(instance);
    std::printf("    perf child: %d frames in %.1f s, log %s\n", frames, (GetTickCount64() - start) / 1000.0,
                written ? "written" : "missing");
    return written && FailedChecks() == 0 ? 0 : 1;
}

}  // namespace wintest
