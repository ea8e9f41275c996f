// A very small test harness for the Windows runner (GoogleTest is not built
// for Windows here): named cases run in order, each passes when none of its
// checks failed, and the run ends with the line "N passed, N failed".
//
//     void SomeCase() {
//         WREQUIRE(setupWorked);               // failed: the case stops here
//         WCHECK(value > 0);                   // failed: noted, the case goes on
//         WCHECK_EQ(name, std::string("x"));   // prints both sides
//         WCHECK_MSG(ok, "frame " + std::to_string(i));
//     }
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace wintest {

// Records a failed check in the running case. Returns `ok`.
bool Check(bool ok, const char* expression, const char* file, int line, const std::string& detail = std::string());

template <class T>
std::string Show(const T& v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
inline std::string Show(const std::string& v) { return "\"" + v + "\""; }
inline std::string Show(const char* v) { return v ? "\"" + std::string(v) + "\"" : "null"; }
inline std::string Show(unsigned char v) { return std::to_string(static_cast<unsigned>(v)); }

template <class A, class B>
bool CheckEqual(const A& a, const B& b, const char* expression, const char* file, int line,
                const std::string& detail = std::string()) {
    const bool ok = a == b;
    if (ok) return true;
    std::string text = Show(a) + " != " + Show(b);
    if (!detail.empty()) text += "; " + detail;
    return Check(false, expression, file, line, text);
}

struct Case {
    std::string name;
    std::function<void()> run;
};

class Suite {
public:
    void Add(const std::string& name, std::function<void()> run) { cases_.push_back({name, std::move(run)}); }
    // Runs every case whose name contains `filter` (all when empty), prints one
    // line per case and the closing count. Returns the number of failed cases.
    int Run(const std::string& filter);

private:
    std::vector<Case> cases_;
};

// The name of the case that is running, for crash reports.
const std::string& CurrentCase();
// Cases finished so far, for a closing line written after a crash.
int PassedSoFar();
int FailedSoFar();
// Failed checks of the running case (or, outside any case, of the whole run).
int FailedChecks();

}  // namespace wintest

#define WCHECK(cond) ::wintest::Check(static_cast<bool>(cond), #cond, __FILE__, __LINE__)
#define WCHECK_MSG(cond, msg) ::wintest::Check(static_cast<bool>(cond), #cond, __FILE__, __LINE__, (msg))
#define WCHECK_EQ(a, b) ::wintest::CheckEqual((a), (b), #a " == " #b, __FILE__, __LINE__)
#define WCHECK_EQ_MSG(a, b, msg) ::wintest::CheckEqual((a), (b), #a " == " #b, __FILE__, __LINE__, (msg))
#define WREQUIRE(cond)              \
    do {                            \
        if (!WCHECK(cond)) return;  \
    } while (0)
#define WREQUIRE_MSG(cond, msg)              \
    do {                                     \
        if (!WCHECK_MSG(cond, msg)) return;  \
    } while (0)
