#!/usr/bin/env bash
# The tests that take minutes each on a software renderer and stay out of
# test.sh (ctest label "long"): the soaks that prove a planted leak fails, and
# the healthy plug-in passes, at a sampling interval and seed test.sh does not run. Needs build/ (build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
ctest --no-tests=error --test-dir build --output-on-failure --parallel 2 --timeout 3000 -L long
