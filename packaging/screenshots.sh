#!/usr/bin/env bash
# Takes the README's pictures on a virtual display (Xvfb):
#   docs/window.png     the window after three clicks on "Calculate single"
#   docs/printout.png   the top of a printed page, after "Calculate from file" with
#                       help/example-crystals.txt, printed to PDF by the program's printing code;
#                       with XTAL_SHOT_QUEUE=NAME and XTAL_SHOT_QUEUE_OUT=DIR, printed on that
#                       CUPS queue (a cups-pdf queue at 600 dpi writing into DIR) instead;
#                       XTAL_SHOT_LIST names another copy of the list (the heading shows its path)
# Usage: packaging/screenshots.sh [BUILD_DIR]    (default: build-pkg, configured if missing)
# Needs: xvfb, xdotool, imagemagick (import, convert), poppler-utils (pdftoppm).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-pkg}
[[ $build == /* ]] || build=$PWD/$build
out=$root/docs

for tool in Xvfb xdotool import convert pdftoppm; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing" >&2; exit 1; }
done
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DXTAL_TESTS=OFF -DXTAL_BENCH=OFF
fi
cmake --build "$build" --target xtalplan xtalplan-printout-shot

work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

list=${XTAL_SHOT_LIST:-$root/help/example-crystals.txt}

# The full stop as decimal separator and the same fonts on every machine.
export LC_ALL=C.UTF-8

# ---- The window -----------------------------------------------------------------------
# Xvfb picks a free display number itself and writes it to the descriptor.
Xvfb -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

# Started from help/, as ./build.sh run does.
(cd "$root/help" && exec "$build/bin/xtalplan") 2>"$work/app.log" &
app_pid=$!
win=$(timeout 20 xdotool search --sync --name '^Useful crystals for TX and RX$' | head -1)
[[ -n $win ]] || { cat "$work/app.log" >&2; exit 1; }
sleep 1  # the first paint and the activation set-up

# Without a window manager the window sits at the screen's corner; its client area of
# 1029 x 644 pixels lies below the menu bar.
eval "$(xdotool getwindowgeometry --shell "$win")"
menu=$((HEIGHT - 644))
click() { xdotool mousemove --window "$win" "$1" "$((menu + $2))" click 1; sleep 0.3; }
crystal() { # the crystal field, Edit1 (panel 39,70 + field 25,17 + half its size)
  click 100 99
  xdotool key --window "$win" ctrl+a
  xdotool type --window "$win" --delay 20 "$1"
}
calculate() { click 124 525; }  # "Calculate single", Button1 (panel 39,497 + 25,8 + half)
for c in 37.2 36.1 36.83333; do
  crystal "$c"
  calculate
done
xdotool mousemove 1200 1000  # no hover look on a button
sleep 0.5
import -window "$win" "$work/window.png"
convert "$work/window.png" -strip "$out/window.png"

# ---- The printout -----------------------------------------------------------------------
if [[ -n ${XTAL_SHOT_QUEUE:-} ]]; then
  rm -f "$XTAL_SHOT_QUEUE_OUT"/*.pdf
  QT_QPA_PLATFORM=offscreen "$build/packaging/xtalplan-printout-shot" -P "$XTAL_SHOT_QUEUE" \
    "$list"
  for _ in $(seq 100); do compgen -G "$XTAL_SHOT_QUEUE_OUT/*.pdf" >/dev/null && break; sleep 0.2; done
  sleep 1  # cups-pdf may still be writing
  cp "$XTAL_SHOT_QUEUE_OUT"/*.pdf "$work/page.pdf"
else
  QT_QPA_PLATFORM=offscreen "$build/packaging/xtalplan-printout-shot" "$work/page.pdf" "$list"
fi
pdftoppm -r 110 -f 1 -l 1 -x 0 -y 0 -W 910 -H 205 -png "$work/page.pdf" "$work/page"
convert "$work"/page*.png -strip -bordercolor '#b0b0b0' -border 1 "$out/printout.png"

ls -l "$out/window.png" "$out/printout.png"
