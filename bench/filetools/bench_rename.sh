#!/usr/bin/env bash
# Renaming 10,000 pictures by their EXIF shooting date ("<Y:4><M><D>_<C1+1:4>", counter restarted
# every day): kaleidopix-cli rename (reading every EXIF date, the preview with its checks, the
# renames and the journal) against a plain shell loop of mv over the same old and new names, which
# knows the names in advance and reads nothing. Prints seconds and the ratio (below 1: faster).
#   bench/filetools/bench_rename.sh [path/to/kaleidopix-cli] [count]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
cli="${1:-$here/build/src/cli/kaleidopix-cli}"
count="${2:-10000}"
cli="$(realpath "$cli")"
command -v "$cli" >/dev/null || { echo "missing: $cli" >&2; exit 1; }
command -v python3 >/dev/null || { echo "missing: python3" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"   # the rename journal of the runs

# Small JPEGs (SOI, an EXIF block with DateTimeOriginal, EOI); 25 pictures a day.
make_files() {
  rm -rf "$1"; mkdir -p "$1"
  python3 - "$1" "$count" <<'PY'
import struct, sys, datetime
folder, count = sys.argv[1], int(sys.argv[2])
start = datetime.datetime(2004, 5, 6, 8, 0, 0)
for i in range(count):
    d = (start + datetime.timedelta(days=i // 25, minutes=i % 25)).strftime('%Y:%m:%d %H:%M:%S').encode() + b'\0'
    ifd0 = struct.pack('<H', 1) + struct.pack('<HHII', 0x8769, 4, 1, 26) + struct.pack('<I', 0)
    exif_ifd = struct.pack('<H', 1) + struct.pack('<HHII', 0x9003, 2, len(d), 44) + struct.pack('<I', 0)
    body = b'Exif\0\0' + b'II*\0' + struct.pack('<I', 8) + ifd0 + exif_ifd + d
    with open('%s/IMG_%05d.JPG' % (folder, i), 'wb') as f:
        f.write(b'\xff\xd8\xff\xe1' + struct.pack('>H', len(body) + 2) + body + b'\xff\xd9')
PY
}
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

pattern='<Y:4><M><D>_<C1+1:4>'
# The names the loop gets: the dry run's "old -> new" lines.
make_files "$work/names"
(cd "$work/names" && "$cli" rename --pattern="$pattern" --reset-by=date --dry-run ./*.JPG) \
  | sed "s|$work/names/||g" | awk -F' -> ' '{print $1 "\t" $2}' > "$work/pairs"
[ "$(wc -l < "$work/pairs")" -eq "$count" ] || { echo "dry run gave $(wc -l < "$work/pairs") names" >&2; exit 1; }

rounds="${ROUNDS:-3}"
declare -a T_KX T_MV
for ((r = 0; r < rounds; r++)); do
  make_files "$work/kx"; sync -f "$work/kx" 2>/dev/null || true
  t0=$(now)
  (cd "$work/kx" && "$cli" rename --pattern="$pattern" --reset-by=date ./*.JPG >/dev/null)
  t1=$(now)
  T_KX+=("$(elapsed "$t0" "$t1")")
  [ -e "$work/kx/20040506_0001.JPG" ] || { echo "kaleidopix-cli did not rename" >&2; exit 1; }

  make_files "$work/mv"; sync -f "$work/mv" 2>/dev/null || true
  t0=$(now)
  (cd "$work/mv" && while IFS=$'\t' read -r old new; do mv -- "$old" "$new"; done < "$work/pairs")
  t1=$(now)
  T_MV+=("$(elapsed "$t0" "$t1")")
done

kx=$(median "${T_KX[@]}")
mv=$(median "${T_MV[@]}")
echo "files: $count, rounds: $rounds (medians)"
echo "kaleidopix-cli rename (EXIF read + preview + rename + journal): ${kx} s"
echo "shell mv loop over the same names:                            ${mv} s"
awk -v a="$kx" -v b="$mv" 'BEGIN { printf "ratio kaleidopix / mv loop: %.3f\n", a / b }'
