#!/usr/bin/env bash
# What CI checks of the downloads, after scripts/test.sh built build/ and
# build-windows/:
#  1. a package run that fails after its archives were written (here: a
#     library that is no plug-in, so the smoke test fails) leaves nothing in
#     its output folder;
#  2. scripts/package.sh --reuse-builds writes dist/ and tests the archives'
#     contents (see that script);
#  3. scripts/guide-pictures.sh --check: every picture the guide names exists,
#     every strip's first and last tile differ visibly,
#     the committed set is what the script makes, and the script still runs.
set -euo pipefail
cd "$(dirname "$0")/.."
log() { echo "test-package: $*"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
not_a_plugin=$(ldconfig -p | awk '$1 == "libEGL.so.1" && /x86-64/ { print $NF; exit }')
if ./scripts/package.sh --reuse-builds --out "$scratch/dist" --so "$not_a_plugin" >"$scratch/failing.log" 2>&1; then
  log "packaging a library that is no plug-in passed"; exit 1
fi
grep -q "writing Nacrel-.*\.tar\.gz" "$scratch/failing.log" ||
  { log "the failing run stopped before it wrote its archives:"; cat "$scratch/failing.log"; exit 1; }
left=$(cd "$scratch/dist" && find . -mindepth 1)
[ -z "$left" ] || { log "a failed package run left: $left"; exit 1; }
log "a failed package run leaves nothing behind ($(grep -m1 -o 'package: .*smoke.*\|package: ffgl-host list failed.*' "$scratch/failing.log"))"

./scripts/package.sh --reuse-builds
./scripts/guide-pictures.sh --check
