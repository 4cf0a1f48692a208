# Sourced by the screenshot scripts: a scratch folder ($work), a private Xvfb and, when
# present, openbox (so windows have their frame and title), all stopped and removed on exit.
# start_virtual_display WIDTHxHEIGHT exports DISPLAY, the full stop as decimal separator
# (LC_ALL=C.UTF-8) and Qt's xcb platform. Processes started later are added to $pids.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display() { # WIDTHxHEIGHT
  Xvfb -screen 0 "$1x24" -nolisten tcp -displayfd 3 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=:$(cat "$work/display") LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
  fi
}
