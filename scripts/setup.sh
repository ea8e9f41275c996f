#!/usr/bin/env bash
# Installs what the project needs on a fresh Debian 12 machine (run as root).
# Installs only what is missing, so it is cheap to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libglew-dev libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri
  libgtest-dev libbenchmark-dev libpng-dev ffmpeg
  # parameter snapshots (JSON) and the tools' command lines
  nlohmann-json3-dev libcli11-dev
  # the live window host (scripts/live.sh)
  libglfw3-dev libimgui-dev xvfb xauth
  # the fuzzed host (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes
  clang libfuzzer-14-dev libclang-rt-14-dev
)

"$(dirname "$0")/install-packages.sh" "${packages[@]}"
