// nacrel-windows-tests: a Windows FFGL host in miniature that checks Nacrel.dll
// the way a VJ host meets it -- LoadLibraryW, plugMain, a WGL OpenGL 4.1 core
// context -- plus the Windows platform layer itself.
//
//   nacrel-windows-tests.exe [--dll <path to Nacrel.dll>] [--filter <text>]
//
// Without --dll the DLL next to this program is used. Ends with the line
// "N passed, N failed"; the exit code is 0 only when nothing failed.
#include <cstdio>
#include <string>

#include "cases.h"
#include "headless/release_version.h"
#include "host_session.h"
#include "wide_text.h"
#include "win32_lean.h"

#include <shellapi.h>

namespace {

// A crash inside the plug-in still ends with a report naming the case and the
// closing count, instead of a silent exit or a debugger prompt.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    const unsigned code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
    std::printf("[ CRASH  ] %s: exception 0x%08X\n", wintest::CurrentCase().c_str(), code);
    std::printf("%d passed, %d failed\n", wintest::PassedSoFar(), wintest::FailedSoFar() + 1);
    std::fflush(stdout);
    ExitProcess(3);
}

// A full path with forward slashes, as the headless loader wants it.
std::string LoaderPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4] = {};
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    std::string utf8 = wintest::WideToUtf8(n > 0 ? std::wstring(full, n) : path);
    for (char& c : utf8) {
        if (c == '\\') c = '/';
    }
    return utf8;
}

std::wstring DllBesideThisProgram() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring folder(path, n);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + L"Nacrel.dll";
}

}  // namespace

int main() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(ReportCrash);

    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring dll = DllBesideThisProgram();
    std::string filter;
    bool perfChild = false;
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--dll" && i + 1 < argc) {
            dll = argv[++i];
        } else if (arg == L"--filter" && i + 1 < argc) {
            filter = wintest::WideToUtf8(argv[++i]);
        } else if (arg == L"--perf-child") {
            perfChild = true;
        } else {
            std::printf("unknown argument: %s\n", wintest::WideToUtf8(arg).c_str());
            return 2;
        }
    }
    LocalFree(argv);
    wintest::SetPluginPath(LoaderPath(dll));
    if (perfChild) return wintest::RunPerfChild();

    std::printf("plug-in: %s\n", wintest::PluginPath().c_str());
    std::printf("release: %s\n", headless::ReleaseVersion(wintest::PluginPath()).value_or("(none)").c_str());
    std::string error;
    if (auto context = wintest::WglContext::Create(&error)) {
        std::printf("OpenGL: %s | %s\n", context->VersionString().c_str(), context->RendererString().c_str());
    } else {
        std::printf("OpenGL: no 4.1 core context: %s\n", error.c_str());
    }
    std::fflush(stdout);

    wintest::Suite suite;
    wintest::AddPlatformCases(suite);
    wintest::AddRegistrationCases(suite);
    wintest::AddParameterCases(suite);
    wintest::AddLifecycleCases(suite);
    wintest::AddLookCases(suite);
    wintest::AddBadInputCases(suite);
    wintest::AddPerfFolderCases(suite);
    return suite.Run(filter) == 0 ? 0 : 1;
}
