#!/usr/bin/env bash
# Fuzzes the plug-in through the fuzzed host (tools/fuzz/) for SECONDS
# (default 120): builds it with clang, libFuzzer, ASan and UBSan into
# build-fuzz/, then runs it from the seed corpus in tools/fuzz/corpus/. New
# inputs go to build-fuzz/corpus/, a finding to build-fuzz/findings/ and the
# script fails. Extra arguments go to libFuzzer (e.g. -jobs=2).
#
# A finding becomes a regression test: copy the input into
# tools/fuzz/regressions/ (ctest replays each file there) and fix the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
shift || true
./scripts/install-packages.sh clang libfuzzer-14-dev libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNACREL_FUZZ=ON
cmake --build build-fuzz --parallel "$(nproc)" --target nacrel-fuzz
source scripts/sanitizer-env.sh
mkdir -p build-fuzz/corpus build-fuzz/findings
# -timeout: a session of frames takes seconds on a software renderer; one that
# takes minutes is a hang. Leaks are checked once at exit (LSan), not after
# every input: the driver allocates as it pleases between inputs.
build-fuzz/tools/fuzz/nacrel-fuzz build-fuzz/corpus tools/fuzz/corpus \
  -max_total_time="$seconds" -timeout=120 -report_slow_units=60 -rss_limit_mb=6144 -max_len=2048 \
  -detect_leaks=0 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ "$@" \
  2>&1 | tee build-fuzz/fuzz.log
