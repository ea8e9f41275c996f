#!/usr/bin/env bash
# Installs what the project needs on a fresh Debian 12 machine (run as root).
# Installs only what is missing, so it is cheap to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libglew-dev libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri
  libgtest-dev libbenchmark-dev libpng-dev ffmpeg
  # the reference GLSL front end that checks every shader text (ctest glslang_reference_front_end)
  glslang-tools
  # the check of the parameter names the user's pages quote (ctest doc_names)
  python3
  # the downloads (scripts/package.sh): archives and the guide as one HTML page
  zip unzip pandoc
  # the tools' command lines
  libcli11-dev
  # the live window host (scripts/live.sh)
  libglfw3-dev libimgui-dev xvfb xauth
  # JSON: parameter snapshots, the release note of Nacrel.so
  nlohmann-json3-dev
  # the fuzzed host (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes
  clang libfuzzer-14-dev libclang-rt-14-dev
)

"$(dirname "$0")/install-packages.sh" "${packages[@]}"
