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
  exe="$1"; shown="$2"; out="$3"; log="$4"
  # ImageMagick's own tool; another program of the same name may come first in PATH.
  import_bin=/usr/bin/import
  main_title='^Zoma数码照片浏览器 v5\.8$'

  fail() { echo "screenshot: $*" >&2; cat "$log" >&2 || true; exit 1; }
  # The id of the visible window whose title matches, once there is one (10 s at most).
  window() {
    local id
    for _ in $(seq 1 100); do
      id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 || true)"
      [ -n "$id" ] && { echo "$id"; return 0; }
      sleep 0.1
    done
    return 1
  }
  gone() {
    for _ in $(seq 1 100); do
      xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
    return 1
  }
  shot() {
    # Painting of what just opened (previews come from a worker) settles first.
    sleep "${2:-2}"
    "$import_bin" -window root "$out/$1.png"
    echo "screenshot: $out/$1.png"
  }
  # Opens a main-window menu (0 文件, 1 查看, 2 工具, 3 帮助) and runs its item that is `downs`
  # keyboard steps down (separators are passed over).
  menu() {
    local main x y
    main="$(window "$main_title")" || fail "no main window"
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # The first title of the menu bar, at the window's top left.
    xdotool mousemove --sync $((X + 18)) $((Y + 10)) click 1
    sleep 0.5
    for _ in $(seq 1 "$1"); do xdotool key Right; done
    for _ in $(seq 1 "$2"); do xdotool key Down; done
    xdotool key Return
  }
  # Every thumbnail selected: the tools then open on all pictures.
  select_all() {
    local main
    main="$(window "$main_title")" || fail "no main window"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 60)) click 1
    xdotool key ctrl+a
  }

  mkdir -p "$HOME/.icewm"
  printf 'ShowTaskBar=0\nTaskBarAutoHide=1\n' >"$HOME/.icewm/preferences"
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
  main="$(window "$main_title")" || fail "no main window"
  # The window fills the screen, as a user keeps a photo browser.
  xdotool windowactivate --sync "$main" key super+Up 2>/dev/null || true
  wmctrl_max() { xdotool windowsize "$main" 100% 100% windowmove "$main" 0 0; }
  wmctrl_max
  shot main-window 3

  # The slide show (its key, S) over the pictures of the folder.
  xdotool windowactivate --sync "$main" key s
  shot slide-show 4
  xdotool key Escape
  sleep 1

  # Print export: 文件 › 数码冲印导出; its defaults dialog first when there is one.
  select_all
  menu 0 2
  if window '缺省值设置' >/dev/null; then xdotool key Return; fi
  window '^数码冲印导出$' >/dev/null || fail "the print export window did not open"
  shot print-export 4
  xdotool key Escape; gone '^数码冲印导出$' || xdotool key alt+F4

  # ID photos: 文件 › 证件照冲印导出.
  menu 0 4
  if window '缺省值设置' >/dev/null; then xdotool key Return; fi
  window '^证件照冲印导出$' >/dev/null || fail "the ID-photo window did not open"
  shot id-photo 4
  xdotool key Escape; gone '^证件照冲印导出$' || xdotool key alt+F4

  # Rename: 工具 › 重命名 with several pictures selected.
  select_all
  menu 2 4
  window '^重命名文件$' >/dev/null || fail "the rename window did not open"
  shot rename 3
  xdotool key Escape; gone '^重命名文件$' || xdotool key alt+F4

  # The workshop: 工具 › 图像加油站, then its levels dialog from the picture's menu.
  menu 2 5
  sleep 3
  xdotool mousemove 640 400 click 3
  sleep 0.5
  xdotool key Down Down Down Right Return
  window '色阶调整' >/dev/null || fail "the levels dialog did not open"
  shot workshop 3
  xdotool key Escape
  exit 0
fi

build="${1:-$root/build-shot}"
corpus="${KX_CORPUS_DIR:-$root/../shared/corpus}"
out="$root/docs/screenshots"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target kaleidopix kx_shot_settings -j2
exe="$build/src/app/kaleidopix"
settings="$build/bench/browse/kx_shot_settings"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/data" "$work/Pictures" "$out"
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

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" KALEIDOPIX_TRACE_HANDOVER=1
"$settings"
xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" --in-session "$exe" "$shown" "$out" "$work/program.log"
