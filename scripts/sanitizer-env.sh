# Sourced by the scripts that run sanitized programs (test-sanitized.sh,
# fuzz.sh): Mesa's software renderer without a window, and the sanitizers'
# settings. Any finding ends the program with an error; leaks are checked at
# exit, with only the GL driver stack's own allocations suppressed.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
# llvmpipe draws on the calling thread: LeakSanitizer stops every thread at exit
# to scan them, and the fewer threads there are, the less its tracer has to stop.
# Its tracer still crashes on rare runs ("Tracer caught signal 11") after a test
# has passed; tools/sanitize/run-sanitized.sh runs such a program again. The
# pictures are the same with or without the workers.
export LP_NUM_THREADS=0
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tools/sanitize/lsan-mesa.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
