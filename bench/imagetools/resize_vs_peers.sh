#!/usr/bin/env bash
# Batch resize of 100 camera JPEGs to 1024 pixels wide (JPEG out, quality 90) with
# kaleidopix-cli batch-resize, against vipsthumbnail and ImageMagick's mogrify over the same
# files, each tool with both cores: kaleidopix-cli runs a worker per core itself and gets the whole
# list; the peers work one file at a time and get two processes over halves of the list. Then a
# lossless quarter turn of a 24 MP JPEG against jpegtran, when it is installed: once keeping the
# EXIF block as it is (what jpegtran -copy all does), once with the thumbnail made anew and the
# orientation reset (the tool's default).
#
# Usage: bench/imagetools/resize_vs_peers.sh [BUILD_DIR] [CORPUS_DIR] [RUNS]
# Each figure is the median of RUNS runs (default 3), the tools taking turns. The pictures are
# copies of the corpus made in a temporary folder (under $TMPDIR when set); nothing is kept.
set -euo pipefail

build=${1:-build}
corpus=${2:-/work/shared/corpus}
runs=${3:-3}
cli="$build/src/cli/kaleidopix-cli"
[ -x "$cli" ] || { echo "no $cli: build kaleidopix-cli first" >&2; exit 1; }
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

# 100 copies of the camera pictures that decode cleanly (the broken_* fixtures are left out).
mapfile -t sources < <(find "$corpus" -maxdepth 1 -iname '*.jpg' ! -name 'broken_*' | sort)
[ ${#sources[@]} -gt 0 ] || { echo "no camera JPEGs in $corpus" >&2; exit 1; }
for i in $(seq 0 99); do
  src=${sources[$((i % ${#sources[@]}))]}
  cp "$src" "$work/in/$(printf '%03d' "$i")_$(basename "$src")"
done
files=("$work/in"/*)
half=$(( (${#files[@]} + 1) / 2 ))
mp=$(for f in "${files[@]}"; do identify -format '%w %h\n' "$f[0]" 2>/dev/null || true; done |
     awk '{s += $1 * $2} END {printf "%.0f", s / 1e6}')
echo "input: ${#files[@]} JPEGs, ${mp} megapixels in all; median of $runs runs"

seconds() { # command... -> elapsed seconds on stdout
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

two_halves() { # tool-function: runs it over both halves at once
  "$1" "${files[@]:0:$half}" &
  local p=$!
  "$1" "${files[@]:$half}"
  wait $p
}

kx_resize() { rm -rf "$work/kx"; "$cli" batch-resize --width=1024 --ext=.jpg --quality=90 --overwrite=yes --to="$work/kx" "${files[@]}"; }
vips_half() { vipsthumbnail --size 1024 -o "$work/vips/%s.jpg[Q=90]" "$@"; }
vips_resize() { rm -rf "$work/vips"; mkdir -p "$work/vips"; two_halves vips_half; }
magick_half() { mogrify -path "$work/im" -resize 1024 -quality 90 "$@"; }
magick_resize() { rm -rf "$work/im"; mkdir -p "$work/im"; two_halves magick_half; }

declare -A times
tools=(kx_resize)
command -v vipsthumbnail >/dev/null && tools+=(vips_resize)
command -v mogrify >/dev/null && tools+=(magick_resize)
for _ in $(seq "$runs"); do
  for t in "${tools[@]}"; do times[$t]+="$(seconds "$t") "; done
done
med() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median; }
t_kx=$(med kx_resize)
printf 'kaleidopix-cli batch-resize   %7.2f s\n' "$t_kx"
if [ -n "${times[vips_resize]:-}" ]; then
  t_vips=$(med vips_resize)
  printf 'vipsthumbnail                 %7.2f s   kaleidopix/vips = %.2f\n' "$t_vips" "$(echo "$t_kx / $t_vips" | bc -l)"
fi
if [ -n "${times[magick_resize]:-}" ]; then
  t_im=$(med magick_resize)
  printf 'mogrify -resize 1024          %7.2f s   kaleidopix/mogrify = %.2f\n' "$t_im" "$(echo "$t_kx / $t_im" | bc -l)"
fi
written=$(find "$work/kx" -type f | wc -l)
echo "kaleidopix wrote $written files"

# Lossless quarter turn of a 24 MP JPEG (6000 x 4000, 4:2:0, a multiple of the block size).
big="$work/big24mp.jpg"
convert "${sources[0]}" -resize '6000x4000!' -quality 92 -sampling-factor 2x2 "$big"
turns=5
kx_turn_keep() { for _ in $(seq $turns); do "$cli" batch-rotate --turn=90 --lossless --keep-exif --no-prefix --overwrite=yes --to="$work/turned" "$big"; done; }
kx_turn_exif() { for _ in $(seq $turns); do "$cli" batch-rotate --turn=90 --lossless --no-prefix --overwrite=yes --to="$work/turned" "$big"; done; }
jt_turn() { for _ in $(seq $turns); do jpegtran -rotate 90 -copy all -perfect -outfile "$work/jt.jpg" "$big"; done; }
times=()
turners=(kx_turn_keep kx_turn_exif)
command -v jpegtran >/dev/null && turners+=(jt_turn)
for _ in $(seq "$runs"); do
  for t in "${turners[@]}"; do times[$t]+="$(seconds "$t") "; done
done
each() { echo "$(med "$1") / $turns" | bc -l; }
if [ -n "${times[jt_turn]:-}" ]; then
  t_jt=$(each jt_turn)
  printf 'lossless 90° turn, 24 MP: jpegtran -copy all %.3f s each\n' "$t_jt"
fi
for t in kx_turn_keep kx_turn_exif; do
  label="EXIF kept as it is"
  [ "$t" = kx_turn_exif ] && label="thumbnail and orientation anew"
  t_kx=$(each "$t")
  printf '  kaleidopix-cli, %-31s %.3f s each' "$label:" "$t_kx"
  if [ -n "${t_jt:-}" ]; then printf ', ratio to jpegtran %.2f\n' "$(echo "$t_kx / $t_jt" | bc -l)"; else printf '\n'; fi
done
