#!/usr/bin/env bash
# Builds the plug-in, the headless host, the tools and the tests with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer into
# build-asan/, and runs the ctest suite there. Any sanitizer report fails the
# test that caused it. Extra arguments go to ctest (e.g. -R Pattern).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNACREL_SANITIZE=ON
cmake --build build-asan --parallel "$(nproc)"
source scripts/sanitizer-env.sh
ctest --no-tests=error --test-dir build-asan --output-on-failure --parallel 2 --timeout 1800 "$@" 2>&1 | tee build-asan/ctest.log
