#!/usr/bin/env bash
# Remakes the seeds of the HEIF and WebP EXIF fuzz targets: a tiny picture with EXIF (maker,
# model, shooting date, Orientation 6) encoded by heif-enc and cwebp, which carry the EXIF over.
# Needs ImageMagick, exiftool, heif-enc (libheif-examples) and cwebp (webp).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert -size 64x48 gradient:red-blue "$work/seed.jpg"
exiftool -q -overwrite_original -Make=Kaleido -Model=Seed -DateTimeOriginal="2020:06:30 11:27:59" -Orientation#=6 "$work/seed.jpg"
heif-enc -q 30 "$work/seed.jpg" -o "$here/fuzz_exif_heif/made_exif.heic" >/dev/null
cwebp -quiet -metadata exif "$work/seed.jpg" -o "$here/fuzz_exif_webp/made_exif.webp"
