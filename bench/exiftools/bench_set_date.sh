#!/usr/bin/env bash
# Setting DateTimeOriginal on 100 camera JPEGs (~90 MB, copies of the corpus's larger files):
# kaleidopix-cli set-date against exiv2 and exiftool on fresh copies in the same run, with a plain
# cp of the same files as the floor. Prints seconds and ratios.
#   bench/exiftools/bench_set_date.sh [path/to/kaleidopix-cli] [corpus folder]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
cli="${1:-$here/build-exiftools/src/cli/kaleidopix-cli}"
corpus="${2:-$here/../shared/corpus}"
date_text="2012:01:02 03:04:05"
count=100
target_bytes=$((90 * 1024 * 1024))

for tool in "$cli" exiv2 exiftool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The larger camera files (with EXIF), biggest first; take as many as keep 100 copies near 90 MB.
mapfile -t files < <(for f in "$corpus"/*.jpg; do
  case "$(basename "$f")" in broken_*|noexif_*|orient_*) continue;; esac
  printf '%s %s\n' "$(stat -c %s "$f")" "$f"; done | sort -rn | awk '{print $2}')
pick=${#files[@]}
for ((k = 1; k <= ${#files[@]}; k++)); do
  total=0
  for ((i = 0; i < count; i++)); do total=$((total + $(stat -c %s "${files[i % k]}"))); done
  if ((total <= target_bytes)); then pick=$k; break; fi
done
mkdir -p "$work/src"
for ((i = 0; i < count; i++)); do
  cp "${files[i % pick]}" "$work/src/$(printf 'img_%03d.jpg' "$i")"
done
chmod u+w "$work"/src/*.jpg
echo "files: $count copies of the $pick largest corpus files, $(du -sm "$work/src" | cut -f1) MB"
# Replacing a picture frees the old file's blocks; on a file system mounted with "discard" each
# free waits for the device, so the mount options are part of the result.
echo "file system: $(findmnt -no FSTYPE,OPTIONS -T "$work" 2>/dev/null || echo unknown)"

# Each timed run starts on fresh copies that are already on disk and in the page cache, so no
# tool pays for writing back what the run before it left behind. FRESH_UNSYNCED=1 leaves the
# copies unwritten instead, like pictures copied a moment ago: replacing those costs less.
fresh() {
  rm -rf "$work/$1"; mkdir "$work/$1"; cp "$work"/src/*.jpg "$work/$1/"
  if [ "${FRESH_UNSYNCED:-0}" != 1 ]; then sync -f "$work/$1" 2>/dev/null || sync; fi
  cat "$work/$1"/*.jpg >/dev/null
}
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# The tools take turns, round after round; the medians are compared (this VM's single runs
# wander by half).
rounds="${ROUNDS:-5}"
declare -a T_CP T_KX T_EV T_ET
for ((r = 0; r < rounds; r++)); do
  fresh floor_in
  rm -rf "$work/floor_out"; mkdir -p "$work/floor_out"
  t0=$(now); cp "$work"/floor_in/*.jpg "$work/floor_out/"; sync -f "$work/floor_out" 2>/dev/null || true; t1=$(now)
  T_CP+=("$(elapsed "$t0" "$t1")")

  fresh kx
  t0=$(now); "$cli" set-date --date="$date_text" "$work"/kx/*.jpg >"$work/kx.out"; t1=$(now)
  T_KX+=("$(elapsed "$t0" "$t1")")

  fresh ev
  t0=$(now); exiv2 -M"set Exif.Photo.DateTimeOriginal $date_text" "$work"/ev/*.jpg; t1=$(now)
  T_EV+=("$(elapsed "$t0" "$t1")")

  fresh et
  t0=$(now); exiftool -q -overwrite_original -DateTimeOriginal="$date_text" "$work"/et/*.jpg; t1=$(now)
  T_ET+=("$(elapsed "$t0" "$t1")")
done
t_cp=$(median "${T_CP[@]}"); t_kx=$(median "${T_KX[@]}"); t_ev=$(median "${T_EV[@]}"); t_et=$(median "${T_ET[@]}")
failed=$(grep -vc ': v$' "$work/kx.out" || true)
echo "rounds: $rounds; all runs (s): kx ${T_KX[*]} | exiv2 ${T_EV[*]} | exiftool ${T_ET[*]}"

check=$(exiftool -q -s3 -ExifIFD:DateTimeOriginal "$work"/kx/*.jpg | grep -c "$date_text" || true)
printf 'kaleidopix-cli set-date : %7.3f s (median)  (%d files changed, %d failed)\n' "$t_kx" "$check" "$failed"
printf 'exiv2 -M set            : %7.3f s\n' "$t_ev"
printf 'exiftool                : %7.3f s\n' "$t_et"
printf 'cp (floor)              : %7.3f s\n' "$t_cp"
printf 'exiv2 / kaleidopix      : %7.2fx  (target >= 2)\n' "$(ratio "$t_ev" "$t_kx")"
printf 'exiftool / kaleidopix   : %7.2fx  (target >= 10)\n' "$(ratio "$t_et" "$t_kx")"
printf 'kaleidopix / cp         : %7.2fx\n' "$(ratio "$t_kx" "$t_cp")"
