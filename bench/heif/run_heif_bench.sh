#!/usr/bin/env bash
# Phone pictures against their peers, in one run on the same files:
#  1. grid thumbnails of a folder of COUNT HEIC photos: kaleidopix-cli thumbs (the grid's own
#     code) against vipsthumbnail at the same cell size;
#  2. HEIC -> JPEG of the same photos: kaleidopix-cli convert against heif-convert file by file,
#     with the EXIF each one keeps (shooting date, camera, Orientation) checked with exiftool;
#  3. the next picture of a HEIC folder when it is preloaded, through the main window
#     (bench_browse, as for JPEG).
# The folder is made from the HEIC files of the shared corpus, copied round to COUNT files in a
# temporary folder (never into the checkout).
# Usage: bench/heif/run_heif_bench.sh [build folder] [count]   (defaults: build, 100)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
count="${2:-100}"
corpus="${KX_MODERN_CORPUS:-$root/../shared/corpus/modern}"
[ -d "$corpus" ] || corpus=/work/shared/corpus/modern
if ! ls "$corpus"/*.heic >/dev/null 2>&1; then
  echo "no HEIC files in $corpus"; exit 1
fi
for tool in vipsthumbnail heif-convert exiftool; do
  command -v "$tool" >/dev/null || { echo "missing peer tool: $tool"; exit 1; }
done
cmake --build "$build" --target kaleidopix-cli kaleidopix-cli-full bench_browse -j2 >/dev/null
cli="$build/src/cli/kaleidopix-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/heic"
mapfile -t sources < <(ls "$corpus"/*.heic)
for ((i = 0; i < count; i++)); do
  cp "${sources[$((i % ${#sources[@]}))]}" "$(printf '%s/heic/IMG_%04d.heic' "$work" "$i")"
done
cat "$work"/heic/* >/dev/null  # read once: the disk is not what is measured
now() { date +%s.%N; }
ms() { echo "($2 - $1) * 1000" | bc -l | xargs printf '%.0f'; }

echo "== $count HEIC files (${#sources[@]} different photos, $(du -sh "$work/heic" | cut -f1)) on $(nproc) cores =="

echo "-- 1. grid thumbnails, cell 80x60 --"
t0=$(now); "$cli" thumbs --size 3 "$work/heic" | tail -1; t1=$(now)
t2=$(now); "$cli" thumbs --size 3 --threads 1 "$work/heic" >/dev/null; t3=$(now)
rm -rf "$work/cache"
t4=$(now); XDG_CACHE_HOME="$work/cache" "$cli" thumbs --size 3 --cache "$work/heic" >/dev/null; t5=$(now)
mkdir -p "$work/vips"
t6=$(now); vipsthumbnail "$work"/heic/*.heic --size 80x60 -o "$work/vips/%s.jpg"; t7=$(now)
k=$(ms "$t0" "$t1"); k1=$(ms "$t2" "$t3"); kc=$(ms "$t4" "$t5"); v=$(ms "$t6" "$t7")
echo "kaleidopix thumbs: $k ms (one thread: $k1 ms; filling the desktop cache: $kc ms)"
echo "vipsthumbnail:     $v ms"
echo "ratio vipsthumbnail / kaleidopix: $(echo "$v / $k" | bc -l | xargs printf '%.1f')x (one thread: $(echo "$v / $k1" | bc -l | xargs printf '%.1f')x)"
# Phones write a thumbnail item; a file without one must be decoded whole by either program.
mkdir -p "$work/items" "$work/vips2"
for f in "$work"/heic/*.heic; do
  heif-info "$f" 2>/dev/null | grep -q 'thumbnail:' && ln -s "$f" "$work/items/"
done
n=$(ls "$work/items" | wc -l)
if [ "$n" -gt 0 ]; then
  t0=$(now); "$cli" thumbs --size 3 "$work/items" >/dev/null; t1=$(now)
  t2=$(now); vipsthumbnail "$work"/items/*.heic --size 80x60 -o "$work/vips2/%s.jpg"; t3=$(now)
  k=$(ms "$t0" "$t1"); v=$(ms "$t2" "$t3")
  echo "the $n files with a thumbnail item: kaleidopix $k ms, vipsthumbnail $v ms, ratio $(echo "$v / $k" | bc -l | xargs printf '%.1f')x"
fi

echo "-- 2. HEIC -> JPEG (quality 95) --"
mkdir -p "$work/kx" "$work/hc"
t0=$(now); "$cli" convert --to-format=jpg --quality=95 --to="$work/kx" "$work"/heic/*.heic >/dev/null; t1=$(now)
t2=$(now)
for f in "$work"/heic/*.heic; do heif-convert -q 95 "$f" "$work/hc/$(basename "${f%.*}").jpg" >/dev/null; done
t3=$(now)
k=$(ms "$t0" "$t1"); h=$(ms "$t2" "$t3")
echo "kaleidopix convert:          $k ms"
echo "heif-convert file by file:   $h ms"
echo "ratio heif-convert / kaleidopix: $(echo "$h / $k" | bc -l | xargs printf '%.2f')x"
for ((i = 0; i < ${#sources[@]} && i < count; i++)); do
  name=$(printf 'IMG_%04d' "$i")
  echo "EXIF of $name: source / kaleidopix / heif-convert (DateTimeOriginal, Make, Model, Orientation, GPS):"
  for f in "$work/heic/$name.heic" "$work/kx/$name.JPG" "$work/hc/$name.jpg"; do
    printf '  %-14s %s\n' "$(basename "$f")" "$(exiftool -s3 -f -n -DateTimeOriginal -Make -Model -Orientation -GPSLatitude "$f" | tr '\n' '|')"
  done
done

echo "-- 3. next picture, preloaded (main window, offscreen): the HEIC folder, then its JPEG copies --"
for folder in "$work/heic" "$work/kx"; do
  rm -rf "$work/cache"
  XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen "$build/bench/browse/bench_browse" "$folder" "${STEPS:-40}" 2>/dev/null \
    | grep -E 'folder:|next picture' | sed "s|^|$(basename "$folder"): |"
done
