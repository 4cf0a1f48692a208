#!/bin/sh
# The real program on a virtual X display: Ctrl+F opens the finder window, a channel typed
# and Enter find its crystals (the window's title then names the channel), Esc closes it.
# Skips (exit 77) only when the X server cannot start here; every wait has a time limit.
#   finder_xvfb_test.sh XTALPLAN
set -u
test_name=finder_xvfb_test
. "$(dirname "$0")/../x11_display.sh"
app=$1
work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "finder_xvfb_test: $*" >&2; [ -s "$work/app.log" ] && cat "$work/app.log" >&2; exit 1; }

command -v Xvfb >/dev/null || fail "Xvfb is missing (build.sh installs xvfb)"
command -v xdotool >/dev/null || fail "xdotool is missing (build.sh installs it)"

start_xvfb

# From an empty folder, as a user starts it.
mkdir "$work/empty"
(cd "$work/empty" && exec "$app") >"$work/app.log" 2>&1 &
app_pid=$!


main=$(wait_window '^Useful crystals for TX and RX$') || fail "the main window did not appear"
xdotool windowfocus --sync "$main" || fail "cannot focus the main window"
sleep 0.5  # the first activation's set-up
xdotool key ctrl+f
finder=$(wait_window '^Find crystals$') || fail "Ctrl+F did not open the finder window"
# The channel field has the focus when the window opens.
xdotool windowfocus --sync "$finder" 2>/dev/null
xdotool type --delay 30 442
xdotool key Return
wait_window '^Find crystals: 442 MHz$' >/dev/null || fail "Enter did not find the crystals for 442 MHz"
xdotool key Escape
i=0
while xdotool search --onlyvisible --name '^Find crystals' >/dev/null 2>&1; do
  [ $i -lt 100 ] || fail "Esc did not close the finder window"
  sleep 0.1
  i=$((i + 1))
done
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
xdotool search --onlyvisible --name '^Useful crystals for TX and RX$' >/dev/null ||
  fail "the main window went with the finder"
echo "finder_xvfb_test: Ctrl+F, Find and Esc worked on display $DISPLAY"
exit 0
