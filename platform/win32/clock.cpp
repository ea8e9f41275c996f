// Clocks: the performance counter for measuring, the local wall clock for log
// timestamps.
#include "windows_lean.h"

#include "../platform.h"

namespace platform {

double SteadySeconds() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder apart, so that a long uptime does not eat
    // the sub-microsecond resolution in the double.
    const LONGLONG whole = counter.QuadPart / frequency;
    const LONGLONG rest = counter.QuadPart % frequency;
    return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(frequency);
}

LocalTime NowLocal() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return LocalTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

}  // namespace platform
