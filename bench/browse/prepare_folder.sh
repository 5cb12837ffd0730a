#!/usr/bin/env bash
# Fills a folder with copies of the corpus camera JPEGs that carry an embedded EXIF thumbnail
# (exiftool's reference JSON beside each file names ThumbnailLength), round robin, numbered so
# that the listing interleaves the cameras.
# Usage: bench/browse/prepare_folder.sh FOLDER [COUNT]   (default COUNT: 700)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dest="${1:?usage: prepare_folder.sh FOLDER [COUNT]}"
count="${2:-700}"
corpus="${KX_CORPUS_DIR:-$root/../shared/corpus}"

sources=()
for f in "$corpus"/*.jpg; do
  name="$(basename "$f")"
  case "$name" in broken_*|noexif_*|orient_*) continue ;; esac
  [ -f "$f.n.json" ] && grep -q '"IFD1:ThumbnailLength"\|ThumbnailLength' "$f.n.json" || continue
  sources+=("$f")
done
[ "${#sources[@]}" -gt 0 ] || { echo "no camera JPEGs with EXIF thumbnails in $corpus" >&2; exit 1; }

mkdir -p "$dest"
find "$dest" -maxdepth 1 -type f -name '*.jpg' -delete
for ((i = 0; i < count; i++)); do
  src="${sources[i % ${#sources[@]}]}"
  cp "$src" "$(printf '%s/%04d_%s' "$dest" "$i" "$(basename "$src")")"
done
echo "$count files from ${#sources[@]} cameras in $dest ($(du -sh "$dest" | cut -f1))"
