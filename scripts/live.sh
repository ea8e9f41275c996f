#!/usr/bin/env bash
# Sets up what is missing, builds the plug-in and nacrel-live, and plays Nacrel
# live in a window; every argument goes to nacrel-live (see --help). With no
# display (a server, a container), it runs under a virtual one (Xvfb): add
# --frames N --screenshot FILE there to see a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target Nacrel nacrel-live
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/tools/nacrel-live "$@"
fi
echo "live.sh: no display; running under Xvfb" >&2
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/nacrel-live "$@"
