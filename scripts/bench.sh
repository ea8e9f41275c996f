#!/usr/bin/env bash
# Sets up, builds the plug-in and nacrel-bench, and runs the benchmarks.
# Extra arguments go to nacrel-bench (Google Benchmark flags, --plugin PATH),
# e.g. ./scripts/bench.sh --benchmark_filter=Preset/
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# BUILD_DIR: another build tree, so a benchmark run need not disturb build/.
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel "$(nproc)" --target Nacrel nacrel-bench
# No window and no display: EGL's surfaceless platform. Mesa picks the GPU if
# there is one and llvmpipe otherwise; the run's header names the renderer.
export EGL_PLATFORM=surfaceless
exec "$build_dir/tools/nacrel-bench" "$@"
