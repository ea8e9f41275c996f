#!/usr/bin/env bash
# Sets up, builds and runs every test in a real (software) OpenGL context.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
# Mesa's software rasteriser: no GPU needed.
export LIBGL_ALWAYS_SOFTWARE=1
export EGL_PLATFORM=surfaceless
ctest --test-dir build --output-on-failure --parallel 2 --timeout 900

# ---------------------------------------------------------------- Windows DLL
# The shipped 64-bit Windows plug-in: cross-built with MinGW-w64 (GLEW from
# Debian's source package), its export table checked, and driven through a WGL
# context by the Windows test runner under Wine + Xvfb (llvmpipe).
./scripts/test-windows.sh
