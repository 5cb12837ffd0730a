#!/usr/bin/env bash
# Renders the program icon's PNG sizes for the hicolor theme from the one drawn SVG. Run it after
# changing the SVG and commit the PNGs with it (the build and the package take them as they are).
# Needs rsvg-convert (librsvg2-bin); optipng, when present, makes the files smaller.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
theme="$root/data/icons/hicolor"
svg="$theme/scalable/apps/kaleidopix.svg"
command -v rsvg-convert >/dev/null || { echo "make-icons: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  out="$theme/${size}x${size}/apps/kaleidopix.png"
  mkdir -p "$(dirname "$out")"
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio "$svg" --output "$out"
  if command -v optipng >/dev/null; then optipng -quiet -o5 -strip all "$out"; fi
  echo "$out"
done
