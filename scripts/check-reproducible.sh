#!/usr/bin/env bash
# Builds the plug-in twice and checks that the two Nacrel.so are the same
# bytes: a release build depends on the sources alone, not on the folder it
# was built in or the time. The first build reads this tree and builds in one
# folder; the second reads a copy of the tree (every file git tracks, as it is
# now) in a folder of another name and length, and builds inside it. ccache is
# off, so both are real compilations; only the plug-in target is built.
#
#   scripts/check-reproducible.sh            # Nacrel.so (test.sh runs this)
#   scripts/check-reproducible.sh --windows  # Nacrel.dll: some 6 minutes on 2 cores, not in test.sh
#
# --windows does the same for the MinGW DLL as scripts/build-windows.sh builds
# it (Release, static GLEW compiled with it, each build from its own copy of
# GLEW's source), from the GLEW source that build-windows.sh unpacked.
#
# On a difference it says which ELF sections differ (the usual culprit is a
# path in the debugging information: see -ffile-prefix-map in CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
log() { echo "check-reproducible: $*"; }

windows=0
case "${1:-}" in
  "") ;;
  --windows) windows=1 ;;
  *) log "unknown argument: $1 (none, or --windows)"; exit 2 ;;
esac
glew_src=$root/build-windows/glew/src/glew-2.2.0
if [ "$windows" = 1 ] && [ ! -f "$glew_src/src/glew.c" ]; then
  log "no GLEW source in $glew_src: run scripts/build-windows.sh once first"
  exit 1
fi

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
build_dll() {  # SOURCE BUILD: GLEW's source is copied into BUILD first
  local toolchain=$1/cmake/mingw-w64-x86_64.cmake
  mkdir -p "$2/glew/src/glew-2.2.0"
  cp -r "$glew_src/." "$2/glew/src/glew-2.2.0"
  cmake -S "$1/cmake/glew" -B "$2/glew/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DGLEW_SOURCE_DIR="$2/glew/src/glew-2.2.0" >/dev/null
  cmake --build "$2/glew/build" --parallel "$(nproc)" >/dev/null
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGLEW_DIR="$2/glew/build" >/dev/null
  cmake --build "$2" --target Nacrel --parallel "$(nproc)" >/dev/null
}
if [ "$windows" = 1 ]; then
  builder=build_dll name=Nacrel.dll
else
  builder=build name=Nacrel.so
fi
$builder "$root" "$work/b"
$builder "$copy" "$copy/build-elsewhere"
a=$work/b/$name
b=$copy/build-elsewhere/$name

if ! cmp -s "$a" "$b"; then
  log "two builds of the same sources differ: $a and $b"
  if [ "$windows" = 1 ]; then
    # The first differing bytes and the section table say where (the usual
    # culprit is the link time in the PE header: see --no-insert-timestamp in
    # CMakeLists.txt).
    cmp -l "$a" "$b" | head -n 5 | sed 's/^/check-reproducible:   byte (offset, octal values) /'
    x86_64-w64-mingw32-objdump -h "$a" | sed 's/^/check-reproducible:   /'
    exit 1
  fi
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
log "$name built twice in two places is the same $(stat -c %s "$a") bytes ($(($(date +%s) - start)) s)"
