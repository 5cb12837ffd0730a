#!/usr/bin/env bash
# Robustness run: starts Kaleidopix under a virtual X server, on a throwaway home and a folder of
# copied test pictures, and sends it random keys, clicks, drags and wheel turns for a set time
# (scripts/monkey.py does the sending). A crash, a sanitizer report, a hang (the event loop
# serves nothing for 5 s) or a non-zero exit fails the run and prints the seed that replays it.
#
# Usage: scripts/monkey.sh [--seconds N] [--seed N] [--actions N] [--program PATH] [--keep]
#   --program  the kaleidopix binary (default build/src/app/kaleidopix; CI passes the sanitizer
#              build's)
#   --keep     keep the run's folder (home, logs, pictures) even when it passed
#
# The program runs in private mount, network and process namespaces: every folder but the run's
# own is read-only there and /tmp is empty, so no click can change a file outside the run, and
# every process the run started ends with it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=120
seed=""
actions=0
program="$here/build/src/app/kaleidopix"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --actions) actions="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "monkey: unknown option $1" >&2; exit 2 ;;
  esac
done
program="$(realpath "$program")"
case "$program" in
  /tmp/*) echo "monkey: the program must not lie under /tmp, which the run replaces by an empty one" >&2; exit 2 ;;
esac
[ -x "$program" ] || { echo "monkey: no program at $program (build the kaleidopix target first)" >&2; exit 2; }
for tool in Xvfb icewm xdotool xprop python3; do
  command -v "$tool" >/dev/null || { echo "monkey: $tool is missing (scripts/setup.sh installs it)" >&2; exit 77; }
done
[ -n "$seed" ] || seed=$(( (RANDOM << 15) | RANDOM ))

# The run's folder sits in the program's build folder, outside /tmp (which the run replaces).
build_dir="$(dirname "$(dirname "$(dirname "$program")")")"
work="$(mktemp -d "$build_dir/monkey.XXXXXX")"
cleanup() {
  local code=$?
  if [ "$keep" = 1 ] || [ $code -ne 0 ]; then
    echo "monkey: the run's folder is kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

# Copies only: the program may rename, rotate, delete or overwrite anything in here.
pictures="$work/pictures"
mkdir -p "$pictures/more"
corpus="${KX_CORPUS_DIR:-$here/../shared/corpus}"
if compgen -G "$corpus/*.jpg" >/dev/null; then
  find "$corpus" -maxdepth 1 -type f ! -name '*.json' ! -name '*.md' -exec cp -t "$pictures" {} +
else
  magick=convert
  command -v magick >/dev/null && magick=magick
  for i in 1 2 3 4 5 6; do
    "$magick" -size 1600x1200 "gradient:hsb($((i * 50)),80%,70%)-hsb($((i * 50 + 120)),60%,30%)" \
      -fill white -pointsize 120 -gravity center -annotate 0 "$i" "$pictures/picture_$i.jpg"
  done
  "$magick" -size 800x1200 plasma:fractal -seed 7 "$pictures/portrait.jpg" 2>/dev/null \
    || "$magick" -size 800x1200 xc:teal "$pictures/portrait.jpg"
  "$magick" -size 640x480 pattern:checkerboard "$pictures/pattern.png"
  "$magick" -size 320x240 xc:orange "$pictures/small.bmp"
  "$magick" -size 4000x3000 gradient:navy-gold "$pictures/large.jpg"
  # A picture cut short, as from a card pulled out during a copy.
  head -c 20000 "$pictures/picture_1.jpg" >"$pictures/cut_short.jpg"
fi
for f in $(ls "$pictures" | grep -i '\.jpe\?g$' | head -n 4); do cp "$pictures/$f" "$pictures/more/"; done

replay="bash scripts/monkey.sh --seed $seed --seconds $seconds --program $program"
driver=(python3 "$here/scripts/monkey.py" --program "$program" --pictures "$pictures" --work "$work"
        --seconds "$seconds" --seed "$seed" --actions "$actions" --replay "$replay")

# Inside the namespaces: the run's folder stays writable, /tmp is a fresh one, every other mount
# is read-only.
sandbox='
  set -e
  work="$1"; shift
  mount --make-rprivate /
  mount --bind "$work" "$work"
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  awk "{ print \$5 }" /proc/self/mountinfo | sort -u | while read -r mp; do
    mp="$(printf "%b" "$mp")"
    case "$mp" in
      /proc|/proc/*|/sys|/sys/*|/dev|/dev/*|/tmp|"$work") continue ;;
    esac
    mount -o remount,bind,ro "$mp" 2>/dev/null || true
  done
  if touch "$work/../.monkey-write-probe" 2>/dev/null; then
    rm -f "$work/../.monkey-write-probe"; echo "monkey: the file system is not read-only" >&2; exit 2
  fi
  exec "$@"
'
ns=(unshare --mount --net --pid --fork --mount-proc --propagation private)
if "${ns[@]}" true 2>/dev/null; then
  "${ns[@]}" bash -c "$sandbox" sandbox "$work" "${driver[@]}"
elif unshare --user --map-root-user --mount --net --pid --fork --mount-proc true 2>/dev/null; then
  unshare --user --map-root-user --mount --net --pid --fork --mount-proc --propagation private \
    bash -c "$sandbox" sandbox "$work" "${driver[@]}"
else
  echo "monkey: cannot make private namespaces here (unshare); refusing to let random input loose on this file system" >&2
  exit 77
fi
