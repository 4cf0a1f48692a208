#!/bin/sh
# The window program without a display it can use: one plain line on stderr naming the
# display, nothing on stdout, exit code 1; never Qt's abort with its advice to reinstall.
prog=$1
runtime=$(mktemp -d) || exit 1
trap 'rm -rf "$runtime"' EXIT
# An X display number nobody serves here.
n=917
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
failed=0

# check NAME EXPECTED-TEXT ENV-ASSIGNMENTS...
check() {
  name=$1 expected=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_SOCKET \
    XDG_RUNTIME_DIR="$runtime" "$@" "$prog" >"$runtime/out" 2>"$runtime/err"
  code=$?
  lines=$(wc -l <"$runtime/err")
  if [ "$code" -ne 1 ] || [ "$lines" -ne 1 ] || [ -s "$runtime/out" ] ||
    ! grep -qF "$expected" "$runtime/err" || ! grep -q 'needs a desktop session' "$runtime/err" ||
    grep -qi 'reinstall' "$runtime/err"; then
    echo "FAIL $name: exit code $code, $lines line(s) on stderr:"
    cat "$runtime/err" "$runtime/out"
    failed=1
  else
    echo "ok   $name: $(cat "$runtime/err")"
  fi
}

check "no display set" "X11 (DISPLAY is not set)"
check "unreachable X server" "X11 display :$n" DISPLAY=":$n"
check "Wayland without a compositor" "Wayland display xtal-none" \
  QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=xtal-none
# libwayland itself complains on standard error when there is no runtime folder.
check "Wayland without a runtime folder" "Wayland display xtal-none" \
  QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=xtal-none XDG_RUNTIME_DIR=
# A Wayland-only session whose socket is missing: the display tried, and why it failed.
check "Wayland only, socket missing" \
  "Wayland display xtal-none ($runtime/xtal-none: No such file or directory)" WAYLAND_DISPLAY=xtal-none
check "Wayland only, no runtime folder" "Wayland display xtal-none (XDG_RUNTIME_DIR is not set)" \
  WAYLAND_DISPLAY=xtal-none XDG_RUNTIME_DIR=
check "neither of two platforms" "Wayland display xtal-none ($runtime/xtal-none: No such file or directory) or X11 display :$n" \
  "QT_QPA_PLATFORM=wayland;xcb" WAYLAND_DISPLAY=xtal-none DISPLAY=":$n"
check "missing platform plugin" "platform xtal-nowhere" QT_QPA_PLATFORM=xtal-nowhere
exit $failed
