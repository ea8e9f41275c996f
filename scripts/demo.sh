#!/usr/bin/env bash
# Sets up, builds, and renders the synthetic performer through Nacrel with
# nacrel-render: a short clip, out/demo.mp4, and a contact sheet of the five
# presets by the six palettes, out/contact-sheet.png. Extra arguments go to
# the clip's render (e.g. --set Preset=Mercury --set Palette="Black Nacrel").
#
# Sizes and lengths are picked for a CPU-only machine: Mesa's llvmpipe takes
# roughly half a second per 480x270 frame of the look on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# Only what the demo runs: the plug-in and the tool (scripts/build.sh builds
# every test too, which takes far longer on a fresh machine).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target Nacrel nacrel-render
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
mkdir -p out

# The performer walks to the right and back to the middle, raises both arms
# and starts to wave.
./build/tools/nacrel-render -o out/demo.mp4 --size 480x270 --fps 24 --duration 7.5 "$@"

# Every preset with every palette, arms up (the 5th frame from 7 s: the
# fields need a few frames to settle).
./build/tools/nacrel-render --sheet -o out/contact-sheet.png --size 192x108 --fps 24 --start 7 --frames 5

echo "Wrote $(pwd)/out/demo.mp4 and $(pwd)/out/contact-sheet.png"
