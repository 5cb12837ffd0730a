#!/usr/bin/env bash
# Builds bench_browse, prepares a folder of 700 camera JPEGs with EXIF thumbnails (or COUNT; run
# it with 50000 for the large-folder figures) and runs the browsing benchmark offscreen, then the
# same kinds of measurement on the bare machine. The desktop's thumbnail cache of the run is a
# temporary folder.
# Usage: bench/browse/run_bench.sh [build folder] [count]   (defaults: build-bench, 700)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
count="${2:-700}"
# A new build folder is configured for release; an existing one keeps its settings.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_browse bench_host_noise -j2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$root/bench/browse/prepare_folder.sh" "$work/pictures" "$count"
# Read the files once so the first measurement does not time the disk.
find "$work/pictures" -name '*.jpg' -exec cat {} + >/dev/null
XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=offscreen "$build/bench/browse/bench_browse" "$work/pictures" "${STEPS:-100}"
# The same kinds of measurement on nothing but the machine, right after: maxima far above the
# nominal 5 and 4 ms here come from the machine, not from the program.
"$build/bench/browse/bench_host_noise"
