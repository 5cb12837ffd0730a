#!/usr/bin/env bash
# Builds the program, starts it under a virtual X server on a folder of a few camera pictures,
# and saves a picture of the screen as docs/screenshot.png.
# Usage: scripts/screenshot.sh [build folder]   (default: build-shot)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-shot}"
corpus="${KX_CORPUS_DIR:-$root/../shared/corpus}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kaleidopix -j2
exe="$(find "$build" -type f -name kaleidopix -perm -u+x | head -n1)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/Pictures"
# A few camera pictures, copied so the program never touches the corpus.
n=0
for f in "$corpus"/*.jpg "$corpus"/*.JPG; do
  [ -f "$f" ] || continue
  cp "$f" "$work/Pictures/"
  n=$((n + 1))
  [ "$n" -ge 8 ] && break
done
first="$(ls "$work/Pictures" | sort -f | head -n1)"

mkdir -p "$root/docs"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$0" "$1" &
  pid=$!
  sleep 6
  /usr/bin/import -window root "$2"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' "$exe" "$work/Pictures/$first" "$root/docs/screenshot.png"
echo "saved $root/docs/screenshot.png"
