#!/usr/bin/env bash
# Renders the pictures of the performer's guide (docs/guide.md) into docs/guide/:
# one strip per parameter across its items or range, the before/after pictures and
# the looping clip, and the three set-ups, all with nacrel-render from the same
# input (the built-in synthetic performer, framed close), then stores them as small
# JPEGs and one GIF. Renders follow the clip's time, so the same build makes the
# same pictures on any machine. About half an hour on two busy llvmpipe cores.
#
#   scripts/guide-pictures.sh            all pictures at the guide's size (build/ first)
#   scripts/guide-pictures.sh --check    what CI runs: every picture docs/guide.md names
#                                        exists, the committed set is exactly what this
#                                        script makes, it stays under 3 MB (the clip under
#                                        2 MB), the first and last tile of every strip
#                                        differ, and the script still runs (at 64x36, 2 or
#                                        3 frames, into a temp folder)
#
# Needs build/tools/nacrel-render and build/Nacrel.so (./scripts/build.sh) and ffmpeg.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

log() { echo "guide-pictures: $*"; }
die() { log "$*"; exit 1; }

check=0
tile=256x144
# Frames a picture runs for, ending at the same moment: enough for the outline
# and the surface to settle, and for the motion-driven parameters (motion
# reveal, inertia, edge smoothing, debris) a second of movement.
settle=10
moving=30
case "${1:-}" in
  --check) check=1; tile=64x36; settle=2; moving=3 ;;
  "") ;;
  *) die "unknown argument: $1 (use --check or nothing)" ;;
esac

render=$root/build/tools/nacrel-render
[ -x "$render" ] || die "no $render: build first (./scripts/build.sh)"
command -v ffmpeg >/dev/null || die "no ffmpeg (./scripts/setup.sh installs it)"
export LIBGL_ALWAYS_SOFTWARE=1 EGL_PLATFORM=surfaceless
committed=$root/docs/guide

# ---------------------------------------------------------------- strips differ
# The first and the last tile of every strip must differ visibly: in at least
# 2 % of their pixels by more than 12 levels in a channel. A strip that cannot
# differ says why in docs/guide.md with a line
#   <!-- strip-alike: NAME.jpg the reason -->
# Measured on the committed pictures, made at the guide's tile size, before
# anything is rendered: a few ffmpeg runs.
strip_names=()
strip_difference() {  # FILE: the percentage of pixels that differ
  local tw=${tile_full%x*} th=${tile_full#*x} gap=8 over='gt(val,12)*255'
  ffmpeg -v error -i "$1" -filter_complex "[0]format=gbrp,split[a][b];[a]crop=$tw:$th:$gap:$gap[first];\
[b]crop=$tw:$th:in_w-$gap-$tw:$gap[last];[first][last]blend=all_mode=difference,lutrgb=r='$over':g='$over':b='$over',\
colorchannelmixer=rr=1:rg=1:rb=1,extractplanes=r,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-" \
    -f null - | awk -F= '/YAVG/ { printf "%.2f", $2 / 255 * 100 }'
}
check_strips() {
  local name percent reason failed=0 alike=0
  for name in "${strip_names[@]}"; do
    [ -f "$committed/$name.jpg" ] || continue  # the set check below names it
    percent=$(strip_difference "$committed/$name.jpg")
    [ -n "$percent" ] || die "could not measure $name.jpg"
    reason=$(sed -n "s/^<!-- strip-alike: $name\.jpg \(.*[^ ]\) *-->$/\1/p" docs/guide.md)
    if awk -v p="$percent" 'BEGIN { exit !(p < 2) }'; then
      if [ -n "$reason" ]; then
        log "$name: first and last tile differ in $percent % of pixels: $reason"
        alike=$((alike + 1))
      else
        log "$name: first and last tile differ in only $percent % of pixels (at least 2 %, or a strip-alike line in docs/guide.md)"
        failed=1
      fi
    fi
  done
  [ "$failed" = 0 ] || die "strips that do not show their parameter"
  log "every strip's first and last tile differ (${#strip_names[@]} strips, $alike of them alike for the reason given)"
}
tile_full=256x144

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
fps=30
# Every picture ends 6.5 s into the performer's routine: it has walked into the
# middle and stopped, and raises both arms, now level with its shoulders and
# rising fast (a pose that shows the body, and movement for the motion and
# debris pictures).
end_at=6.5
# Sheets render two at a time: llvmpipe keeps each busy for a long while.
parallel=${GUIDE_JOBS:-2}
throttle() { while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done; }
# start_for FRAMES [RATE]: the host time of the first of FRAMES frames (RATE a
# second, default fps) that end at end_at.
start_for() { awk -v e="$end_at" -v n="$1" -v f="${2:-$fps}" 'BEGIN { printf "%.6f", e - (n - 1) / f }'; }

# ---------------------------------------------------------------- the inputs
# The performer close up, as a camera would frame it for a show: the built-in
# performer drawn 1.8 times the picture's size and cut to its head, arms and
# torso, so it fills the picture. Each frame is the input exactly as
# it reaches the effect: the first frame of a run with the motion reveal on
# shows the untouched input everywhere. Written as lossless 30 fps videos
# (with alpha for the keyed performer): NAME-moving.mov and NAME-settle.mov,
# the last `settle` frames of the same run.
performer() {  # NAME SOURCE WxH FRAMES [RATE]
  local name=$1 source=$2 size=$3 frames=$4 rate=${5:-$fps}
  local w=${size%x*} h=${size#*x} dir=$work/$name i
  local iw=$(((w * 9 / 5 + 1) / 2 * 2)) ih=$(((h * 9 / 5 + 1) / 2 * 2))
  mkdir -p "$dir"
  for ((i = 0; i < frames; i++)); do
    throttle
    "$render" -q -i "$source" --size "${iw}x$ih" --frames 1 --start "$(start_for $((frames - i)) "$rate")" \
      --set Motion_Mode=Motion --set Motion=1 -o "$dir/$(printf %04d $((i + 1))).png" >"$dir/$i.log" 2>&1 &&
      rm -f "$dir/$i.log" &
  done
  wait
  ! ls "$dir"/*.log >/dev/null 2>&1 || die "nacrel-render failed for the $name input: $(tail -n 3 "$dir"/*.log | head -n 5)"
  # Top of the cut: a little above the head.
  local crop="crop=$w:$h:(in_w-$w)/2:in_h*0.11"
  ffmpeg -loglevel error -y -framerate "$rate" -i "$dir/%04d.png" -vf "$crop" -c:v png "$work/$name-moving.mov"
  ffmpeg -loglevel error -y -framerate "$rate" -start_number $((frames - settle + 1)) -i "$dir/%04d.png" \
    -vf "$crop" -c:v png "$work/$name-settle.mov"
}

# picture NAME settle|moving keyed|camera [nacrel-render arguments...]: one
# picture (the last frame) of the keyed performer or the performer in front of
# a backdrop (a camera picture, no alpha), stored as NAME.jpg; rendered in the
# background, its failure noted in NAME.log.
picture() {
  local name=$1 length=$2 input=$3
  shift 3
  local frames=$settle
  [ "$length" = settle ] || frames=$moving
  made+=("$name.jpg")
  throttle
  (
    "$render" -q --size "$tile" -i "$work/$input-$length.mov" --fps "$fps" --frames "$frames" \
      --start "$(start_for "$frames")" --background "$background" \
      -o "$work/$name.png" "$@" >"$work/$name.log" 2>&1 || { echo "nacrel-render $*" >>"$work/$name.log"; exit 1; }
    # JPEG at a quality where the metal's gradients stay smooth and a strip
    # weighs some tens of kilobytes.
    ffmpeg -loglevel error -y -i "$work/$name.png" -q:v 4 "$out/$name.jpg" >>"$work/$name.log" 2>&1 || exit 1
    rm -f "$work/$name.png" "$work/$name.log"
  ) &
}

# strip NAME settle|moving keyed|camera [arguments...]: a labelled contact
# sheet of tiles of the tile size, one row; its first and last tile must differ.
strip() {
  strip_names+=("$1")
  picture "$@" --sheet
}

# The strips, in the guide's order.
list_strips() {
  # ------------------------------------------------------------ the look
  strip preset settle keyed --cols Preset
  strip palette settle keyed --cols Palette
  strip exposure settle keyed --cols Exposure=0.3:1.5:5
  strip rim-3d settle keyed --cols Rim_3D=0:1:5
  strip volume-3d settle keyed --cols Volume_3D=0:1:5

  # ------------------------------------------------------------ the metal
  strip liquid settle keyed --cols Liquid=0:1:5
  strip relief settle keyed --cols Relief=0:1:5
  strip bands settle keyed --cols Bands=1:30:5
  strip smooth settle keyed --cols Smooth=0:1:5
  strip contrast settle keyed --cols Contrast=0:1:5
  strip detail settle keyed --cols Detail=0:1:5

  # ------------------------------------------------------------ motion and reveal
  strip flow settle keyed --cols Flow=0:3:5
  strip inertia moving keyed --cols Inertia=0:2:5
  strip motion-mode moving keyed --cols Motion_Mode
  strip motion moving keyed --cols Motion=0:1:5 --set Motion_Mode=Motion
  strip motion-sens moving camera --cols Motion_Sens=0:1:5 --set Motion_Mode=Motion
  strip motion-decay moving keyed --cols Motion_Decay=0:0.99:5 --set Motion_Mode=Motion

  # ------------------------------------------------------------ debris
  # Debris breaks off fast-moving edges: the raised arms throw it.
  strip material-1 moving keyed --set Debris=1 --cols "Material=None,Fragment,Solid,Leaf Paper,Water,Auto"
  strip material-2 moving keyed --set Debris=1 --cols "Material=Viscous,Gas Fire,Light,Sparks,Sand Dust,Digital"
  # Auto's heavy drops: the largest pieces.
  strip debris moving keyed --set Material=Auto --cols Debris=0:1:5
  # Collide and Ground act on pieces that fall: Solid shards.
  strip collide moving keyed --set Material=Solid --set Debris=1 --cols Collide=0:1:5
  strip ground moving keyed --set Material=Solid --set Debris=1 --set Collide=1 --cols Ground=0,1

  # ------------------------------------------------------------ the person
  # The camera picture is keyed by luma as set-up 2 does, so that Person and
  # Full Frame, Alpha and Luma Key differ.
  strip scope settle camera --set Mask_Source="Luma Key" --set Luma_Key=0.25 --cols Scope
  strip mask-source settle camera --set Luma_Key=0.25 --cols Mask_Source
  strip luma-key settle camera --set Mask_Source="Luma Key" --cols Luma_Key=0:0.5:5
  strip edge-smooth moving keyed --cols Edge_Smooth=0:1:5

  # ------------------------------------------------------------ render scale
  strip render-scale settle keyed --cols Render_Scale
}

# ---------------------------------------------------------------- the hero
# The first pictures a VJ sees (README.md and the top of the guide): the keyed
# performer as it reaches the effect, the same frame after Nacrel, and a
# looping clip of the three seconds before it at 15 fps (walks in from the
# right, stops, raises both arms), where the metal lags, overshoots and
# throws debris. Bright mirror metal on the page's colour.
hero=$(echo "$tile" | awk -Fx '{ print $1 * 5 / 2 "x" $2 * 5 / 2 }')
hero_rate=15
hero_frames=$((3 * hero_rate))
[ "$check" = 0 ] || hero_frames=3
# The look the guide names above its pictures: polished chrome, hard-edged
# reflection bands, drops of heavy liquid.
hero_look=(--set Preset=Liquid --set Palette=Silver --set Exposure=1.2 --set Bands=4 --set Contrast=0.5
  --set Volume_3D=0.5 --set Rim_3D=0.25 --set Material=Viscous --set Debris=0.7)
hero() {
  performer hero synthetic "$hero" "$hero_frames" "$hero_rate"
  "$render" -q -i "$work/hero-moving.mov" --size "$hero" --fps "$hero_rate" --frames "$hero_frames" \
    --start "$(start_for "$hero_frames" "$hero_rate")" --background "$background" "${hero_look[@]}" -o "$work/clip-%04d.png" ||
    die "nacrel-render failed for the clip"
  local last
  last=$(printf %04d "$hero_frames")
  ffmpeg -loglevel error -y -i "$work/clip-$last.png" -q:v 3 "$out/after.jpg"
  ffmpeg -loglevel error -y -f lavfi -i "color=c=$background:s=$hero" -i "$work/hero-moving.mov" -filter_complex \
    "[1]select='eq(n\,$((hero_frames - 1)))',setpts=PTS-STARTPTS[input];[0][input]overlay" -frames:v 1 -q:v 3 "$out/before.jpg"
  # Three quarters of the pictures' size (480x270), one palette for the whole
  # clip: about 1.5 MB.
  ffmpeg -loglevel error -y -framerate "$hero_rate" -i "$work/clip-%04d.png" -filter_complex \
    "[0]scale=iw*3/4:-2:flags=lanczos,split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=bayer:bayer_scale=3" \
    -loop 0 "$out/nacrel.gif"
  made+=(before.jpg after.jpg nacrel.gif)
}

# ---------------------------------------------------------------- set-ups
# Each set-up exactly as the guide lists it (defaults left out), the last frame
# of the moving run.
setups() {
  picture setup-alpha moving keyed --rows Preset=Liquid --cols Palette=Silver --set Material=Auto --set Debris=0.35 \
    --set Edge_Smooth=0.8 --sheet
  picture setup-luma moving camera --rows Preset=Mercury --cols Palette=Gold --set Mask_Source="Luma Key" \
    --set Luma_Key=0.25 --set Edge_Smooth=0.9 --set Material=None --sheet
  # The green screen is keyed before the effect (ffmpeg's chromakey in
  # nacrel-render): the effect then sees a keyed performer with alpha.
  ffmpeg -loglevel error -y -f lavfi -i "color=c=#00ff00:s=$tile:r=$fps" -i "$work/keyed-moving.mov" \
    -filter_complex "[0][1]overlay=shortest=1" -c:v png "$work/greenscreen-moving.mov"
  picture setup-greenscreen moving greenscreen --key chroma:#00ff00:0.15:0.05 --rows Preset=Contour \
    --cols Palette=Cobalt --set Rim_3D=0.3 --set Edge_Smooth=0.9 --sheet
}

performer keyed synthetic "$tile" "$moving"
performer camera synthetic-opaque "$tile" "$moving"
list_strips
setups
hero
wait
for name in "${made[@]}"; do
  log="$work/${name%.*}.log"
  [ ! -f "$log" ] || die "${name%.*} failed: $(tail -n 3 "$log")"
  [ -s "$out/$name" ] || die "${name%.*} made no picture"
done
elapsed=$(($(date +%s) - start))
log "${#made[@]} pictures in ${elapsed} s ($tile tiles, $settle or $moving frames)"

if [ "$check" = 0 ]; then
  mkdir -p "$committed"
  rm -f "$committed"/*.jpg "$committed"/*.gif
  mv "$out"/* "$committed/"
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
gif=$(stat -c %s "$committed/nacrel.gif")
[ "$gif" -le $((2 * 1024 * 1024)) ] || die "the clip weighs $gif bytes, over 2 MB"
check_strips
