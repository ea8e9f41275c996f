/*
 * Carries out the harness that check.h declares. Check records one failed check and prints it, and
 * Suite::Run walks the added cases in order and judges each by its own failure count. The two
 * share file-scope state: Run clears the per-case counter before each case, so every Check call
 * counts toward the case Run started last. A thrown exception becomes one more failed check, so
 * the next case still runs. The accessors at the end expose the same state for a crash report.
 */
#include "check.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace wintest {
namespace {

// Name of the running case; Run clears it after the last case.
std::string g_current;
// Reset to 0 by Run before each case, so it holds only the running case's failures.
int g_failedChecks = 0;
int g_passed = 0;
int g_failed = 0;

// Only a few failures per case are printed: one broken rule inside a loop
// would otherwise bury the rest of the report.
constexpr int kPrintedPerCase = 12;

}  // namespace

bool Check(bool ok, const char* expression, const char* file, int line, const std::string& detail) {
    if (ok) return true;
    // Failures past kPrintedPerCase are still counted, but only the 13th one prints the notice
    // below and later ones print nothing.
    if (++g_failedChecks <= kPrintedPerCase) {
        const char* base = file;
        // Keeps only the text after the last slash or backslash, so "C:/src/tests/windows/x.cpp"
        // prints as "x.cpp".
        for (const char* p = file; *p != '\0'; ++p) {
            if (*p == '/' || *p == '\\') base = p + 1;
        }
        std::printf("    %s:%d: %s%s%s\n", base, line, expression, detail.empty() ? "" : ": ", detail.c_str());
    } else if (g_failedChecks == kPrintedPerCase + 1) {
        std::printf("    (further failures of this case not shown)\n");
    }
    // Flushed at once so lines already written are not lost if the process dies later in the case.
    std::fflush(stdout);
    return false;
}

int Suite::Run(const std::string& filter) {
    for (const Case& c : cases_) {
        // A substring match: the filter "lifecycle" runs all four lifecycle cases, and an empty
        // filter runs every case.
        if (!filter.empty() && c.name.find(filter) == std::string::npos) continue;
        g_current = c.name;
        g_failedChecks = 0;
        std::printf("[ RUN    ] %s\n", c.name.c_str());
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        // An escaping exception counts as a failed check, so the case fails and the loop goes on
        // to the next case.
        try {
            c.run();
        } catch (const std::exception& e) {
            Check(false, "no exception", __FILE__, __LINE__, e.what());
        } catch (...) {
            Check(false, "no exception", __FILE__, __LINE__, "unknown exception");
        }
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // A failed WREQUIRE counts here too, because it goes through Check before it returns.
        if (g_failedChecks == 0) {
            ++g_passed;
            std::printf("[     OK ] %s (%lld ms)\n", c.name.c_str(), ms);
        } else {
            ++g_failed;
            std::printf("[ FAILED ] %s (%lld ms, %d failed checks)\n", c.name.c_str(), ms, g_failedChecks);
        }
        std::fflush(stdout);
    }
    g_current.clear();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    std::fflush(stdout);
    // g_passed and g_failed are never reset, so a second Run would add to the first run's totals.
    return g_failed;
}

const std::string& CurrentCase() { return g_current; }
int PassedSoFar() { return g_passed; }
int FailedSoFar() { return g_failed; }
int FailedChecks() { return g_failedChecks; }

}  // namespace wintest
