#!/bin/sh
# The file dialogs of the real program on a virtual X display: a path typed into "Calculate
# from file"'s dialog and Enter run the list. Opened again, the dialog shows the last name
# selected, so a path typed replaces it. Under a window manager the name completion's list goes
# with the dialog, so the next Enter reaches the main window (whose focus is back on the
# button: the dialog opens again); the finder's list dialog likewise hands the next Enter back
# to the finder, which then finds. Skips (exit 77) only when the X server cannot start here;
# every wait has a time limit. Re-opened once more, Enter alone runs the last list again.
#   file_dialogs_xvfb_test.sh XTALPLAN
set -u
test_name=file_dialogs_xvfb_test
. "$(dirname "$0")/x11_display.sh"
app=$1
work=$(mktemp -d)
xvfb_pid= wm_pid= app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
# The program's visible windows by their names (the completion's list, a popup, and an error
# box both go by the program's name).
windows() {
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    printf "'%s' " "$(xdotool getwindowname "$w" 2>/dev/null)"
  done
}
fail() {
  echo "file_dialogs_xvfb_test: $*" >&2
  echo "visible windows: $(windows)" >&2
  [ -s "$work/app.log" ] && cat "$work/app.log" >&2
  exit 1
}

for tool in Xvfb xdotool xprop openbox; do
  command -v $tool >/dev/null || fail "$tool is missing (build.sh installs it)"
done

start_xvfb
mkdir -p "$work/start" "$work/lists"
# The list in the start folder, where the dialog opens: the dialog finds the named file there
# and marks it in its list, which it does after the field was set up.
printf '36.83333\n37.5\n' >"$work/start/shoebox.txt"
printf '36.1\n' >"$work/lists/other.txt"
(cd "$work/start" && exec "$app") >"$work/app.log" 2>&1 &
app_pid=$!

# Waits up to 5 s until the program shows exactly the windows named (in any order).
wait_only() {
  want=$(printf '%s\n' "$@" | sort | tr '\n' '|')
  i=0
  while [ $i -lt 50 ]; do
    have=$(for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
      xdotool getwindowname "$w" 2>/dev/null; echo; done | sed '/^$/d' | sort | tr '\n' '|')
    [ "$have" = "$want" ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}
main_only() { wait_only 'Useful crystals for TX and RX'; }
# "Calculate from file" (the focus is on it), a path typed into its dialog, Enter; the run
# must end with the main window alone on screen. $2: what went wrong otherwise.
run_list() {
  xdotool key Return
  wait_window '^Open$' >/dev/null || fail "Enter on Calculate from file opened no dialog"
  sleep 1  # as long as a person takes to look: the folder is read by then
  [ -n "$1" ] && xdotool type --delay 30 "$1"
  sleep 0.5  # the completion has its list up by now
  xdotool key Return
  main_only || fail "$2"
  sleep 0.5
  main_only || fail "a box came up after the run of $1"
}

main=$(wait_window '^Useful crystals for TX and RX$') || fail "the main window did not appear"
xdotool windowfocus --sync "$main"
sleep 1  # the first activation's set-up; the focus is in the grid
# Tab to "Calculate from file": Edit1, ComboBox1, Edit3, Edit4, ComboBox2, Button1, Button4.
for _ in 1 2 3 4 5 6 7; do xdotool key Tab; done

# First with no window manager, where the dialog's field takes the focus without the window
# being activated: Qt's dialog then leaves the last name unselected, and the typed path would
# be appended to it ("shoebox.txt/tmp/...": "The specified file was not found.").
run_list "$work/start/shoebox.txt" "the first run of the list did not end cleanly"
run_list "$work/lists/other.txt" "the typed name did not replace the last one"

# Then under a window manager, as on a desktop: it is what keeps the completion's list of a
# closed dialog on screen over the main window, taking the next key.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do
  [ $i -lt 100 ] || fail "openbox did not start"
  sleep 0.1
  i=$((i + 1))
done
sleep 1  # it announces itself before it has taken the windows over
xdotool windowactivate --sync "$main" 2>/dev/null
run_list "$work/start/shoebox.txt" "after the dialog closed something else stays on screen"
# The next Enter reaches the main window, whose focus is back on the button.
run_list "$work/lists/other.txt" "the Enter after the dialog did not reach the main window"
# Re-opened, the dialog is in the folder of that list with its name: Enter alone runs it
# again (in the start folder it would be "The specified file was not found.").
run_list "" "Enter in the re-opened dialog did not run the last list again"

# The finder's list dialog: its list goes too, and the next Enter finds.
xdotool key ctrl+f
finder=$(wait_window '^Find crystals$') || fail "Ctrl+F did not open the finder window"
xdotool windowactivate --sync "$finder" 2>/dev/null
xdotool type --delay 30 442
xdotool key alt+l
wait_window '^Crystal list$' >/dev/null || fail "Alt+L opened no list dialog"
sleep 0.3
xdotool type --delay 30 "$work/lists/other.txt"
sleep 0.5
xdotool key Return
wait_only 'Useful crystals for TX and RX' 'Find crystals' ||
  fail "after the list dialog closed something else stays on screen"
xdotool key Return
wait_window '^Find crystals: 442 MHz$' >/dev/null ||
  fail "the Enter after the list dialog did not reach the finder"
echo "file_dialogs_xvfb_test: both dialogs closed with their lists on display $DISPLAY"
exit 0
