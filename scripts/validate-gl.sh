#!/usr/bin/env bash
# The whole GL validation matrix: every preset with every palette, every debris
# material and every path (render scale, reveal, inertia, a host clock that
# stalls, jumps and runs back, two instances, a resize, a render scale change)
# at 17x9, 640x360 and 16x1080, each rendered poisoned and clean under the
# validation layer (tools/faults/gl_validation.h). CI runs only the covering set
# (ctest -R Covering). Extra arguments go to the test program, e.g.
#     ./scripts/validate-gl.sh --gtest_filter='Whole/*640x360'
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
if [[ ! -f "$build_dir/build.ninja" ]]; then
  ./scripts/setup.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" --target Nacrel validation_tests
export EGL_PLATFORM=surfaceless
filter='Whole/*'
for arg in "$@"; do [[ "$arg" == --gtest_filter=* ]] && filter=''; done
status=0
# Wall time and processor time (user, system): the latter says more on a
# shared machine.
TIMEFORMAT='validate-gl: %0R s wall, %0U s user, %0S s system'
time { "$build_dir/tests/validation_tests" ${filter:+--gtest_filter="$filter"} "$@" || status=$?; }
echo "validate-gl: exit $status"
exit "$status"
