#!/usr/bin/env bash
# Builds the tools that run threads (nacrel-live: its source feed's worker, the
# frame ring, the pass-time reader) and their tests with ThreadSanitizer into
# build-tsan/, and runs those tests there. Any data race fails the test that
# ran into it. Not part of scripts/test.sh: the build takes a while and the
# code it watches changes seldom. Extra arguments go to ctest (e.g. -R Pattern).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNACREL_SANITIZE=thread
cmake --build build-tsan --parallel "$(nproc)" --target live_tests
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/sanitize/tsan-mesa.supp"
ctest --no-tests=error --test-dir build-tsan -R '^(Live|ParamSnapshot|KeyFilter)' --output-on-failure \
  --parallel 2 --timeout 1800 "$@" 2>&1 | tee build-tsan/ctest.log
