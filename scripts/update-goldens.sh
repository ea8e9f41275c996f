#!/usr/bin/env bash
# Rewrites the golden files from the current build: the pictures of the look
# (tests/golden/*.png), the reference frames of every preset and debris material
# (tests/golden/frames/) and the physics field read-backs (tests/golden/fields/).
# Run it only when a change of the look is meant; then look at the new pictures
# and commit them with that change.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target Nacrel look_tests core_tests
mkdir -p tests/golden/frames tests/golden/fields
EGL_PLATFORM=surfaceless FX_DEMO_CLOCK=1 NACREL_UPDATE_GOLDENS=1 \
  ./build/tests/look_tests --gtest_filter='GoldenTest.*:ReferenceFramesTest.*'
EGL_PLATFORM=surfaceless NACREL_UPDATE_GOLDENS=1 \
  ./build/tests/core_tests --gtest_filter='PhysicsReferenceTest.*'
echo "Rewrote tests/golden/: look at the pictures before committing."
