#!/usr/bin/env bash
# Fills a folder with copies of the corpus camera JPEGs that carry an embedded EXIF thumbnail
# (exiftool's reference JSON beside each file names ThumbnailLength), round robin, numbered so
# that the listing interleaves the cameras.
# Large counts (over 2000 by default, LINK=0/1 decides) are made of hard links to one copy of each
# source in the folder, so that 50,000 pictures take the room of a handful.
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
link="${LINK:-$([ "$count" -gt 2000 ] && echo 1 || echo 0)}"
width=$(( ${#count} > 4 ? ${#count} : 4 ))
first=()
for ((i = 0; i < count; i++)); do
  k=$(( i % ${#sources[@]} ))
  src="${sources[k]}"
  out="$(printf '%s/%0*d_%s' "$dest" "$width" "$i" "$(basename "$src")")"
  if [ "$link" = 1 ] && [ -n "${first[k]:-}" ]; then
    ln "${first[k]}" "$out"
  else
    cp "$src" "$out"
    first[k]="$out"
  fi
done
echo "$count files from ${#sources[@]} cameras in $dest ($(du -sh "$dest" | cut -f1))"
