#!/usr/bin/env bash
# Cross-builds the Windows plug-in on Debian: build-windows/Nacrel.dll, a 64-bit
# DLL with the MinGW runtime linked in, and the Windows test runner
# build-windows/tests/windows/nacrel-windows-tests.exe.
#
# GLEW 2.2.0 is compiled from Debian's own source package ("apt-get source glew")
# into build-windows/glew; nothing else is fetched. Run as root (or with sudo):
# missing Debian packages are installed and a deb-src entry is added once.
#
# Fails when the DLL exports anything but plugMain and SetLogCallback, or when it
# imports a DLL that a Windows machine does not have by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
glew_dir=$out/glew
toolchain=$root/cmake/mingw-w64-x86_64.cmake

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
log() { echo "build-windows: $*"; }

# ---------------------------------------------------------------- packages
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  cmake ninja-build dpkg-dev
)
./scripts/install-packages.sh "${packages[@]}"

# ---------------------------------------------------------------- deb-src entry
# The source package comes from the Debian archive this machine already installs
# from: the entries whose suite is this release's codename, repeated as deb-src.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { log "cannot tell the Debian release from /etc/os-release"; exit 1; }
src_list=/etc/apt/sources.list.d/nacrel-deb-src.sources

derive_deb_src() {
  local f
  # deb822 files (Debian 12's default /etc/apt/sources.list.d/debian.sources).
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    awk -v want="$codename" '
      function flush() {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && (" " suites " ") ~ (" " want " ") && uris != "") {
          print "Types: deb-src"; print "URIs: " uris; print "Suites: " want; print "Components: " comps
          if (signed != "") print "Signed-By: " signed
          print ""
        }
        types = uris = suites = comps = signed = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = $1; sub(/:$/, "", key); val = $0; sub(/^[^:]*:[ \t]*/, "", val) }
      key == "Types" { types = val }
      key == "URIs" { uris = val }
      key == "Suites" { suites = val }
      key == "Components" { comps = val }
      key == "Signed-By" { signed = val }
      END { flush() }' "$f"
  done
  # One-line entries ("deb [options] URI suite components"), in deb822 form too.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v want="$codename" '
      $1 != "deb" { next }
      {
        opts = ""; i = 2
        if ($2 ~ /^\[/) { while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ } }
        uri = $i; suite = $(i + 1); comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
        if (suite != want) next
        print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite; print "Components: " comps
        if (match(opts, /signed-by=[^] ]+/)) print "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10)
        print ""
      }' "$f"
  done
}

have_glew_source_index() { apt-cache showsrc glew 2>/dev/null | grep -q '^Package: glew$'; }

ensure_glew_source_index() {
  have_glew_source_index && return 0
  local entries
  entries=$(derive_deb_src)
  [ -n "$entries" ] || { log "no 'deb' entry for suite $codename in /etc/apt; cannot add deb-src"; exit 1; }
  if [ ! -f "$src_list" ] || [ "$(cat "$src_list")" != "$entries" ]; then
    log "adding deb-src for $codename in $src_list"
    printf '%s\n' "$entries" | $SUDO tee "$src_list" >/dev/null
  fi
  $SUDO apt-get update -qq
  have_glew_source_index || { log "apt knows no source package glew even with $src_list"; exit 1; }
}

# ---------------------------------------------------------------- GLEW 2.2.0
# Fetched once into the build tree; later builds need neither apt nor network.
glew_src=$glew_dir/src/glew-2.2.0
if [ ! -f "$glew_src/src/glew.c" ]; then
  ensure_glew_source_index
  version=$(apt-cache showsrc glew | awk '/^Version:/ { print $2; exit }')
  case "$version" in
    2.2.0-*) ;;
    *) log "Debian's glew source is version $version, not 2.2.0"; exit 1 ;;
  esac
  log "fetching Debian's glew $version source package"
  rm -rf "$glew_dir/src"
  mkdir -p "$glew_dir/src"
  # apt verifies the files against the signed archive index; dpkg-source then
  # unpacks them and applies Debian's patches.
  (cd "$glew_dir/src" && apt-get source -qq "glew=$version")
  [ -f "$glew_src/src/glew.c" ] || { log "apt-get source gave no $glew_src"; exit 1; }
fi

log "building GLEW (static) with MinGW-w64"
cmake -S "$root/cmake/glew" -B "$glew_dir/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DGLEW_SOURCE_DIR="$glew_src" >/dev/null
cmake --build "$glew_dir/build" --parallel "$(nproc)"

# ---------------------------------------------------------------- Nacrel.dll and runner
log "building Nacrel.dll and the Windows test runner"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DGLEW_DIR="$glew_dir/build" >/dev/null
cmake --build "$out" --parallel "$(nproc)"

dll=$out/Nacrel.dll
[ -f "$dll" ] || { log "no $dll"; exit 1; }

# ---------------------------------------------------------------- export and import tables
exports=$(./scripts/dll-tables.sh exports "$dll")
if [ "$exports" != "SetLogCallback plugMain" ]; then
  log "Nacrel.dll must export exactly plugMain and SetLogCallback; it exports: ${exports:-nothing}"
  exit 1
fi
log "exports: $exports"

# Only DLLs every 64-bit Windows has. shell32 is left out on purpose: the plug-in
# looks it up at run time, so a host never loads it just for us.
imports=$(./scripts/dll-tables.sh imports "$dll")
for name in $imports; do
  case "$name" in
    kernel32.dll | msvcrt.dll | opengl32.dll | user32.dll | gdi32.dll | advapi32.dll) ;;
    *)
      log "Nacrel.dll imports $name, which a Windows machine does not provide by itself (imports: $imports)"
      exit 1
      ;;
  esac
done
log "imports: $imports"
log "built $dll"
