#!/usr/bin/env bash
# Takes the finder window's picture (docs/finder.png, help/finder.png) on a virtual display:
# the installed program started from an empty folder, Menu > Find crystals... by Ctrl+F,
# channel 438.5 MHz, tolerance 2000 ppm, the installed example crystal list.
# Usage: packaging/finder_screenshot.sh PREFIX [SCALE] [OUT.png]
#   PREFIX   where `cmake --install BUILD --prefix PREFIX` put the program
#   SCALE    QT_SCALE_FACTOR (default 1); OUT defaults to docs/finder.png
# XTAL_SHOT_LIST names another copy of the example list (the window shows its path).
# Needs: xvfb, xdotool, imagemagick (import); a window manager (openbox) is used when present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath "$1")
scale=${2:-1}
out=$(realpath -m "${3:-$root/docs/finder.png}")
list=${XTAL_SHOT_LIST:-$prefix/share/doc/xtalplan/examples/example-crystals.txt}
[[ -x $prefix/bin/xtalplan && -f $list ]] || { echo "finder_screenshot.sh: no installed xtalplan in $prefix" >&2; exit 1; }

. "$root/packaging/virtual_display.sh"
start_virtual_display 2000x1400
export QT_SCALE_FACTOR=$scale
mkdir "$work/empty"
(cd "$work/empty" && exec "$prefix/bin/xtalplan") >"$work/app.log" 2>&1 &
pids+=($!)
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Useful crystals for TX and RX$' | head -1)
[[ -n $main ]] || { cat "$work/app.log" >&2; exit 1; }
xdotool windowfocus --sync "$main"
sleep 1
xdotool key ctrl+f
sleep 1
finder=$(xdotool search --onlyvisible --name '^Find crystals' | head -1)
xdotool type --delay 20 438.5
xdotool key Tab Tab ctrl+a
xdotool type --delay 20 2000
xdotool key alt+l  # "a crystal list file...": its file dialog
sleep 1.5
xdotool type --delay 5 "$list"
sleep 0.5
xdotool key Return
sleep 1
if xdotool search --onlyvisible --name '^Crystal list' >/dev/null 2>&1; then
  xdotool key Return  # the first Return took the name's completion
  sleep 1
fi
xdotool key alt+c Return  # back to the channel field, and Find
sleep 1.5
import -window "$finder" "$out"
echo "wrote $out"
