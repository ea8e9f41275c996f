#!/usr/bin/env bash
# Sets up, builds and runs every test in a real (software) OpenGL context.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The plug-in's folders include each other one way only (effect down to platform).
./scripts/check-layers.sh
./scripts/build.sh
# Mesa's software rasteriser: no GPU needed.
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
# The tests labelled "long" (minutes each) run by scripts/test-long.sh.
ctest --no-tests=error --test-dir build --output-on-failure --parallel 2 --timeout 900 -LE long 2>&1 | tee build/ctest.log
linux_tests=$(grep -oE 'tests failed out of [0-9]+' build/ctest.log | tail -n 1 | grep -oE '[0-9]+$')
# Every tool command README.md and docs/ show runs as written.
./scripts/check-docs.sh
# A release build is the same bytes wherever it is built: the plug-in alone,
# built twice in two places without ccache.
./scripts/check-reproducible.sh

# ---------------------------------------------------------------- sanitizers and fuzzing
# The same suite built with ASan, LSan and UBSan (build-asan/), then the fuzzed
# host for a bounded time (build-fuzz/). Any sanitizer report or fuzzer finding
# fails the run.
# The slowest cases that only compare whole pictures (look, golden and reference
# frames, the option table through the host) and the live window's Xvfb runs stay
# out of this run: the code they drive is exercised by the rest of the suite,
# and CI's time is bounded. So do the five tools' command lines side by side:
# nacrel-bench replaces malloc to count allocations, which the sanitizer's own
# malloc does not share (it dies before main in this build); so do the unattended
# failures (nacrel-bench again, and Xvfb runs). The soaks of the planted leak stay
# out too: they judge the heap through mallinfo2, which the sanitizer's
# allocator does not feed (soak_short soaks this build); so does the second
# healthy soak, which pins a schedule, not the code the sanitizers watch.
./scripts/test-sanitized.sh -E '^(LookTest|GoldenTest|DebrisLookTest|ReferenceFramesTest|OptionItemsTest\.EveryOption|LiveCli|ToolCommandLines|UnattendedRuns|soak_leak|soak_healthy)'
sanitized_tests=$(grep -oE 'tests failed out of [0-9]+' build-asan/ctest.log | tail -n 1 | grep -oE '[0-9]+$')
./scripts/fuzz.sh "${NACREL_FUZZ_SECONDS:-120}"

# ---------------------------------------------------------------- Windows DLL
# The shipped 64-bit Windows plug-in: cross-built with MinGW-w64 (GLEW from
# Debian's source package), its export table checked, and driven through a WGL
# context by the Windows test runner under Wine + Xvfb (llvmpipe).
./scripts/test-windows.sh 2>&1 | tee build/windows-tests.log
windows_tests=$(grep -oE '^[0-9]+ passed, 0 failed$' build/windows-tests.log | tail -n 1 | grep -oE '^[0-9]+')

# ---------------------------------------------------------------- the downloads
# dist/ from the builds above (nothing is rebuilt), tested from inside the
# archives; a failed package run leaves no archive; the guide's pictures.
./scripts/test-package.sh

# Every step above stops the script on a failure, so here everything passed.
echo "sanitizer build: ${sanitized_tests} passed, 0 failed; fuzzing: $(grep -oE 'stat::number_of_executed_units: [0-9]+' build-fuzz/fuzz.log | grep -oE '[0-9]+$') sessions, no finding"
echo "total: $((linux_tests + windows_tests)) passed, 0 failed"
