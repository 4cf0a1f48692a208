#!/bin/sh
# The window program started with no display: a clear message and exit code 1, no crash.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
out=$("$1" 2>&1)
code=$?
if [ "$code" -ne 1 ]; then
  echo "exit code $code, expected 1; output: $out"
  exit 1
fi
case $out in
  *"needs a desktop session"*) ;;
  *) echo "no explanation on stderr: $out"; exit 1 ;;
esac
