#!/usr/bin/env bash
# Batch resize of 100 camera JPEGs to 1024 pixels wide (JPEG out, quality 90) with
# kaleidopix-cli batch-resize, against vipsthumbnail and ImageMagick's mogrify over the same
# files; each tool gets both cores (two processes over halves of the list). Then one lossless
# quarter turn of a 24 MP JPEG against jpegtran, when it is installed.
#
# Usage: bench/imagetools/resize_vs_peers.sh [BUILD_DIR] [CORPUS_DIR]
# The pictures are copies of the corpus made in a temporary folder; nothing is kept.
set -euo pipefail

build=${1:-build}
corpus=${2:-/work/shared/corpus}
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
echo "input: ${#files[@]} JPEGs, ${mp} megapixels in all"

seconds() { # command... -> elapsed seconds on stdout
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

two_halves() { # tool-function: runs it over both halves at once
  "$1" "${files[@]:0:$half}" &
  local p=$!
  "$1" "${files[@]:$half}"
  wait $p
}

kx_resize() { "$cli" batch-resize --width=1024 --ext=.jpg --quality=90 --overwrite=yes --to="$work/kx" "$@"; }
vips_resize() { mkdir -p "$work/vips"; vipsthumbnail --size 1024 -o "$work/vips/%s.jpg[Q=90]" "$@"; }
magick_resize() { mkdir -p "$work/im"; mogrify -path "$work/im" -resize 1024 -quality 90 "$@"; }

t_kx=$(seconds two_halves kx_resize)
printf 'kaleidopix-cli batch-resize   %7.2f s\n' "$t_kx"
if command -v vipsthumbnail >/dev/null; then
  t_vips=$(seconds two_halves vips_resize)
  printf 'vipsthumbnail                 %7.2f s   kaleidopix/vips = %.2f\n' "$t_vips" "$(echo "$t_kx / $t_vips" | bc -l)"
fi
if command -v mogrify >/dev/null; then
  t_im=$(seconds two_halves magick_resize)
  printf 'mogrify -resize 1024          %7.2f s   kaleidopix/mogrify = %.2f\n' "$t_im" "$(echo "$t_kx / $t_im" | bc -l)"
fi
written=$(find "$work/kx" -type f | wc -l)
echo "kaleidopix wrote $written files"

# Lossless quarter turn of a 24 MP JPEG (6000 x 4000, 4:2:0, a multiple of the block size).
big="$work/big24mp.jpg"
convert "${sources[0]}" -resize '6000x4000!' -quality 92 -sampling-factor 2x2 "$big"
turns=5
kx_turn() { for _ in $(seq $turns); do "$cli" batch-rotate --turn=90 --lossless --keep-exif --no-prefix --overwrite=yes --to="$work/turned" "$big"; done; }
t_turn=$(seconds kx_turn)
printf 'lossless 90° turn, 24 MP: kaleidopix-cli %.3f s each' "$(echo "$t_turn / $turns" | bc -l)"
if command -v jpegtran >/dev/null; then
  jt_turn() { for _ in $(seq $turns); do jpegtran -rotate 90 -copy all -perfect -outfile "$work/jt.jpg" "$big"; done; }
  t_jt=$(seconds jt_turn)
  printf ', jpegtran %.3f s each, ratio %.2f\n' "$(echo "$t_jt / $turns" | bc -l)" "$(echo "$t_turn / $t_jt" | bc -l)"
else
  printf ' (jpegtran not installed)\n'
fi
