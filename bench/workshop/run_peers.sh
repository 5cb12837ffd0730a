#!/usr/bin/env bash
# Times the workshop's sharpening against libvips and ImageMagick on the same 24-megapixel picture,
# in one run, and prints the ratios.
#
#   bench/workshop/run_peers.sh [BUILD_DIR]      (default: build-workshop beside this checkout)
#
# The peers' times include reading the JPEG and writing the result, which is the only way to run
# them from the command line; the workshop's in-process figure covers only the pixel work
# (RGB -> L*a*b*, Gaussian blur of L*, unsharp mask and back), so the comparison favours us by the
# peers' decode and encode time. The end-to-end `kaleidopix-cli adjust unsharp` figure, when the CLI
# is built, includes reading and writing just like the peers.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-workshop}"
bench="$build/bench/workshop/kx_workshop_bench"
cli="$build/src/cli/kaleidopix-cli"
[ -x "$bench" ] || bench=""
[ -x "$cli" ] || cli=""
runs=3

if [ -z "$bench" ]; then
  echo "kx_workshop_bench not found under $build (build the target first)" >&2
  exit 1
fi
for tool in vips convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: run scripts/setup.sh (libvips-tools, imagemagick)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pic="$work/picture24mp.jpg"
"$bench" --write-picture "$pic"

# best wall-clock time of $runs runs, in milliseconds
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1 ms
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

vips_ms=$(best_ms vips sharpen "$pic" "$work/vips.jpg" --sigma 2)
im_ms=$(best_ms convert "$pic" -unsharp 0x2 "$work/im.jpg")
ours_ms=$("$bench" --benchmark_filter='BM_SharpenPipeline' --benchmark_color=false 2>/dev/null | sed -n 's/.*SHARPEN_PIPELINE_MS=//p')
cli_ms=""
if [ -n "$cli" ]; then
  cli_ms=$(best_ms "$cli" adjust unsharp --radius 2 --amount 100 --threshold 2 "$pic" "$work/ours.jpg")
fi

echo
echo "Sharpening one 24-megapixel picture (6000 x 4000), best of $runs, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-52s %8s ms\n' "vips sharpen --sigma 2 (incl. JPEG read + write)" "$vips_ms"
printf '  %-52s %8s ms\n' "ImageMagick -unsharp 0x2 (incl. JPEG read + write)" "$im_ms"
printf '  %-52s %8s ms\n' "workshop RgbToLab + BlurPlane(2) + UnsharpLab (pixels only)" "$ours_ms"
if [ -n "$cli_ms" ]; then
  printf '  %-52s %8s ms\n' "kaleidopix-cli adjust unsharp (incl. JPEG read + write)" "$cli_ms"
fi
echo
awk -v o="$ours_ms" -v v="$vips_ms" -v m="$im_ms" 'BEGIN {
  printf "  vips / workshop (pixels only)        %6.2fx  (target: above 1)\n", v / o;
  printf "  ImageMagick / workshop (pixels only) %6.2fx  (target: at least 4)\n", m / o;
}'
if [ -n "$cli_ms" ]; then
  awk -v c="$cli_ms" -v v="$vips_ms" -v m="$im_ms" 'BEGIN {
    printf "  vips / kaleidopix-cli (both with files)        %6.2fx\n", v / c;
    printf "  ImageMagick / kaleidopix-cli (both with files) %6.2fx\n", m / c;
  }'
fi
echo "The peers' figures include their file reading and writing; the in-process workshop figure does not."
