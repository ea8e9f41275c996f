# Sourced by the scripts that run sanitized programs (test-sanitized.sh,
# fuzz.sh): Mesa's software renderer without a window, and the sanitizers'
# settings. Any finding ends the program with an error; leaks are checked at
# exit, with only the GL driver stack's own allocations suppressed.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
# intercept_tls_get_addr=0: this runtime (GCC 12's libasan, clang 14's alike)
# records each thread-local block a loaded library reaches through
# __tls_get_addr, and when a block starts 16 bytes past a page boundary it takes
# the 16 bytes before it for a glibc 2.19 block header. With glibc's blocks in
# ASan's heap those bytes are ASan's own chunk header, so LeakSanitizer's exit
# scan reads from a small bogus address and its tracer dies ("Tracer caught
# signal 11", "LeakSanitizer has encountered a fatal error") after every test has
# passed. Where a block lands depends on every allocation before it, so one test
# can hit it on one machine every time and never on another. Without the
# interception the blocks are still scanned: the dynamic linker allocated them,
# and LeakSanitizer treats its allocations as live roots. tools/sanitize/ holds a
# program that places such a block and must exit cleanly.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:detect_stack_use_after_return=0:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tools/sanitize/lsan-mesa.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
