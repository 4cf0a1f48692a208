#!/usr/bin/env bash
# Takes the finder window's picture with a channel list (help/finder-channels.png) on a
# virtual display, as packaging/finder_screenshot.sh takes its first one: the help page's
# order sheet, the installed example radio's CHIRP export, multiplier 36 only, the IF 21.4,
# against the installed example box at 50 ppm.
# Usage: packaging/finder_channels_screenshot.sh PREFIX [SCALE] [OUT.png]
#   PREFIX   where `cmake --install BUILD --prefix PREFIX` put the program
#   SCALE    QT_SCALE_FACTOR (default 1); OUT defaults to help/finder-channels.png
# XTAL_SHOT_EXAMPLES names another folder holding the examples (the window shows its path).
# Needs: xvfb, xdotool, imagemagick (import); a window manager (openbox) is used when present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath "$1")
scale=${2:-1}
out=$(realpath -m "${3:-$root/help/finder-channels.png}")
examples=${XTAL_SHOT_EXAMPLES:-$prefix/share/doc/xtalplan/examples}
[[ -x $prefix/bin/xtalplan && -f $examples/example-radio.csv ]] ||
  { echo "finder_channels_screenshot.sh: no installed xtalplan in $prefix" >&2; exit 1; }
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
# From the channel field: the shift, the tolerance, the radio and its two formulas, then every
# multiplier but 36 off.
xdotool key Tab Tab Tab Tab Tab
for _ in $(seq 13); do xdotool key Tab space; done
xdotool key Tab Tab ctrl+a  # past 36 to the IFs
xdotool type --delay 20 21.4
pick() { # mnemonic, file, dialog title
  xdotool key "$1"
  sleep 1.5
  xdotool type --delay 5 "$2"
  sleep 0.5
  xdotool key Return
  sleep 1
  if xdotool search --onlyvisible --name "^$3" >/dev/null 2>&1; then
    xdotool key Return  # the first Return took the name's completion
    sleep 1
  fi
  # The name's completion list may stay open and take the next key: a click on the
  # window's own background closes it.
  xdotool mousemove --window "$finder" 4 4 click 1
  sleep 0.5
}
pick alt+a "$examples/example-radio.csv" "Channel list"
pick alt+l "$examples/example-box.txt" "Crystal list"
xdotool key alt+t Return  # to the tolerance field, and Find
sleep 1.5
import -window "$finder" "$out"
echo "wrote $out"
