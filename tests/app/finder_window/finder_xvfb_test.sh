#!/bin/sh
# The real program on a virtual X display: Ctrl+F opens the finder window, a channel typed
# and Enter find its crystals (the window's title then names the channel), Esc closes it.
# Skips (exit 77) only when the X server cannot start here; every wait has a time limit.
#   finder_xvfb_test.sh XTALPLAN
set -u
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

# Xvfb picks a free display number itself and writes it to the descriptor.
Xvfb -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -s "$work/display" ]; then
  echo "finder_xvfb_test: Xvfb cannot start here, skipped:" >&2
  cat "$work/xvfb.log" >&2
  exit 77
fi
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8

# From an empty folder, as a user starts it.
mkdir "$work/empty"
(cd "$work/empty" && exec "$app") >"$work/app.log" 2>&1 &
app_pid=$!

# Waits up to 15 s for a visible window whose name matches; prints its id.
wait_window() {
  i=0
  while [ $i -lt 150 ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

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
