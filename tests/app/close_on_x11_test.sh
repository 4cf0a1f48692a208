#!/bin/sh
# The real program on a virtual X display, closed the way a window manager closes it (the
# WM_DELETE_WINDOW message of its close button): it must end with exit code 0. In the
# sanitizer build that exit code carries LeakSanitizer's verdict, so a leak of ours fails
# here; the system D-Bus library's known leak is suppressed by the repository's file. Qt's
# X11 platform reaches D-Bus at start (the offscreen one does not), and the session bus is
# left unset as under CI, the case in which libdbus leaks.
# Skips (exit 77) only when the X server cannot start here; every wait has a time limit.
#   close_on_x11_test.sh XTALPLAN LSAN_SUPPRESSIONS
set -u
test_name=close_on_x11_test
. "$(dirname "$0")/x11_display.sh"
app=$1
supp=$2
work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "close_on_x11_test: $*" >&2; [ -s "$work/app.log" ] && cat "$work/app.log" >&2; exit 1; }

[ -r "$supp" ] || fail "no suppressions file $supp"
command -v Xvfb >/dev/null || fail "Xvfb is missing (build.sh installs xvfb)"
command -v xdotool >/dev/null || fail "xdotool is missing (build.sh installs it)"
command -v python3 >/dev/null || fail "python3 is missing (build.sh installs it)"

start_xvfb
unset DBUS_SESSION_BUS_ADDRESS
# The caller's sanitizer options stay; leaks are looked for, the system's one suppressed.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$supp:print_suppressions=0"

mkdir "$work/empty"
(cd "$work/empty" && exec "$app") >"$work/app.log" 2>&1 &
app_pid=$!

i=0
main=
while [ $i -lt 300 ] && [ -z "$main" ]; do
  main=$(xdotool search --onlyvisible --name '^Useful crystals for TX and RX$' 2>/dev/null | head -1)
  [ -n "$main" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared"
  sleep 0.1
  i=$((i + 1))
done
[ -n "$main" ] || fail "the main window did not appear"
sleep 1  # the first activation's set-up

# What a window manager sends when the user clicks the close button.
python3 - "$main" <<'PY' || fail "cannot send WM_DELETE_WINDOW"
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit(1)
window = int(sys.argv[1])
ev = Event()
ev.xclient.type = 33  # ClientMessage
ev.xclient.window = window
ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
ev.xclient.format = 32
ev.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
ev.xclient.data[1] = 0  # CurrentTime
ok = x.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev))
x.XFlush(dpy)
x.XCloseDisplay(dpy)
sys.exit(0 if ok else 1)
PY

# The program ends by itself; the sanitizer's leak check runs at its exit and can take a while.
i=0
while kill -0 "$app_pid" 2>/dev/null && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after its window was closed"
wait "$app_pid"
code=$?
app_pid=
[ "$code" -eq 0 ] || fail "exit code $code after the close"
grep -q 'Sanitizer' "$work/app.log" && fail "a sanitizer reported"
echo "close_on_x11_test: closed on display $DISPLAY, exit code 0"
exit 0
