#!/usr/bin/env bash
# Builds the Windows plug-in and its test runner (scripts/build-windows.sh: GLEW
# from Debian's source, MinGW-w64 cross build, export check) and runs the runner
# under Wine: a virtual X server (Xvfb) and Mesa's llvmpipe serve Wine's WGL, so
# the DLL renders in a real OpenGL core context with no GPU and no display.
#
# Run as root (or with sudo) on Debian 12; missing packages are installed. The
# runner reports "N passed, N failed"; this script fails when anything failed.
#
#   scripts/test-windows.sh [--no-build] [--report FILE] [RUNNER ARGUMENTS...]
#
# --no-build runs the runner build-windows/ already holds; the runner's own
# arguments (--dll PATH, --filter TEXT) pass through, a --dll path given as a
# Linux path. The report goes to build-windows/windows-tests.log or FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
build=1
report=$out/windows-tests.log
runner_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --report) report=$2; shift ;;
    --dll) runner_args+=(--dll "$(realpath "$2")"); shift ;;
    *) runner_args+=("$1") ;;
  esac
  shift
done

log() { echo "test-windows: $*"; }
start=$(date +%s)

# ---------------------------------------------------------------- packages
# wine + wine64: the 64-bit loader and the "wine" launcher; xvfb + xauth: the X
# server and xvfb-run; libgl1, libglx-mesa0, libgl1-mesa-dri: GLX with llvmpipe,
# which Wine's opengl32 uses.
packages=(wine wine64 xvfb xauth libgl1 libglx-mesa0 libgl1-mesa-dri)
./scripts/install-packages.sh "${packages[@]}"

# ---------------------------------------------------------------- build
[ "$build" = 0 ] || ./scripts/build-windows.sh
runner=$out/nacrel-windows-tests.exe
[ -f "$runner" ] || { log "no $runner"; exit 1; }
built=$(date +%s)

# ---------------------------------------------------------------- Wine
# A prefix of our own inside the build tree, made on first use. No Mono or
# Gecko: their installers would wait for a click that never comes.
export WINEPREFIX=$out/wine-prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Software rendering, whatever the machine has; EGL settings of the Linux tests
# do not apply to Wine's GLX path.
export LIBGL_ALWAYS_SOFTWARE=1
unset EGL_PLATFORM
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  log "creating the Wine prefix $WINEPREFIX"
  # wineboot needs no display; its complaint about the missing 32-bit loader is harmless.
  wine wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi

# A Linux path for --dll becomes the Windows path Wine maps it to: drive Z: is
# the root folder in every prefix Wine makes. (Not with winepath: that starts a
# Wine session outside the X server, which the runner would then join without
# a display.)
for i in "${!runner_args[@]}"; do
  if [ "${runner_args[$i]}" = --dll ]; then
    [ "$(readlink "$WINEPREFIX/dosdevices/z:")" = / ] || { log "drive Z: of $WINEPREFIX is not /"; exit 1; }
    runner_args[i + 1]="Z:${runner_args[i + 1]//\//\\}"
  fi
done
log "running $(basename "$runner") under Wine ($(wine --version 2>/dev/null || echo wine))"
set +e
timeout 1200 xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" \
  wine "$runner" "${runner_args[@]}" 2>&1 | tr -d '\r' | grep -v '^X connection to .* broken' | tee "$report"
status=${PIPESTATUS[0]}
set -e
wineserver -k >/dev/null 2>&1 || true

summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$report" | tail -n 1 || true)
end=$(date +%s)
log "build $((built - start)) s, tests $((end - built)) s"
if [ "$status" -ne 0 ] || [ -z "$summary" ] || [ "${summary#* passed, }" != "0 failed" ]; then
  log "Windows tests FAILED (exit $status; ${summary:-no summary line}); report in $report"
  exit 1
fi
log "Windows tests passed: $summary"
