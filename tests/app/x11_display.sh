# Sourced by the tests that drive the real program on a virtual X display: starts Xvfb and
# waits for the program's windows. The sourcing script sets `work` (its scratch folder) and
# `test_name`, kills $xvfb_pid in its cleanup, and sets $app_pid once it starts the program.

# Starts Xvfb on a free display (it writes the number to the descriptor) and exports
# DISPLAY for Qt's X11 platform; exits 77 (skipped) only where the X server cannot start.
start_xvfb() {
  Xvfb -screen 0 1280x1024x24 -nolisten tcp -displayfd 3 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  i=0
  while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  if [ ! -s "$work/display" ]; then
    echo "$test_name: Xvfb cannot start here, skipped:" >&2
    cat "$work/xvfb.log" >&2
    exit 77
  fi
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
}

# Waits up to 15 s for a visible window whose name matches; prints its id. Fails at once
# when the program has ended.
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
