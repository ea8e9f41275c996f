#!/usr/bin/env bash
# Runs every tool command that README.md and docs/*.md show, as written.
#
# Each ```sh block of those pages is read; a command continued with a trailing
# backslash is joined, and a comment after it dropped. Commands of the built tools
# (build/tools/..., build/Nacrel.so) run in a scratch folder that holds the files
# the examples name (dancer.mov, frames/%04d.png, look.json, ...), made small by
# ffmpeg, with build/ and tools/ of this tree linked in; a window tool runs under
# xvfb-run when there is no display. Every such command must exit 0, except a live
# window without an end (no --frames, --duration or --script), which must still be
# playing after 30 s and is then interrupted. Then the parameter names and items
# the user's pages quote are checked (scripts/check-doc-names.py). Commands of
# scripts/ must exist and be executable: CI runs those through scripts/test.sh,
# as it does ctest. Needs a built tree (./scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
[ -x build/tools/nacrel-render ] || { echo "check-docs: build the tree first (./scripts/build.sh)" >&2; exit 2; }
export LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless

pages=(README.md docs/*.md)

# One command a line: blocks fenced as ```sh, continuations joined, comments dropped.
commands=$(awk '
  /^```sh[[:space:]]*$/ { inblock = 1; next }
  /^```/ { inblock = 0; next }
  !inblock { next }
  {
    line = $0
    if (line ~ /^[[:space:]]*#/) next
    sub(/[[:space:]]+#[[:space:]].*$/, "", line)
    if (line ~ /\\[[:space:]]*$/) { sub(/\\[[:space:]]*$/, "", line); pending = pending line " "; next }
    line = pending line; pending = ""
    gsub(/[[:space:]]+/, " ", line); sub(/^ /, "", line); sub(/ $/, "", line)
    if (line != "") print line
  }' "${pages[@]}")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$root/build" "$scratch/build"
ln -s "$root/tools" "$scratch/tools"
mkdir -p "$scratch/out" "$scratch/frames"

# The files the examples name, small: a keyed performer with alpha in ProRes 4444 and
# VP9, a green-screen clip, a PNG sequence, a still, a snapshot and a live script.
fixture() { ffmpeg -v error -y "$@"; }
keyed="color=c=black@0.0:s=160x90:r=10:d=0.5,format=rgba,drawbox=x=60:y=15:w=40:h=70:color=white@1:t=fill"
fixture -f lavfi -i "$keyed" -c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le "$scratch/dancer.mov"
fixture -f lavfi -i "$keyed" -c:v libvpx-vp9 -pix_fmt yuva420p "$scratch/dancer.webm"
fixture -f lavfi -i "color=c=0x00ff00:s=160x90:r=10:d=0.5,drawbox=x=60:y=15:w=40:h=70:color=white:t=fill" \
  -c:v libx264 -pix_fmt yuv420p "$scratch/greenscreen.mp4"
fixture -f lavfi -i "$keyed" -frames:v 3 -start_number 1 "$scratch/frames/%04d.png"
fixture -f lavfi -i "color=c=gray:s=160x90,drawbox=x=60:y=15:w=40:h=70:color=white:t=fill" -frames:v 1 "$scratch/still.jpg"
cat > "$scratch/look.json" <<'EOF'
{
  "plugin": "Orvo Nacrel",
  "parameters": { "Preset": "Mercury", "Palette": "Gold" }
}
EOF
printf '%s\n' '1 set Preset=Mercury' '3 screenshot out/look.png' '4 quit' > "$scratch/look.txt"

ran=0 listed=0 failed=0
while IFS= read -r cmd; do
  case "$cmd" in
    build/tools/*|*" build/Nacrel.so"*)
      run=$cmd limit=600 interactive=0
      if [[ "$cmd" == build/tools/nacrel-live* ]]; then
        [ -n "${DISPLAY:-}" ] || run="xvfb-run -a -s '-screen 0 1280x800x24' $cmd"
        # A window a performer plays until they close it: it must come up and
        # still be playing after a while, then it is interrupted like Ctrl-C.
        if ! [[ " $cmd " =~ \ --(frames|duration|script|help)[\ =] ]]; then limit=30 interactive=1; fi
      fi
      start=$(date +%s)
      code=0
      (cd "$scratch" && timeout -s INT "$limit" bash -c "$run") > "$scratch/last.log" 2>&1 || code=$?
      if [ "$code" -eq 0 ] || { [ "$interactive" -eq 1 ] && [ "$code" -eq 124 ]; }; then
        echo "ok   ($(( $(date +%s) - start )) s) $cmd"
        ran=$((ran + 1))
      else
        echo "FAIL ($(( $(date +%s) - start )) s) $cmd"
        sed 's/^/     /' "$scratch/last.log" | tail -n 15
        failed=$((failed + 1))
      fi
      ;;
    ./scripts/*|scripts/*)
      script=${cmd%% *}; script=${script#./}
      if [ -x "$script" ]; then
        listed=$((listed + 1))
      else
        echo "FAIL $cmd: $script is not an executable script of this tree"
        failed=$((failed + 1))
      fi
      ;;
    ctest\ *|cmake\ *) listed=$((listed + 1)) ;;
    *)
      echo "FAIL $cmd: check-docs does not know how to run this command; teach it or show it otherwise"
      failed=$((failed + 1))
      ;;
  esac
done <<< "$commands"

echo "docs: $ran commands ran, $listed scripts and build commands found (CI runs them), $failed failed"
# Every parameter name and item the user's pages quote is one the plug-in reports.
scripts/check-doc-names.py || failed=$((failed + 1))
[ "$failed" -eq 0 ]
