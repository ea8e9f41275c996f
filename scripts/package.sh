#!/usr/bin/env bash
# Makes what a performer downloads, in dist/:
#
#   Nacrel-VERSION-windows-x64.zip      Nacrel.dll and the texts below
#   Nacrel-VERSION-linux-x86_64.tar.gz  Nacrel.so and the same texts
#   SHA256SUMS                          for both
#
# Texts: README.txt (packaging/README-*.txt), LICENSE.txt, THIRD-PARTY-NOTICES.txt
# (what is linked in and under which terms, from the Debian packages' own
# copyright files) and guide.html (docs/guide.md with its pictures inside, one
# file that opens with a double click). Each archive holds one folder named
# like the archive. VERSION comes from the file VERSION.
#
# Then it tests what is inside the archives, unpacked, not the build folders:
# the Linux Nacrel.so carries the release number and renders frames in the
# headless host; the DLL's export table is exactly plugMain and SetLogCallback
# and it imports nothing but KERNEL32, msvcrt and OPENGL32; the Windows test
# runner loads it under Wine and checks its registration, a frame and its
# release number. Only when every check passed are the archives renamed from
# their temporary names, so a failed run leaves no archive behind.
#
#   scripts/package.sh [--reuse-builds] [--out DIR] [--so FILE] [--dll FILE]
#
# --reuse-builds  take build/ and build-windows/ as scripts/test.sh left them
#                 (no set-up, no build); otherwise both are set up and built
# --out DIR       write there instead of dist/
# --so, --dll     package these plug-in files instead of the builds' ones
#
# Archives are reproducible: names sorted, every time stamp the last commit's
# (or SOURCE_DATE_EPOCH), owners 0, no gzip name or time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

log() { echo "package: $*"; }
die() { log "$*"; exit 1; }

reuse=0
out=$root/dist
so=
dll=
while [ $# -gt 0 ]; do
  case "$1" in
    --reuse-builds) reuse=1 ;;
    --out) out=$2; shift ;;
    --so) so=$(realpath "$2"); shift ;;
    --dll) dll=$(realpath "$2"); shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument: $1 (see --help)" ;;
  esac
  shift
done
start=$(date +%s)

version=$(head -n 1 VERSION)
# The rule of cmake/release_version.cmake: plain decimal numbers, no leading zeros.
[[ "$version" =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$ ]] ||
  die "VERSION must hold MAJOR.MINOR.PATCH as plain decimal numbers without leading zeros, not '$version'"

# ---------------------------------------------------------------- builds
./scripts/install-packages.sh pandoc zip unzip binutils-mingw-w64-x86-64
if [ "$reuse" = 0 ]; then
  ./scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target Nacrel ffgl-host
  ./scripts/build-windows.sh
fi
so=${so:-$root/build/Nacrel.so}
dll=${dll:-$root/build-windows/Nacrel.dll}
host=$root/build/tools/ffgl-host
glew_copyright=$root/build-windows/glew/src/glew-2.2.0/debian/copyright
for f in "$so" "$dll" "$host" "$root/build-windows/nacrel-windows-tests.exe" "$glew_copyright"; do
  [ -f "$f" ] || die "missing $f (build first, or run without --reuse-builds)"
done

# ---------------------------------------------------------------- staging
mkdir -p "$out"
out=$(realpath "$out")
win_name=Nacrel-$version-windows-x64
lin_name=Nacrel-$version-linux-x86_64
zip_file=$out/$win_name.zip
tar_file=$out/$lin_name.tar.gz
# Everything is made inside one hidden folder of the output folder (the same
# file system, so the final renames are atomic) and that folder always goes.
staging=$(mktemp -d "$out/.package.XXXXXX")
trap 'rm -rf "$staging"' EXIT

epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || stat -c %Y VERSION)}
# Tools that stamp the time take this one instead (strip writes it into the
# DLL's PE header, pandoc into the page); zip's times are local: UTC.
export SOURCE_DATE_EPOCH=$epoch TZ=UTC

# Debian package (and version) that provides a library file.
package_of() {
  local pkg
  pkg=$(dpkg -S "$(realpath "$1")" 2>/dev/null | head -n 1 | cut -d: -f1) || true
  [ -n "$pkg" ] || pkg=$(dpkg -S "$1" 2>/dev/null | head -n 1 | cut -d: -f1) || true
  [ -n "$pkg" ] || die "no Debian package provides $1"
  echo "$pkg $(dpkg-query -W -f='${Version}' "$pkg")"
}

# The Debian packages behind every library Nacrel.so names (NEEDED), as
# "package version" lines, sorted.
runtime_packages() {
  local lib path
  for lib in $(objdump -p "$so" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }')
    [ -n "$path" ] || die "Nacrel.so needs $lib, which this machine does not have"
    package_of "$path"
  done | sort -u
}

texts=$staging/texts
mkdir -p "$texts"
cp LICENSE "$texts/LICENSE.txt"

log "guide.html from docs/guide.md"
pandoc docs/guide.md --from gfm --to html5 --standalone --self-contained \
  --resource-path=docs --css packaging/guide.css \
  --metadata title="Nacrel $version: the performer's guide" \
  --output "$texts/guide.html"

# ---------------------------------------------------------------- Windows folder
win=$staging/win/$win_name
mkdir -p "$win"
# Without the debugging sections: a third of the size; the symbols a debugger
# needs stay in the build folder.
x86_64-w64-mingw32-strip --strip-unneeded -o "$win/Nacrel.dll" "$dll"
cp "$texts/LICENSE.txt" "$texts/guide.html" "$win/"
sed "s/@VERSION@/$version/g" packaging/README-windows.txt >"$win/README.txt"
{
  sed "s/@VERSION@/$version/g" packaging/NOTICES-windows.txt
  printf '\n\n==== 1. GLEW (Debian source package glew %s: debian/copyright) ====\n\n' \
    "$(dpkg-parsechangelog -l "$(dirname "$glew_copyright")/changelog" -S Version 2>/dev/null || echo 2.2.0)"
  cat "$glew_copyright"
  printf '\n\n==== 2. MinGW-w64 runtime (Debian package mingw-w64-x86-64-dev %s) ====\n\n' \
    "$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
  cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
  printf '\n\n==== 3. GCC runtime libraries (Debian package gcc-mingw-w64-x86-64-posix %s) ====\n\n' \
    "$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)"
  cat /usr/share/doc/gcc-mingw-w64-base/copyright
} >"$win/THIRD-PARTY-NOTICES.txt"

# ---------------------------------------------------------------- Linux folder
lin=$staging/lin/$lin_name
mkdir -p "$lin"
strip --strip-unneeded -o "$lin/Nacrel.so" "$so"
cp "$texts/LICENSE.txt" "$texts/guide.html" "$lin/"
packages=$(runtime_packages)
package_lines=$(echo "$packages" | awk '{ printf "      %-22s (Debian 12: %s)\\n", $1, $2 }')
package_names=$(echo "$packages" | awk '{ print $1 }' | tr '\n' ' ' | sed 's/ $//')
awk -v v="$version" -v lines="$package_lines" -v names="$package_names" '
  { gsub(/@VERSION@/, v); gsub(/@RUNTIME_PACKAGE_NAMES@/, names) }
  /@RUNTIME_PACKAGES@/ { printf "%s", lines; next }
  { print }' packaging/README-linux.txt >"$lin/README.txt"
awk -v v="$version" -v lines="$package_lines" '
  { gsub(/@VERSION@/, v) }
  /@RUNTIME_PACKAGES@/ { printf "%s", lines; next }
  { print }' packaging/NOTICES-linux.txt >"$lin/THIRD-PARTY-NOTICES.txt"

# ---------------------------------------------------------------- archives
# Under temporary names in the staging folder; renamed into place at the end.
chmod -R u=rwX,go=rX "$staging/win" "$staging/lin"
find "$staging/win" "$staging/lin" -exec touch -h -d "@$epoch" {} +
log "writing $(basename "$zip_file")"
(cd "$staging/win" && find "$win_name" | LC_ALL=C sort | zip -X -q -9 "$staging/archive.zip" -@)
log "writing $(basename "$tar_file")"
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --format=gnu \
  -C "$staging/lin" -cf - "$lin_name" | gzip -9 -n >"$staging/archive.tar.gz"

# ---------------------------------------------------------------- tests of the contents
check=$staging/check
mkdir -p "$check"
(cd "$check" && unzip -q "$staging/archive.zip" && tar -xzf "$staging/archive.tar.gz")
texts_list="LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt guide.html"
for pair in "$win_name:Nacrel.dll" "$lin_name:Nacrel.so"; do
  folder=${pair%%:*}
  want=$(echo "${pair#*:} $texts_list" | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' ')
  have=$(cd "$check/$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
  [ "$have" = "$want" ] || die "$folder holds '$have', expected '$want'"
done
[ "$(ls "$check")" = "$(printf '%s\n' "$lin_name" "$win_name" | LC_ALL=C sort)" ] ||
  die "the archives hold more than their one folder each: $(ls "$check")"

unpacked_so=$check/$lin_name/Nacrel.so
log "headless host on the packaged Nacrel.so"
export LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless
listing=$("$host" list "$unpacked_so") || die "ffgl-host list failed on the packaged Nacrel.so"
release=$(echo "$listing" | awk '$1 == "release" { print $2 }')
[ "$release" = "$version" ] || die "ffgl-host list reads release '$release', the file name says $version"
"$host" render "$unpacked_so" --size 96x54 --frames 4 --out "$check/smoke.png" >"$check/smoke.log" 2>&1 ||
  die "the packaged Nacrel.so failed the headless host's smoke render: $(tail -n 3 "$check/smoke.log")"
[ -s "$check/smoke.png" ] || die "the smoke render wrote no picture"
log "ffgl-host: release $release, smoke render passed"

unpacked_dll=$check/$win_name/Nacrel.dll
exports=$(./scripts/dll-tables.sh exports "$unpacked_dll")
[ "$exports" = "SetLogCallback plugMain" ] || die "the packaged Nacrel.dll exports '${exports}', not exactly plugMain and SetLogCallback"
imports=$(./scripts/dll-tables.sh imports "$unpacked_dll")
for name in $imports; do
  case "$name" in
    kernel32.dll | msvcrt.dll | opengl32.dll) ;;
    *) die "the packaged Nacrel.dll imports $name (imports: $imports); only kernel32, msvcrt and opengl32 are allowed" ;;
  esac
done
log "Nacrel.dll exports: $exports; imports: $imports"

log "Windows runner on the packaged Nacrel.dll (under Wine)"
report=$staging/windows-runner.log
./scripts/test-windows.sh --no-build --report "$report" --dll "$unpacked_dll" --filter registration. >/dev/null ||
  die "the Windows runner failed on the packaged DLL: $(tail -n 5 "$report" | tr '\n' ' ')"
grep -qx "release: $version" "$report" || die "the runner reads release '$(grep '^release:' "$report")', the file name says $version"
log "runner: $(grep -E '^[0-9]+ passed' "$report"), $(grep '^release:' "$report")"

# ---------------------------------------------------------------- publish
(cd "$staging" && sha256sum archive.zip archive.tar.gz |
  sed "s| archive.zip\$| $(basename "$zip_file")|; s| archive.tar.gz\$| $(basename "$tar_file")|") >"$staging/SHA256SUMS"
mv -f "$staging/archive.zip" "$zip_file"
mv -f "$staging/archive.tar.gz" "$tar_file"
mv -f "$staging/SHA256SUMS" "$out/SHA256SUMS"
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || die "SHA256SUMS does not match the archives"
for f in "$zip_file" "$tar_file"; do log "$(basename "$f"): $(stat -c %s "$f") bytes"; done
log "done in $(($(date +%s) - start)) s: $out"
