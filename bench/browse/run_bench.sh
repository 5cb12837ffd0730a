#!/usr/bin/env bash
# Builds bench_browse, prepares a folder of camera JPEGs with EXIF thumbnails for each COUNT
# (default: 700, then 50000) and runs the browsing benchmark offscreen on each, then the same
# kinds of measurement on the bare machine. The desktop's thumbnail cache of each run is a
# temporary folder. Above 2000 files only the visible cells are filled (KX_BENCH_FILL_ALL=0),
# unless KX_BENCH_FILL_ALL is set.
# Each folder is then opened by the real program as a user starts it (bench_browse --first-show,
# the measurement of tools/first-show.sh: process start to the painted picture, and peak memory),
# under xvfb-run when it is there, offscreen otherwise.
# Usage: bench/browse/run_bench.sh [build folder] [count...]   (defaults: build-bench, 700 50000)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
shift $(( $# > 0 ? 1 : 0 ))
if [ "$#" -gt 0 ]; then counts=("$@"); else counts=(700 50000); fi
# A new build folder is configured for release; an existing one keeps its settings.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_browse bench_host_noise kaleidopix -j2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for count in "${counts[@]}"; do
  echo "== $count files =="
  "$root/bench/browse/prepare_folder.sh" "$work/pictures" "$count"
  # Read the files once so the first measurement does not time the disk.
  find "$work/pictures" -name '*.jpg' -exec cat {} + >/dev/null
  fill="${KX_BENCH_FILL_ALL:-$([ "$count" -gt 2000 ] && echo 0 || echo 1)}"
  rm -rf "$work/cache"
  KX_BENCH_FILL_ALL="$fill" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen \
    "$build/bench/browse/bench_browse" "$work/pictures" "${STEPS:-100}"
  named="$(ls "$work/pictures" | sed -n "$(( count / 2 + 1 ))p")"
  echo "-- the real program started on $named --"
  if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x800x24" "$build/bench/browse/bench_browse" --first-show "$build/src/app/kaleidopix" "$work/pictures/$named" 3
  else
    QT_QPA_PLATFORM=offscreen "$build/bench/browse/bench_browse" --first-show "$build/src/app/kaleidopix" "$work/pictures/$named" 3
  fi
done
# The same kinds of measurement on nothing but the machine, right after: maxima far above the
# nominal 5 and 4 ms here come from the machine, not from the program.
"$build/bench/browse/bench_host_noise"
