#!/usr/bin/env bash
# Times the print export against libvips in one run and prints the ratio:
#   100 camera JPEGs (copies of the shared corpus, made in a temporary folder and removed after)
#   exported to 4R at 300 dpi (1800 x 1200, centre crop to the print's aspect, Lanczos3, date
#   stamp, EXIF block patched, every file flushed to disk) by kaleidopix-cli print-export, vs
#   vipsthumbnail making the same pixel size (-s 1800x1200 -m centre, quality 95) from the same files.
# Both run as two processes over the two halves of the list, so both use both cores.
# Usage: compare_vips.sh [build folder]   (default: build beside this script's sources)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build}"
corpus="${KX_CORPUS_DIR:-$here/../shared/corpus}"
cli="$build/src/cli/kaleidopix-cli"
runs="${KX_BENCH_RUNS:-5}"
count="${KX_BENCH_FILES:-100}"

for tool in hyperfine vipsthumbnail python3; do
  command -v "$tool" >/dev/null || { echo "compare_vips: $tool is missing (scripts/setup.sh installs it)"; exit 2; }
done
[ -x "$cli" ] || { echo "compare_vips: build kaleidopix-cli in $build first"; exit 2; }
[ -d "$corpus" ] || { echo "compare_vips: no camera corpus at $corpus"; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/kx" "$work/vips" "$work/home"

# Camera pictures only: the damaged and synthetic files of the corpus are left out.
mapfile -t sources < <(ls "$corpus"/*.jpg | grep -v -e '/broken_' -e '/noexif_' -e '/orient_')
[ ${#sources[@]} -gt 0 ] || { echo "compare_vips: no camera JPEGs in $corpus"; exit 2; }
for i in $(seq 0 $((count - 1))); do
  cp "${sources[$((i % ${#sources[@]}))]}" "$work/in/p$(printf %03d "$i").jpg"
done
mapfile -t files < <(ls "$work"/in/*.jpg)
half=$(( ${#files[@]} / 2 ))
first="${files[*]:0:$half}"
second="${files[*]:$half}"
pixels=0
for f in "${files[@]}"; do
  pixels=$((pixels + $(python3 - "$f" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = 2
while i < len(d):
    if d[i] != 0xFF: i += 1; continue
    m = d[i + 1]
    if m in (0xC0, 0xC1, 0xC2):
        h, w = struct.unpack('>HH', d[i + 5:i + 9]); print(w * h); break
    i += 2 + struct.unpack('>H', d[i + 2:i + 4])[0]
PY
)))
done
echo "== ${#files[@]} camera JPEGs, $((pixels / 1000000)) megapixels in all, to 4R at 300 dpi (1800x1200)"

# A settings store of its own, so the user's sizes and text looks do not change the figure.
kx="HOME=$work/home XDG_CONFIG_HOME=$work/home/config"
kxcmd="$cli print-export --size 4R --dpi 300 --date --overwrite=yes --to $work/kx"
vipscmd="vipsthumbnail -s 1800x1200 -m centre -o $work/vips/%s.jpg[Q=95]"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/times.json" \
  -n kaleidopix "env $kx $kxcmd $first >/dev/null & env $kx $kxcmd $second >/dev/null & wait" \
  -n vipsthumbnail "$vipscmd $first & $vipscmd $second & wait" >/dev/null

read -r kxMean vipsMean < <(python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results']; print(r[0]['mean'], r[1]['mean'])" "$work/times.json")
kxFiles=$(ls "$work/kx" | wc -l)
vipsFiles=$(ls "$work/vips" | wc -l)
python3 - "$kxMean" "$vipsMean" "$kxFiles" "$vipsFiles" "${#files[@]}" <<'PY'
import sys
kx, vips, nk, nv, n = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
print("kaleidopix print-export: %.2f s (%.1f ms a picture, %d files)" % (kx, kx * 1000 / n, nk))
print("vipsthumbnail          : %.2f s (%.1f ms a picture, %d files)" % (vips, vips * 1000 / n, nv))
print("kaleidopix / vipsthumbnail = %.2f  (goal <= 1.5)" % (kx / vips))
PY
# Both made the same pixel size.
python3 - "$work/kx" "$work/vips" <<'PY'
import os, struct, sys
def size(p):
    d = open(p, 'rb').read(); i = 2
    while i < len(d):
        if d[i] != 0xFF: i += 1; continue
        m = d[i + 1]
        if m in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack('>HH', d[i + 5:i + 9]); return (w, h)
        i += 2 + struct.unpack('>H', d[i + 2:i + 4])[0]
for folder in sys.argv[1:]:
    sizes = {size(os.path.join(folder, f)) for f in os.listdir(folder)}
    print("%s sizes: %s" % (os.path.basename(folder), sorted(sizes)))
PY
