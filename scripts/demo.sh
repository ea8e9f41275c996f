#!/usr/bin/env bash
# Sets up, builds, and renders frames of the synthetic keyed performer through
# the plug-in with the headless host, to out/frame.png.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
mkdir -p out
./build/tools/ffgl-host list build/Nacrel.so
./build/tools/ffgl-host render build/Nacrel.so --size 640x360 --frames 8 --out out/frame.png "$@"
echo "Wrote out/frame.png"
