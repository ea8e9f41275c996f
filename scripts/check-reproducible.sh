#!/usr/bin/env bash
# Checks that two builds of the plug-in are the same bytes: a release build
# depends on the sources alone, not on the folder it was built in or the time.
# One is build/Nacrel.so when scripts/build.sh made it (test.sh has, just
# before), else a build of this tree in a scratch folder; the other reads a copy
# of the tree (every file git tracks, as it is now) in a folder of another name
# and length, and builds inside it. ccache is off for the builds made here, so
# they are real compilations; only the plug-in target is built.
#
#   scripts/check-reproducible.sh
#
# On a difference it says which ELF sections differ (the usual culprit is a
# path in the debugging information: see -ffile-prefix-map in CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
log() { echo "check-reproducible: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/nacrel-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy=$work/another-place/nacrel-source
mkdir -p "$copy"
git ls-files -z | (cd "$root" && xargs -0 cp --parents -t "$copy")

export CCACHE_DISABLE=1
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
start=$(date +%s)
build() {  # SOURCE BUILD
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNACREL_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$2" --target Nacrel --parallel "$(nproc)" >/dev/null
}
if [ -f build/Nacrel.so ] && grep -q '^CMAKE_BUILD_TYPE:STRING=RelWithDebInfo$' build/CMakeCache.txt 2>/dev/null &&
  cmake --build build --target Nacrel >/dev/null; then
  a=$root/build/Nacrel.so
else
  build "$root" "$work/b"
  a=$work/b/Nacrel.so
fi
build "$copy" "$copy/build-elsewhere"
b=$copy/build-elsewhere/Nacrel.so

if ! cmp -s "$a" "$b"; then
  log "two builds of the same sources differ: $a and $b"
  for section in $(readelf -SW "$a" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p'); do
    if ! cmp -s <(objcopy -O binary --only-section="$section" "$a" /dev/stdout 2>/dev/null) \
      <(objcopy -O binary --only-section="$section" "$b" /dev/stdout 2>/dev/null); then
      log "  section $section differs"
    fi
  done
  exit 1
fi
log "Nacrel.so built twice in two places is the same $(stat -c %s "$a") bytes ($(($(date +%s) - start)) s)"
