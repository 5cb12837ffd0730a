#!/usr/bin/env bash
# Times kaleidopix-cli exif (full read and quick scan) against exiv2 and exiftool over the same
# copies of the corpus JPEGs, in one run, and prints the ratios.
# Usage: run_exif_bench.sh [copies-target=400]   (KX_CLI=path overrides the program)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cli="${KX_CLI:-}"
if [ -z "$cli" ]; then
  for b in build build-exif; do
    if [ -x "$here/$b/src/cli/kaleidopix-cli" ]; then cli="$here/$b/src/cli/kaleidopix-cli"; break; fi
  done
fi
[ -x "$cli" ] || { echo "bench: kaleidopix-cli not built (set KX_CLI)"; exit 1; }
corpus="${KX_CORPUS_DIR:-$here/../shared/corpus}"
[ -d "$corpus" ] || { echo "bench: corpus not found at $corpus"; exit 1; }
target="${1:-400}"
quick_repeat=50   # the quick scan walks the file list this many times, to measure more than start-up

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mapfile -t sources < <(find "$corpus" -maxdepth 1 -name '*.jpg' ! -name 'broken_*' | sort)
n=0
copy=0
while [ "$n" -lt "$target" ]; do
  for s in "${sources[@]}"; do
    [ "$n" -ge "$target" ] && break
    cp "$s" "$work/$(printf '%05d' "$n")_$(basename "$s")"
    n=$((n + 1))
  done
  copy=$((copy + 1))
done
files=("$work"/*.jpg)
count=${#files[@]}
printf '%s\n' "${files[@]}" > "$work/list.txt"
quickargs="$work/quick.txt"
for ((i = 0; i < quick_repeat; i++)); do cat "$work/list.txt"; done > "$quickargs"
quick_count=$((count * quick_repeat))
cat "${files[@]}" > /dev/null   # warm cache

echo "bench: $count files ($(du -sh "$work" | cut -f1)) from ${#sources[@]} corpus JPEGs; cli $cli"

# The full read and exiv2 get the same file names as arguments and are started directly (no
# shell, no xargs), so only the two programs are timed. The quick scan's 20,000 names and the slow
# exiftool go through xargs.
args="$(tr '\n' ' ' < "$work/list.txt")"
cmd_full="xargs -d '\n' -a $work/list.txt $cli exif --json > /dev/null"
cmd_quick="xargs -d '\n' -a $quickargs $cli exif --quick > /dev/null"
cmd_exiv2="xargs -d '\n' -a $work/list.txt exiv2 -pa > /dev/null 2>&1 || true"
cmd_exiftool="xargs -d '\n' -a $work/list.txt exiftool -fast > /dev/null 2>&1 || true"

# Start-up alone (no files), to tell the per-file work from loading the program.
cmd_cli_start="$cli --version > /dev/null"

declare -A mean
if command -v hyperfine > /dev/null; then
  # Medians of many runs: this machine is a shared VM whose single runs wander by half.
  hyperfine -N -i --warmup 2 --runs 30 --export-json "$work/h1.json" \
    -n full "$cli exif --json $args" -n exiv2 "exiv2 -pa $args" \
    -n cli_start "$cli --version" -n exiv2_start "exiv2 --version" > "$work/h1.txt" 2>&1
  hyperfine -i --warmup 1 --runs 10 --export-json "$work/h2.json" -n quick "$cmd_quick" > "$work/h2.txt" 2>&1
  hyperfine -i --runs 3 --export-json "$work/h3.json" -n exiftool "$cmd_exiftool" > "$work/h3.txt" 2>&1
  while read -r name value; do mean[$name]=$value; done < <(python3 -c '
import json,sys
for f in sys.argv[1:]:
    for r in json.load(open(f))["results"]: print(r["command"], r["median"])' "$work/h1.json" "$work/h2.json" "$work/h3.json")
else
  cmd_exiv2_start="exiv2 --version > /dev/null"
  for name in full quick exiv2 exiftool cli_start exiv2_start; do
    var="cmd_$name"
    best=""
    for _ in 1 2 3; do
      t0=$(date +%s%N); bash -c "${!var}"; t1=$(date +%s%N)
      t=$(( t1 - t0 ))
      if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    mean[$name]=$(python3 -c "print($best/1e9)")
  done
fi

# CPU time (user + system, best of 3): on a shared, busy machine the wall clock also measures
# the waits for a core, CPU time does not.
python3 - "$count" "$quick_count" "$cmd_full" "$cmd_quick" "$cmd_exiv2" "$cmd_exiftool" "$cmd_cli_start" <<'PY'
import resource, subprocess, sys
count, qcount = int(sys.argv[1]), int(sys.argv[2])
def cpu(cmd, runs=3):
    best = None
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(["bash", "-c", cmd])
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = t if best is None else min(best, t)
    return best
full, quick, exiv2 = cpu(sys.argv[3]), cpu(sys.argv[4]), cpu(sys.argv[5])
exiftool, start = cpu(sys.argv[6], 1), cpu(sys.argv[7])
print(f"cpu: full read {full*1000:.1f} ms, quick scan {quick*1000:.1f} ms, exiv2 {exiv2*1000:.1f} ms, "
      f"exiftool {exiftool*1000:.0f} ms, kaleidopix-cli start-up {start*1000:.1f} ms")
print(f"cpu: full read vs exiv2 {exiv2/full:.1f}x, vs exiftool {exiftool/full:.1f}x; "
      f"quick scan {qcount/quick:.0f} files per cpu-second")
PY

python3 - "$count" "$quick_count" "${mean[full]}" "${mean[quick]}" "${mean[exiv2]}" "${mean[exiftool]}" \
  "${mean[cli_start]}" "${mean[exiv2_start]}" <<'PY'
import sys
count, qcount = int(sys.argv[1]), int(sys.argv[2])
full, quick, exiv2, exiftool, cli0, exiv20 = map(float, sys.argv[3:9])
print(f"full read   kaleidopix-cli exif --json : {full*1000:9.1f} ms  {count/full:10.0f} files/s")
print(f"quick scan  kaleidopix-cli exif --quick: {quick*1000:9.1f} ms  {qcount/quick:10.0f} files/s ({qcount} files)")
print(f"exiv2 -pa                              : {exiv2*1000:9.1f} ms  {count/exiv2:10.0f} files/s")
print(f"exiftool -fast                         : {exiftool*1000:9.1f} ms  {count/exiftool:10.0f} files/s")
print(f"full read vs exiv2:    {exiv2/full:6.1f}x faster (target 20x)")
print(f"full read vs exiftool: {exiftool/full:6.1f}x faster")
print(f"quick scan: {qcount/quick:.0f} files/s (target 50000)")
print(f"start-up: kaleidopix-cli {cli0*1000:.1f} ms, exiv2 {exiv20*1000:.1f} ms")
net_full, net_exiv2 = max(full - cli0, 1e-6), max(exiv2 - exiv20, 1e-6)
print(f"per-file work without start-up: ours {net_full/count*1e6:.1f} us, exiv2 {net_exiv2/count*1e6:.1f} us "
      f"-> {net_exiv2/net_full:.1f}x; quick scan {max(quick - cli0, 1e-6)/qcount*1e6:.2f} us/file")
PY
