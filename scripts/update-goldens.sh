#!/usr/bin/env bash
# Rewrites the golden images of the look (tests/golden/*.png) from the current
# build. Run it only when a change of the look is meant; then look at the new
# pictures and commit them with that change.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target Nacrel look_tests
mkdir -p tests/golden
EGL_PLATFORM=surfaceless FX_DEMO_CLOCK=1 NACREL_UPDATE_GOLDENS=1 \
  ./build/tests/look_tests --gtest_filter='GoldenTest.*'
echo "Rewrote tests/golden/*.png: look at them before committing."
