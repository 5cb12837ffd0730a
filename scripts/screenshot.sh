#!/usr/bin/env bash
# Makes the screenshots of the README and the AppStream metainfo (docs/screenshots/): the main
# window, the slide show, the print export window with its preview, the ID-photo window, the image
# workshop with its levels dialog and the rename tool. The program runs under a virtual X server
# with a window manager, on copies of clean camera pictures of the corpus made in a temporary
# folder, with fresh settings; each window is opened through the menus with xdotool, as a user
# would, and the screen is saved once it shows.
# Usage: scripts/screenshot.sh [build folder]   (default: build-shot)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${1:-}" = "--in-session" ]; then
  shift
  exe="$1"; shown="$2"; out="$3"; log="$4"; portrait="$5"
  # ImageMagick's own tool; another program of the same name may come first in PATH.
  import_bin=/usr/bin/import

  fail() { echo "screenshot: $*" >&2; cat "$log" >&2 || true; exit 1; }
  # The window whose title begins with the text (Qt adds " — " and the program's name), once it
  # is shown and has the focus: its id and geometry as X, Y, WIDTH, HEIGHT (10 s at most).
  active() {
    local name
    for _ in $(seq 1 100); do
      name="$(xdotool getactivewindow getwindowname 2>/dev/null || true)"
      if [[ $name == "$1" || $name == "$1 — "* ]]; then
        eval "$(xdotool getactivewindow getwindowgeometry --shell)"
        return 0
      fi
      sleep 0.1
    done
    fail "the window \"$1\" did not open (the active one is \"$name\")"
  }
  shot() {
    # What just opened settles first (previews and thumbnails come from workers).
    sleep "${2:-2}"
    "$import_bin" -window root "$out/$1.png"
    echo "screenshot: $out/$1.png"
  }
  # Runs the item `downs` keyboard steps down a menu of the main window's menu bar (separators
  # are passed over); the menu's title is at `title_x` in the window.
  menu() {
    active "$main_title"
    xdotool mousemove --sync $((X + $1)) $((Y + 10)) click 1
    sleep 0.6
    for _ in $(seq 1 "$2"); do xdotool key Down; done
    xdotool key Return
  }
  # Clicks the thumbnail at `index` (0 the first) of the grid; with shift, up to it.
  thumbnail() {
    active "$main_title"
    local x=$((X + 265 + $1 * 106)) y=$((Y + 96))
    if [ "${2:-}" = shift ]; then xdotool keydown shift; fi
    xdotool mousemove --sync "$x" "$y" click 1
    if [ "${2:-}" = shift ]; then xdotool keyup shift; fi
    sleep 0.5
  }
  close_active() { xdotool key Escape; sleep 1; }
  # Answers the notes a window shows before it opens ("提示": a picture too small for the print
  # size, the workshop's first hint).
  pass_notes() {
    local name
    for _ in $(seq 1 30); do
      sleep 0.3
      name="$(xdotool getactivewindow getwindowname 2>/dev/null || true)"
      [[ $name == "提示"* ]] || continue
      xdotool key Return
    done
  }

  # A window manager draws the frames and places the windows; fonts with Chinese for its titles.
  mkdir -p "$HOME/.icewm"
  cat >"$HOME/.icewm/preferences" <<'PREFS'
ShowTaskBar=0
TitleFontNameXft="Noto Sans CJK SC:size=10:bold"
MenuFontNameXft="Noto Sans CJK SC:size=10"
PREFS
  icewm >/dev/null 2>&1 &
  wm=$!
  "$exe" "$shown" >"$log" 2>&1 &
  pid=$!
  trap 'kill "$pid" "$wm" 2>/dev/null || true' EXIT
  # The program says when the picture is on screen; thumbnails fill in on workers after it.
  for _ in $(seq 1 300); do
    grep -q "^shown	$shown\$" "$log" && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  grep -q "^shown	$shown\$" "$log" || fail "the picture was never shown"
  main_title='Zoma数码照片浏览器 v5.8'
  file_menu=22; tool_menu=98
  shot main-window 3

  # The slide show (its key, S) over the pictures of the folder; T stops it.
  active "$main_title"
  xdotool key s
  shot slide-show 5
  xdotool key t
  sleep 1

  # Print export (文件 › 数码冲印导出) of the first six pictures; its defaults come first.
  thumbnail 0
  thumbnail 5 shift
  menu $file_menu 2
  active '数码冲印导出－缺省值设置'
  xdotool key Return
  pass_notes
  active '数码冲印导出'
  shot print-export 4
  close_active

  # ID photos (文件 › 证件照冲印导出) of a portrait, a face chosen by dragging over the preview.
  thumbnail "$portrait"
  menu $file_menu 4
  active '证件照冲印导出－缺省值设置'
  xdotool key Return
  pass_notes
  active '证件照冲印导出'
  sleep 2
  # The groom's head and shoulders on the wedding picture, scaled into the preview's left part.
  xdotool mousemove --sync $((X + 392)) $((Y + 362)) mousedown 1 mousemove --sync $((X + 440)) $((Y + 430)) \
    mousemove --sync $((X + 488)) $((Y + 492)) mouseup 1
  shot id-photo 3
  close_active

  # Rename (工具 › 重命名) of seven pictures, with a pattern and its preview.
  thumbnail 0
  thumbnail 6 shift
  menu $tool_menu 4
  active '重命名文件'
  xdotool mousemove --sync $((X + 370)) $((Y + 374)) click 1
  xdotool type --delay 20 '<Y:4><M><D>_<C1+1:3>'
  xdotool mousemove --sync $((X + 537)) $((Y + 495)) click 1
  xdotool mousemove --sync $((X + 300)) $((Y + 60)) click 1
  shot rename 3
  close_active

  # The workshop (工具 › 图像加油站) after its hint, then 亮度调整 › 色阶调整 from the picture's
  # menu, the dialog moved beside the picture.
  menu $tool_menu 5
  pass_notes
  active '图像加油站'
  sleep 2
  xdotool mousemove --sync 640 400 click 3
  sleep 0.7
  xdotool key Down Down Down Right Return
  active '色阶调整'
  xdotool getactivewindow windowmove 830 200
  shot workshop 3
  exit 0
fi

build="${1:-$root/build-shot}"
corpus="${KX_CORPUS_DIR:-$root/../shared/corpus}"
out="$root/docs/screenshots"

# Run as root, the program sees a /tmp of its own (a private mount namespace): the folder tree
# then shows the pictures' folder and nothing of the machine's temporary files.
if [ "${KX_SHOT_PRIVATE_TMP:-}" != 1 ] && [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
  exec env KX_SHOT_PRIVATE_TMP=1 unshare --mount --propagation private bash "$0" "$@"
fi
if [ "${KX_SHOT_PRIVATE_TMP:-}" = 1 ]; then
  mount -t tmpfs -o mode=1777 tmpfs /tmp
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target kaleidopix kx_shot_settings -j2
exe="$build/src/app/kaleidopix"
settings="$build/bench/browse/kx_shot_settings"

work="$(mktemp -d /tmp/.kaleidopix-shots.XXXXXX)"
trap 'rm -rf "$work"' EXIT
pictures=/tmp/照片
[ "${KX_SHOT_PRIVATE_TMP:-}" = 1 ] || pictures="$work/照片"
mkdir -p "$work/home" "$work/config" "$work/data" "$pictures" "$out"
# Clean camera pictures only (never the damaged test files), copied so the program never
# touches the corpus.
n=0
for f in "$corpus"/canon_*.jpg "$corpus"/nikon_*.jpg "$corpus"/fujifilm_*.jpg \
         "$corpus"/olympus_*.jpg "$corpus"/casio_*.jpg; do
  [ -f "$f" ] || continue
  cp "$f" "$pictures/"
  n=$((n + 1))
  [ "$n" -ge 12 ] && break
done
[ "$n" -gt 0 ] || { echo "no camera pictures in $corpus" >&2; exit 1; }
# A picture with a rich Nikon record, or the first one; the wedding picture (the first) has the
# faces the ID-photo window wants.
shown="$pictures/nikon_d90.jpg"
[ -f "$shown" ] || shown="$pictures/$(ls "$pictures" | sort -f | head -n1)"
portrait=0

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" KALEIDOPIX_TRACE_HANDOVER=1
"$settings"
# A display number no other X server uses (their sockets are shared across mount namespaces).
display=99
while grep -q "@/tmp/.X11-unix/X$display\$" /proc/net/unix || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
xvfb-run -n "$display" -s "-screen 0 1280x800x24" \
  bash "$0" --in-session "$exe" "$shown" "$out" "$work/program.log" "$portrait"
