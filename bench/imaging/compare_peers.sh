#!/usr/bin/env bash
# Times the imaging layer against peer tools in one run and prints the ratios:
#   1. resize a 6000 x 4000 camera JPEG to 800 wide (Lanczos3, saved as JPEG)
#      vs vipsthumbnail -s 800 and ImageMagick convert -filter Lanczos -resize 800x;
#   2. thumbnail cells (160 x 120) for 700 camera JPEGs with EXIF thumbnails, and for files
#      without one, vs vipsthumbnail -s 160x120;
#   3. turning a 24-megapixel bitmap by 90 degrees vs copying it (Google Benchmark).
# Usage: compare_peers.sh [build folder]   (default: build-imaging beside this checkout's sources)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build-imaging}"
corpus="${KX_CORPUS_DIR:-$here/../shared/corpus}"
cli="$build/src/cli/kaleidopix-cli"
bench="$build/bench/imaging/bench_imaging"
runs="${KX_BENCH_RUNS:-5}"

for tool in hyperfine vipsthumbnail exiftool python3; do
  command -v "$tool" >/dev/null || { echo "compare_peers: $tool is missing (scripts/setup.sh installs it)"; exit 2; }
done
convert=convert
command -v convert-im6.q16 >/dev/null && convert=convert-im6.q16
[ -x "$cli" ] && [ -x "$bench" ] || { echo "compare_peers: build kaleidopix-cli and bench_imaging in $build first"; exit 2; }
[ -d "$corpus" ] || { echo "compare_peers: no camera corpus at $corpus"; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mean() { python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results']; print(r[int(sys.argv[2])]['mean'])" "$1" "$2"; }
ratio() { python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }
ms() { python3 -c "import sys; print('%.1f' % (float(sys.argv[1]) * 1000 / float(sys.argv[2])))" "$1" "${2:-1}"; }

echo "== 1. resize 6000x4000 JPEG to 800 wide"
$convert "$corpus/nikon_d90.jpg" -resize '6000x4000!' -quality 92 "$work/big.jpg"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/resize.json" \
  "$cli resize --width 800 --filter lanczos3 $work/big.jpg $work/kx.jpg" \
  "vipsthumbnail $work/big.jpg -s 800 -o $work/vips.jpg" \
  "$convert $work/big.jpg -filter Lanczos -resize 800x $work/im.jpg" >/dev/null
kx=$(mean "$work/resize.json" 0); vips=$(mean "$work/resize.json" 1); im=$(mean "$work/resize.json" 2)
echo "kaleidopix $(ms "$kx") ms, vipsthumbnail $(ms "$vips") ms, convert $(ms "$im") ms"
echo "vipsthumbnail / kaleidopix = $(ratio "$vips" "$kx")  (target >= 1)"
echo "convert / kaleidopix       = $(ratio "$im" "$kx")  (target >= 3)"

echo "== 2. thumbnail cells 160x120"
mkdir -p "$work/thumbs" "$work/plain" "$work/vout"
mapfile -t withThumb < <(exiftool -q -q -if '$ThumbnailLength' -p '$Directory/$FileName' "$corpus"/*.jpg 2>/dev/null | grep -v '/broken_' || true)
[ ${#withThumb[@]} -gt 0 ] || { echo "no corpus files with EXIF thumbnails"; exit 2; }
for i in $(seq 0 699); do
  cp "${withThumb[$((i % ${#withThumb[@]}))]}" "$work/thumbs/p$(printf %03d "$i").jpg"
done
# The same pictures without their EXIF thumbnails (the rest of the metadata stays).
for i in $(seq 0 $((${#withThumb[@]} - 1))); do
  exiftool -q -q -ThumbnailImage= -o "$work/plain/src$i.jpg" "${withThumb[$i]}" >/dev/null 2>&1 || true
done
n=0
for src in "$work"/plain/src*.jpg; do
  for k in 1 2 3 4 5; do cp "$src" "$work/plain/q$(printf %03d "$n").jpg"; n=$((n + 1)); done
done
rm -f "$work"/plain/src*.jpg
plainCount=$(ls "$work/plain" | wc -l)
hyperfine -N -i --warmup 1 --runs "$runs" --export-json "$work/thumbs.json" \
  "$cli thumbs --size 7 $work/thumbs" \
  "vipsthumbnail -s 160x120 -o $work/vout/%s.jpg $(echo "$work"/thumbs/*.jpg)" \
  "$cli thumbs --size 7 $work/plain" \
  "vipsthumbnail -s 160x120 -o $work/vout/%s.jpg $(echo "$work"/plain/*.jpg)" >/dev/null
kt=$(mean "$work/thumbs.json" 0); vt=$(mean "$work/thumbs.json" 1)
kp=$(mean "$work/thumbs.json" 2); vp=$(mean "$work/thumbs.json" 3)
"$cli" thumbs --size 7 "$work/thumbs" | sed 's/^/  embedded set: /' || true
"$cli" thumbs --size 7 "$work/plain" | sed 's/^/  plain set:    /' || true
echo "with EXIF thumbnails (700 files): kaleidopix $(ms "$kt" 700) ms/file, vipsthumbnail $(ms "$vt" 700) ms/file"
echo "  vipsthumbnail / kaleidopix = $(ratio "$vt" "$kt")  (target >= 15; kaleidopix target <= 1 ms/file)"
echo "without ($plainCount files):        kaleidopix $(ms "$kp" "$plainCount") ms/file, vipsthumbnail $(ms "$vp" "$plainCount") ms/file"
echo "  vipsthumbnail / kaleidopix = $(ratio "$vp" "$kp")  (target >= 1)"

echo "== 3. turn a 24-megapixel bitmap by 90 degrees"
"$bench" --benchmark_filter='BM_Copy24MP|BM_Turn90_24MP|BM_Turn270_24MP|BM_Lanczos3|BM_JpegDecode|BM_ResizePipeline' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$work/bench.json" --benchmark_out_format=json >/dev/null
python3 - "$work/bench.json" <<'PY'
import json, sys
# Medians of five repetitions: the machine may be busy with other work.
b = {x['run_name']: x['real_time'] for x in json.load(open(sys.argv[1]))['benchmarks']
     if x.get('aggregate_name') == 'median'}
for k, v in b.items():
    print(f"  {k}: {v:.1f} ms")
copy = b['BM_Copy24MP']
print(f"turn 90 / copy = {b['BM_Turn90_24MP'] / copy:.2f}  (target <= 3)")
print(f"turn 270 / copy = {b['BM_Turn270_24MP'] / copy:.2f}")
PY
