#!/usr/bin/env bash
# Renders the pictures of the performer's guide (docs/guide.md) into docs/guide/:
# one strip per parameter across its items or range, the before/after picture and
# the three set-ups, all with nacrel-render's contact sheets from the same input
# (the built-in synthetic performer), then stores them as small JPEGs.
#
#   scripts/guide-pictures.sh            all pictures at the guide's size (build/ first)
#   scripts/guide-pictures.sh --check    what CI runs: every picture docs/guide.md names
#                                        exists, the committed set is exactly what this
#                                        script makes, it stays under 3 MB, and the script
#                                        still runs (at 64x36, 2 frames, into a temp folder)
#
# Needs build/tools/nacrel-render and build/Nacrel.so (./scripts/build.sh) and ffmpeg.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

log() { echo "guide-pictures: $*"; }
die() { log "$*"; exit 1; }

check=0
tile=256x144
frames=6
case "${1:-}" in
  --check) check=1; tile=64x36; frames=2 ;;
  "") ;;
  *) die "unknown argument: $1 (use --check or nothing)" ;;
esac

render=$root/build/tools/nacrel-render
[ -x "$render" ] || die "no $render: build first (./scripts/build.sh)"
command -v ffmpeg >/dev/null || die "no ffmpeg (./scripts/setup.sh installs it)"
export LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless
# Everything is made in a temporary folder; only a complete set replaces
# docs/guide/ (and with --check nothing does).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/pictures
mkdir -p "$out"
start=$(date +%s)
made=()

# The pictures' background: the guide page's colour, so transparent parts of
# the output blend into the page.
background='#141418'
# Every picture starts 8 s into the performer's routine, where it raises both
# arms and starts waving them: a pose that shows the body, and movement for
# the motion and debris pictures.
start_at=8.0
# Sheets render two at a time: llvmpipe keeps each busy for a long while.
parallel=${GUIDE_JOBS:-2}

# picture NAME [nacrel-render arguments...]: one picture (the last frame),
# stored as NAME.jpg; rendered in the background, its failure noted in NAME.log.
picture() {
  local name=$1
  shift
  made+=("$name.jpg")
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  (
    "$render" -q --size "$tile" --frames "$frames" --start "$start_at" --background "$background" \
      -o "$work/$name.png" "$@" >"$work/$name.log" 2>&1 || { echo "nacrel-render $*" >>"$work/$name.log"; exit 1; }
    # JPEG at a quality where the metal's gradients stay smooth and a strip
    # weighs some tens of kilobytes.
    ffmpeg -loglevel error -y -i "$work/$name.png" -q:v 4 "$out/$name.jpg" >>"$work/$name.log" 2>&1 || exit 1
    rm -f "$work/$name.png" "$work/$name.log"
  ) &
}

# sheet NAME [arguments...]: a labelled contact sheet of tiles of the tile size.
sheet() {
  local name=$1
  shift
  picture "$name" --sheet "$@"
}

# ---------------------------------------------------------------- before / after
# Before: the input as it reaches the effect (motion reveal on, the first
# frame, where nothing has moved yet, so the untouched input shows everywhere).
# Twice the tile size.
hero=$(echo "$tile" | awk -Fx '{ print $1 * 2 "x" $2 * 2 }')
picture before --size "$hero" --frames 1 --set Motion_Mode=Motion --set Motion=1
picture after --size "$hero"

# ---------------------------------------------------------------- the look
sheet preset --cols Preset
sheet palette --cols Palette
sheet exposure --cols Exposure=0.3:1.5:5
sheet rim-3d --cols Rim_3D=0:1:5
sheet volume-3d --cols Volume_3D=0:1:5

# ---------------------------------------------------------------- the metal
sheet liquid --cols Liquid=0:1:5
sheet relief --cols Relief=0:1:5
sheet bands --cols Bands=1:30:5
sheet smooth --cols Smooth=0:1:5
sheet contrast --cols Contrast=0:1:5
sheet detail --cols Detail=0:1:5

# ---------------------------------------------------------------- motion and reveal
sheet flow --cols Flow=0:3:5
sheet inertia --cols Inertia=0:2:5
sheet motion-mode --cols Motion_Mode
sheet motion --cols Motion=0:1:5 --set Motion_Mode=Motion
sheet motion-sens --cols Motion_Sens=0:1:5 --set Motion_Mode=Motion
sheet motion-decay --cols Motion_Decay=0:0.99:5 --set Motion_Mode=Motion

# ---------------------------------------------------------------- debris
# Debris breaks off fast-moving edges: more frames, so pieces are in flight.
debris_frames=$((frames * 2))
sheet material-1 --frames "$debris_frames" --set Debris=1 --cols "Material=None,Auto,Fragment,Solid,Leaf Paper,Water"
sheet material-2 --frames "$debris_frames" --set Debris=1 --cols "Material=Viscous,Gas Fire,Light,Sparks,Sand Dust,Digital"
sheet debris --frames "$debris_frames" --set Material=Fragment --cols Debris=0:1:5
sheet collide --frames "$debris_frames" --set Material=Solid --set Debris=1 --cols Collide=0:1:5
sheet ground --frames "$debris_frames" --set Material=Solid --set Debris=1 --cols Ground=0:1:5

# ---------------------------------------------------------------- the person
# A camera-like picture: the performer in front of a backdrop, no alpha.
sheet scope -i synthetic-opaque --cols Scope
sheet mask-source -i synthetic-opaque --cols Mask_Source
sheet luma-key -i synthetic-opaque --set Mask_Source="Luma Key" --cols Luma_Key=0:0.5:5
sheet edge-smooth --cols Edge_Smooth=0:1:5

# ---------------------------------------------------------------- render scale
sheet render-scale --cols Render_Scale

# ---------------------------------------------------------------- set-ups
sheet setup-alpha --cols Preset=Liquid --set Palette=Silver --set Material=Auto --set Debris=0.35
sheet setup-luma -i synthetic-opaque --cols Preset=Mercury --set Palette=Gold \
  --set Mask_Source="Luma Key" --set Luma_Key=0.25 --set Edge_Smooth=0.9
# The green screen is keyed before the effect (ffmpeg's chromakey in nacrel-render):
# the effect then sees a keyed performer with alpha.
ffmpeg -loglevel error -y -f lavfi -i "color=c=#00ff00:s=$tile" -frames:v 1 "$work/green.png"
"$render" -q -o "$work/performer.png" --frames 1 --start "$start_at" --size "$tile" \
  --set Motion_Mode=Motion --set Motion=1 || die "nacrel-render failed for the green-screen input"
ffmpeg -loglevel error -y -i "$work/green.png" -i "$work/performer.png" -filter_complex overlay -frames:v 1 \
  "$work/greenscreen.png"
sheet setup-greenscreen -i "$work/greenscreen.png" --key chroma:#00ff00:0.15:0.05 --cols Preset=Contour \
  --set Palette=Cobalt --set Rim_3D=0.3

wait
for name in "${made[@]}"; do
  log="$work/${name%.jpg}.log"
  [ ! -f "$log" ] || die "${name%.jpg} failed: $(tail -n 3 "$log")"
  [ -s "$out/$name" ] || die "${name%.jpg} made no picture"
done
elapsed=$(($(date +%s) - start))
log "${#made[@]} pictures in ${elapsed} s ($tile tiles, $frames frames)"

committed=$root/docs/guide
if [ "$check" = 0 ]; then
  mkdir -p "$committed"
  rm -f "$committed"/*.jpg
  mv "$out"/*.jpg "$committed/"
fi

# ---------------------------------------------------------------- checks
want=$(printf '%s\n' "${made[@]}" | LC_ALL=C sort)
have=$(cd "$committed" && ls | LC_ALL=C sort)
[ "$want" = "$have" ] || die "docs/guide/ holds other pictures than this script makes:
$(diff <(echo "$want") <(echo "$have") || true)"
named=$(grep -oE '\]\(guide/[^)]+\)' docs/guide.md | sed 's/^](guide\///; s/)$//' | LC_ALL=C sort -u)
for picture in $named; do
  [ -f "$committed/$picture" ] || die "docs/guide.md names guide/$picture, which does not exist"
done
unnamed=$(comm -23 <(echo "$have") <(echo "$named"))
[ -z "$unnamed" ] || die "pictures the guide does not show: $unnamed"
bytes=$(du -cb "$committed"/* | tail -n 1 | cut -f 1)
[ "$bytes" -lt $((3 * 1024 * 1024)) ] || die "the guide's pictures weigh $bytes bytes, over 3 MB"
log "docs/guide.md shows all ${#made[@]} pictures of docs/guide/ ($bytes bytes)"
