#!/usr/bin/env bash
# Builds the plug-in twice and checks that the two Nacrel.so are the same
# bytes: a release build depends on the sources alone, not on the folder it
# was built in or the time. The first build reads this tree and builds in one
# folder; the second reads a copy of the tree (every file git tracks, as it is
# now) in a folder of another name and length, and builds inside it. ccache is
# off, so both are real compilations; only the plug-in target is built.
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
build "$root" "$work/b"
build "$copy" "$copy/build-elsewhere"
a=$work/b/Nacrel.so
b=$copy/build-elsewhere/Nacrel.so

if ! cmp -s "$a" "$b"; then
  log "two builds of the same sources differ: $a and $b"
  for section in $(readelf -SW "$a" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p'); do
    # --dump-section reads every section, the debugging ones too (which
    # -O binary leaves out as they are not loaded).
    objcopy --dump-section "$section=$work/a.section" "$a" "$work/scratch.so" 2>/dev/null || : >"$work/a.section"
    objcopy --dump-section "$section=$work/b.section" "$b" "$work/scratch.so" 2>/dev/null || : >"$work/b.section"
    if ! cmp -s "$work/a.section" "$work/b.section"; then
      log "  section $section differs"
    fi
  done
  exit 1
fi
log "Nacrel.so built twice in two places is the same $(stat -c %s "$a") bytes ($(($(date +%s) - start)) s)"
