#!/usr/bin/env bash
# Takes the picture of the main window's Band menu (docs/band-menu.png) on a virtual display:
# the program started from help/, three crystals calculated, then Menu > Band opened by keys.
# Usage: packaging/band_menu_screenshot.sh BUILD_DIR [OUT.png]
#   BUILD_DIR  a build tree with bin/xtalplan; OUT defaults to docs/band-menu.png
# Needs: xvfb, xdotool, imagemagick (import, convert); a window manager (openbox) is used when
# present, so that the window has its frame and title.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
out=$(realpath -m "${2:-$root/docs/band-menu.png}")
[[ -x $build/bin/xtalplan ]] || { echo "band_menu_screenshot.sh: no bin/xtalplan in $build" >&2; exit 1; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "band_menu_screenshot.sh: $tool is missing" >&2; exit 1; }
done

. "$root/packaging/virtual_display.sh"
start_virtual_display 1280x1024
(cd "$root/help" && exec "$build/bin/xtalplan") >"$work/app.log" 2>&1 &
pids+=($!)
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Useful crystals for TX and RX$' | head -1)
[[ -n $win ]] || { cat "$work/app.log" >&2; exit 1; }
xdotool windowfocus --sync "$win"
sleep 1  # the first paint and the activation set-up

# Three rows, as in the README's picture: the client area of 1029 x 644 pixels lies below the
# menu bar; the crystal field (Edit1) and "Calculate single" (Button1) by their places.
eval "$(xdotool getwindowgeometry --shell "$win")"
menu=$((HEIGHT - 644))
for c in 37.2 36.1 36.83333; do
  xdotool mousemove --window "$win" 100 "$((menu + 99))" click 1
  xdotool key --window "$win" ctrl+a
  xdotool type --window "$win" --delay 20 "$c"
  xdotool mousemove --window "$win" 124 "$((menu + 525))" click 1
  sleep 0.3
done
xdotool mousemove 1200 1000  # no hover look on a button
xdotool key --window "$win" alt+m
sleep 0.5
xdotool key b  # Band, by its access key: its submenu opens
sleep 0.8

# The window with its frame and the open menus: everything on the screen's black.
import -window root "$work/screen.png"
convert "$work/screen.png" -trim +repage -strip "$out"
echo "wrote $out"
