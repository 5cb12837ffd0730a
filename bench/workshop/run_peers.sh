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

# "wall_ms cpu_ms" of the run with the best wall-clock time out of $runs; CPU is user + system of
# every thread, the steadier figure when other work shares the machine
best_ms() {
  local best="" bestcpu=""
  for _ in $(seq "$runs"); do
    local t0 t1 ms cpu
    t0=$(date +%s%N)
    /usr/bin/time -o "$work/time.txt" -f '%U %S' "$@" >/dev/null 2>&1
    cpu=$(tail -n 1 "$work/time.txt" | awk '{printf "%d", ($1 + $2) * 1000}')
    t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; bestcpu=$cpu; fi
  done
  echo "$best $bestcpu"
}

read -r vips_ms vips_cpu < <(best_ms vips sharpen "$pic" "$work/vips.jpg" --sigma 2)
read -r im_ms im_cpu < <(best_ms convert "$pic" -unsharp 0x2 "$work/im.jpg")
ours_out=$("$bench" --benchmark_filter='BM_SharpenPipeline' --benchmark_repetitions=$runs --benchmark_color=false 2>/dev/null)
ours_ms=$(sed -n 's/.*SHARPEN_PIPELINE_MS=//p' <<<"$ours_out")
ours_cpu=$(sed -n 's/.*SHARPEN_PIPELINE_CPU_MS=//p' <<<"$ours_out")
cli_ms=""
cli_cpu=""
if [ -n "$cli" ]; then
  read -r cli_ms cli_cpu < <(best_ms "$cli" adjust unsharp --radius 2 --amount 100 --threshold 2 "$pic" "$work/ours.jpg")
fi

echo
echo "Sharpening one 24-megapixel picture (6000 x 4000), best of $runs, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-62s %8s ms wall %8s ms CPU\n' "vips sharpen --sigma 2 (incl. JPEG read + write)" "$vips_ms" "$vips_cpu"
printf '  %-62s %8s ms wall %8s ms CPU\n' "ImageMagick -unsharp 0x2 (incl. JPEG read + write)" "$im_ms" "$im_cpu"
printf '  %-62s %8s ms wall %8s ms CPU\n' "workshop RgbToLab + BlurPlane(2) + UnsharpLab (pixels only)" "$ours_ms" "$ours_cpu"
if [ -n "$cli_ms" ]; then
  printf '  %-62s %8s ms wall %8s ms CPU\n' "kaleidopix-cli adjust unsharp (incl. JPEG read + write)" "$cli_ms" "$cli_cpu"
fi
echo
awk -v o="$ours_ms" -v v="$vips_ms" -v m="$im_ms" -v oc="$ours_cpu" -v vc="$vips_cpu" -v mc="$im_cpu" 'BEGIN {
  printf "  vips / workshop (pixels only)        wall %6.2fx  CPU %6.2fx  (target: above 1)\n", v / o, vc / oc;
  printf "  ImageMagick / workshop (pixels only) wall %6.2fx  CPU %6.2fx  (target: at least 4)\n", m / o, mc / oc;
}'
if [ -n "$cli_ms" ]; then
  awk -v c="$cli_ms" -v v="$vips_ms" -v m="$im_ms" -v cc="$cli_cpu" -v vc="$vips_cpu" -v mc="$im_cpu" 'BEGIN {
    printf "  vips / kaleidopix-cli (both with files)        wall %6.2fx  CPU %6.2fx\n", v / c, vc / cc;
    printf "  ImageMagick / kaleidopix-cli (both with files) wall %6.2fx  CPU %6.2fx\n", m / c, mc / cc;
  }'
fi
echo "The peers' figures include their file reading and writing; the in-process workshop figure does not."
