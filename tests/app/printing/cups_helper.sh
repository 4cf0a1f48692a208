#!/usr/bin/env bash
# Runs print_cups_test against a private CUPS scheduler with cups-pdf queues writing into a
# temporary folder: one with the driver's own PPD, and four with copies of it whose default
# resolution is 300, 600, 1200 and again 600 dpi (the first 600 and the 1200 dpi ones with a
# printable area smaller than the sheet). The system's own CUPS set-up is left alone.
#   cups_helper.sh <print_cups_test binary>
# Exits 77 (skipped) where it cannot run: not root, or CUPS / cups-pdf not installed. The
# scheduler it starts is stopped on every way out.
set -uo pipefail

test_bin=${1:?usage: cups_helper.sh <print_cups_test binary>}
skip() { echo "SKIP: $*"; exit 77; }

[[ $(id -u) -eq 0 ]] || skip "cupsd and the cups-pdf backend need root"
for f in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat /usr/lib/cups/backend/cups-pdf; do
  [[ -x $f ]] || skip "$f is not installed (packages cups, cups-client, printer-driver-cups-pdf)"
done
getent passwd lp >/dev/null || skip "no lp user for the scheduler's filters"

work=$(mktemp -d /tmp/xtalplan-cups.XXXXXX) || exit 1
chmod 755 "$work"
# cups-pdf reads its settings from /etc/cups only, per queue by the name in its device URI;
# a name of this run's own keeps any system queue's settings untouched.
queue="XtalplanPDF$$"
pdf_conf="/etc/cups/cups-pdf-$queue.conf"
cupsd_pid=""

stop_cupsd() {
  if [[ -n $cupsd_pid ]]; then
    kill "$cupsd_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
    cupsd_pid=""
  fi
}

finish() {
  local rc=$?
  stop_cupsd
  rm -f "$pdf_conf"
  if [[ $rc -ne 0 && $rc -ne 77 && -f $work/log/error_log ]]; then
    echo "--- scheduler log (errors) ---"
    grep -E '^E ' "$work/log/error_log" | tail -n 30
  fi
  rm -rf "$work"
  exit "$rc"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

mkdir -p "$work/conf" "$work/spool" "$work/cache" "$work/state" "$work/log" "$work/out" \
  "$work/pdf-spool"
# The filters run as lp and write their temporary files here.
install -d -m 1770 -o root -g lp "$work/tmp"

cat >"$work/conf/cups-files.conf" <<EOF
ServerRoot $work/conf
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
SystemGroup root
User lp
Group lp
EOF

cat >"$work/conf/cupsd.conf" <<EOF
Listen $work/cups.sock
LogLevel info
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

cat >"$pdf_conf" <<EOF
Out $work/out
Spool $work/pdf-spool
Log $work/log
EOF

export CUPS_SERVER="$work/cups.sock"
unset PRINTER LPDEST

/usr/sbin/cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" \
  >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!

ready=""
for _ in $(seq 100); do
  kill -0 "$cupsd_pid" 2>/dev/null || break
  if lpstat -r 2>/dev/null | grep -q "is running"; then ready=1; break; fi
  sleep 0.2
done
if [[ -z $ready ]]; then
  echo "FAIL: cupsd did not start"
  exit 1
fi

ppd=$(lpinfo -m 2>/dev/null | awk '/cups-pdf\/CUPS-PDF_opt\.ppd/ {print $1; exit}')
[[ -n $ppd ]] || ppd=$(lpinfo -m 2>/dev/null | awk 'tolower($0) ~ /cups-pdf/ {print $1; exit}')
if [[ -z $ppd ]]; then
  echo "FAIL: the scheduler lists no cups-pdf driver"
  exit 1
fi

# Each phase in a process of its own, starting from an empty output folder.
#   run_phase PHASE QUEUE [DPI MARGINS]: QUEUE is the queue the phase prints on, DPI and
#   MARGINS ("left top right bottom" in points, for A4) what it is expected to report.
run_phase() {
  echo "=== $1 on ${2:-no queue} ${3:+at $3 dpi}"
  local rc=0
  XTAL_CUPS_OUT="$work/out" XTAL_CUPS_QUEUE="${2:-}" XTAL_CUPS_DPI="${3:-}" \
    XTAL_CUPS_MARGINS="${4:-}" XTAL_CUPSD_PID="$cupsd_pid" "$test_bin" "$1" || rc=1
  if [[ -n ${XTAL_KEEP_PRINT_FILES:-} ]] && compgen -G "$work/out/*.pdf" >/dev/null; then
    local keep
    keep=$(mktemp -d /tmp/xtalplan-cups-out.XXXXXX) && cp "$work"/out/*.pdf "$keep"/ &&
      echo "printed files kept in $keep"
  fi
  ((rc == 0)) || exit 1
  rm -f "$work"/out/*
}

# A copy of the driver's PPD whose default resolution is $2 dpi (one of the driver's own
# choices, 150 to 2400 dpi) and, when $3 is given, with A4's printable area "llx lly urx ury"
# (points from the sheet's lower left corner).
add_queue() { # name dpi [imageable-area]
  local ppd_copy=$work/$1.ppd
  awk -v dpi="$2" -v area="${3:-}" '
    /^\*ImageableArea A4\/A4:/ && area != "" { print "*ImageableArea A4/A4: \"" area "\""; next }
    /^\*DefaultResolution:/ { print "*DefaultResolution: " dpi "dpi"; next }
    { print }' "$ppd_file" >"$ppd_copy"
  grep -q "^\*Resolution $2dpi/" "$ppd_copy" || { echo "FAIL: the driver offers no $2 dpi"; exit 1; }
  lpadmin -p "$1" -E -v "cups-pdf:/$queue" -P "$ppd_copy" 2>/dev/null ||
    { echo "FAIL: lpadmin -p $1"; exit 1; }
}

# A printer, but no default.
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -m "$ppd" || { echo "FAIL: lpadmin -p"; exit 1; }
run_phase noDefaultAmongQueues "$queue"

# The driver's own PPD: 300 dpi, and the whole sheet printable.
lpadmin -d "$queue" || { echo "FAIL: lpadmin -d"; exit 1; }
run_phase printsAtQueueResolution "$queue" 300 "0 0 0 0"

ppd_file=$(find /usr/share/ppd /usr/share/cups/model -name 'CUPS-PDF_opt.ppd*' 2>/dev/null | head -1)
[[ -n $ppd_file && $ppd_file != *.gz ]] || { echo "FAIL: the cups-pdf PPD file is missing"; exit 1; }
add_queue "${queue}_300" 300
add_queue "${queue}_600" 600 "18 36 577 806"
add_queue "${queue}_1200" 1200 "12 24 583 830"
add_queue "${queue}_600sheet" 600
for q in "${queue}_300 300 0 0 0 0" "${queue}_600 600 18 36 18 36" "${queue}_1200 1200 12 12 12 24"; do
  read -r name dpi margins <<<"$q"
  lpadmin -d "$name" || { echo "FAIL: lpadmin -d $name"; exit 1; }
  run_phase printsAtQueueResolution "$name" "$dpi" "$margins"
done

# The set-up dialog on a queue whose defaults are A4 and 600 dpi. First whether every private
# name the dialog seam relies on is still there (a missing one is named); then Letter, landscape
# and 300 dpi chosen in it stay chosen when it is confirmed again, and the job lands so.
lpadmin -d "${queue}_600" || { echo "FAIL: lpadmin -d ${queue}_600"; exit 1; }
run_phase seamFindsWhatItReliesOn "${queue}_600" 600 "18 36 18 36"
run_phase setupDialogRemembers "${queue}_600" 600 "18 36 18 36"

# A queue that takes no jobs; the phase accepts them again itself.
lpadmin -d "${queue}_600" && cupsreject "${queue}_600" || { echo "FAIL: cupsreject"; exit 1; }
run_phase refusedJobIsReported "${queue}_600" 600 "18 36 18 36"

# A two-page table whatever page range the set-up was given, on 600 and 300 dpi.
run_phase wholeTableLandsWhateverRangeWasChosen "${queue}_600" 600 "18 36 18 36"
lpadmin -d "${queue}_300" || { echo "FAIL: lpadmin -d ${queue}_300"; exit 1; }
run_phase wholeTableLandsWhateverRangeWasChosen "${queue}_300" 300 "0 0 0 0"

# Save results as PDF against the printout of the same 120 rows: at 600 dpi on the whole A4
# sheet and on a smaller printable area, and on Letter, landscape, 300 dpi chosen in the set-up.
lpadmin -d "${queue}_600sheet" || { echo "FAIL: lpadmin -d ${queue}_600sheet"; exit 1; }
run_phase savedPdfIsThePrintout "${queue}_600sheet" 600 "0 0 0 0"
lpadmin -d "${queue}_600" || { echo "FAIL: lpadmin -d ${queue}_600"; exit 1; }
run_phase savedPdfIsThePrintout "${queue}_600" 600 "18 36 18 36"
XTAL_CUPS_CHOOSE=letter-landscape-300 run_phase savedPdfIsThePrintout "${queue}_600" 600 "18 36 18 36"

for q in "$queue" "${queue}_300" "${queue}_600" "${queue}_1200" "${queue}_600sheet"; do
  lpadmin -x "$q" || { echo "FAIL: lpadmin -x $q"; exit 1; }
done
run_phase failsWithoutAnyQueue

# A queue chosen, then the scheduler stops (the phase stops it itself, while a dialog is open).
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -m "$ppd" && lpadmin -d "$queue" ||
  { echo "FAIL: lpadmin -p $queue again"; exit 1; }
run_phase setupRefusedWithSchedulerGone "$queue"

stop_cupsd
run_phase failsWithSchedulerStopped

exit 0
