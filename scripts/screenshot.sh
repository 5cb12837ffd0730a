#!/usr/bin/env bash
# Builds the program, starts it under a virtual X server on a folder of clean camera pictures
# (thumbnail grid on), waits until the named picture is shown and saves the screen as
# docs/screenshot.png.
# Usage: scripts/screenshot.sh [build folder]   (default: build-shot)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-shot}"
corpus="${KX_CORPUS_DIR:-$root/../shared/corpus}"
# ImageMagick's own tools; other programs of the same name may come first in PATH.
import_bin=/usr/bin/import

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kaleidopix kx_shot_settings -j2
exe="$build/src/app/kaleidopix"
settings="$build/bench/browse/kx_shot_settings"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/Pictures"
# Clean camera pictures only (never the damaged test files), copied so the program never
# touches the corpus.
n=0
for f in "$corpus"/canon_*.jpg "$corpus"/nikon_*.jpg "$corpus"/fujifilm_*.jpg \
         "$corpus"/olympus_*.jpg "$corpus"/casio_*.jpg; do
  [ -f "$f" ] || continue
  cp "$f" "$work/Pictures/"
  n=$((n + 1))
  [ "$n" -ge 12 ] && break
done
[ "$n" -gt 0 ] || { echo "no camera pictures in $corpus" >&2; exit 1; }
# A picture with a rich Nikon record, or the first one.
shown="$work/Pictures/nikon_d90.jpg"
[ -f "$shown" ] || shown="$work/Pictures/$(ls "$work/Pictures" | sort -f | head -n1)"

HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$settings"

mkdir -p "$root/docs"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" KALEIDOPIX_TRACE_HANDOVER=1 \
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  exe="$1"; shown="$2"; out="$3"; log="$4"; import_bin="$5"
  "$exe" "$shown" >"$log" 2>&1 &
  pid=$!
  # The program says when the picture is on screen; thumbnails fill in on workers after it.
  for _ in $(seq 1 300); do
    grep -q "^shown	$shown\$" "$log" && break
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  grep -q "^shown	$shown\$" "$log" || { echo "the picture was never shown" >&2; cat "$log" >&2; kill "$pid"; exit 1; }
  sleep 2
  "$import_bin" -window root "$out"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' screenshot "$exe" "$shown" "$root/docs/screenshot.png" "$work/program.log" "$import_bin"
echo "saved $root/docs/screenshot.png"
