#!/usr/bin/env bash
# xtalplan-cli's finder with crystal boxes and channel lists: what it prints, what it says on
# standard error and its exit status, byte for byte, for good files, bad files and options
# that make no sense.
set -u
cli=$1
fail=0
T=$'\t'
TRY="Try 'xtalplan-cli --help'."
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# XTAL_CLI_WINDOWS=1: the program is the Windows build, run under Wine. It is built without
# libcsv, so a CHIRP file that passes the command line's checks is refused, with the reason,
# instead of read; a FIFO is not made there.
on_windows() { [[ ${XTAL_CLI_WINDOWS:-} == 1 ]]; }
NO_CSV="reads no CHIRP CSV; give the channels as a plain list (FREQ [SHIFT] [NAME], one a line)"
check() { # name, expected stdout, expected stderr, expected status, args...
  local name=$1 want_out=$2 want_err=$3 want_rc=$4; shift 4
  local out err rc arg
  if on_windows && [[ $want_rc != 2 ]]; then
    for arg; do
      [[ $arg == *.csv ]] || continue
      want_out="" want_err="xtalplan-cli: $arg:1: this build of xtalplan-cli $NO_CSV" want_rc=1
      break
    done
  fi
  out=$("$cli" "$@" 2>"$tmp/err"; echo "x$?"); rc=${out##*x}; out=${out%x*}
  err=$(cat "$tmp/err")
  if [[ $out != "$want_out" || $err != "$want_err" || $rc != "$want_rc" ]]; then
    echo "FAIL $name"; echo " out: $(printf %q "$out")"; echo " err: $(printf %q "$err")"; echo " rc: $rc"
    fail=1
  else
    echo "ok   $name"
  fi
}

printf '\xef\xbb\xbf# a box\r\n11.9726 MHz  Town TX\r\n\r\n12778.1 kc\tFT-243\r\n' > "$tmp/box.txt"
printf 'Location,Name,Frequency,Duplex,Offset,Tone\r\n0,"Town, RPT",438.612500,-,7.600000,Tone\r\n1,Beacon,432.910000,off,0.000000,\r\n' > "$tmp/radio.csv"
printf '438,6125 -7,6 Town\n' > "$tmp/comma.txt"

# ---- Good files ------------------------------------------------------------------------------
check csv-needs "Name,Channel,Multiplier,Role,XTAL Freq"$'\r\n'"\"Town, RPT\",431.0125,36,TX Freq,11.972569"$'\r\n'"\"Town, RPT\",438.6125,36,RX 21.4 Low,11.589236"$'\r\n'"\"Town, RPT\",438.6125,36,RX 21.4 High,12.778125"$'\r\n'"Beacon,432.91,36,RX 21.4 Low,11.430833"$'\r\n'"Beacon,432.91,36,RX 21.4 High,12.619722"$'\r\n' "" 0 \
  --channels "$tmp/radio.csv" -m 36 --if 21.4 --format csv
check matches "Town, RPT${T}438.6125${T}12778.1 kc${T}36${T}RX 21.4 High${T}438.612${T}-0.900${T}+1.96${T}FT-243
Town, RPT${T}431.0125${T}11.9726 MHz${T}36${T}TX Freq${T}431.014${T}+1.100${T}-2.55${T}Town TX"$'\n' "" 0 \
  --channels "$tmp/radio.csv" -m 36 --if 21.4 --file "$tmp/box.txt"
check json-comma '{"name":"Town","channel":431.0125,"multiplier":36,"role":"TX Freq","crystal":11.972569}
{"name":"Town","channel":438.6125,"multiplier":36,"role":"RX 21.4 Low","crystal":11.589236}
{"name":"Town","channel":438.6125,"multiplier":36,"role":"RX 21.4 High","crystal":12.778125}'$'\n' "" 0 \
  --decimal-separator , --channels "$tmp/comma.txt" -m 36 --if 21,4 --format json
check stdin-box "Town, RPT${T}431.0125${T}11.9726 MHz${T}36${T}TX Freq${T}431.014${T}+1.100${T}-2.55${T}Town TX"$'\n' "" 0 \
  --channels "$tmp/radio.csv" -m 36 --if 10.7 --file - < "$tmp/box.txt"
check repeats-once "12${T}TX Freq${T}12.125000
12${T}RX 10.7 low${T}11.233333
12${T}RX 10.7 High${T}13.016667"$'\n' "" 0 --find 145.5 -m 12,12 --if 10.7,10.7
check shift-past-zero "1${T}RX 10.7 High${T}15.700000${T}5"$'\n' \
  "xtalplan-cli: warning: 5 MHz: the transmitter would be on -5 MHz, at or below 0; its rows are left out
xtalplan-cli: warning: 5 MHz: RX 10.7 low would need a crystal at or below 0; its rows are left out" 0 \
  --find 5 --shift -10 -m 1 --if 10.7
printf '5 -10 Low\n145.5 S20\n' > "$tmp/low.txt"
check list-shift-past-zero "Low${T}5${T}1${T}RX 10.7 High${T}15.700000
S20${T}145.5${T}1${T}TX Freq${T}145.500000
S20${T}145.5${T}1${T}RX 10.7 low${T}134.800000
S20${T}145.5${T}1${T}RX 10.7 High${T}156.200000"$'\n' \
  "xtalplan-cli: $tmp/low.txt:1: warning: Low 5 MHz: the transmitter would be on -5 MHz, at or below 0; its rows are left out
xtalplan-cli: $tmp/low.txt:1: warning: Low 5 MHz: RX 10.7 low would need a crystal at or below 0; its rows are left out" 0 \
  --channels "$tmp/low.txt" -m 1 --if 10.7
check ceiling-tolerance "" "" 0 --find 145.5 -m 1 --if 10.7 -t 100000 --file "$tmp/box.txt"
# Nothing below 1 Hz is printed as 0: the shift to 0.1 Hz leaves the transmitter out, a crystal
# of a third of a hertz is left out with the multipliers it concerns, and any shift keeps the
# Channel column.
check shift-to-a-tenth-hertz-needs "12${T}RX 10.7 low${T}11.233333${T}145.5
12${T}RX 10.7 High${T}13.016667${T}145.5"$'\n' \
  "xtalplan-cli: warning: 145.5 MHz: the transmitter would be below 1 Hz; its rows are left out" 0 \
  --find 145.5 --shift -145.4999999 -m 12 --if 10.7
check crystal-below-hertz "1${T}TX Freq${T}0.000001
1${T}RX 10.7 High${T}10.700001
3${T}RX 10.7 High${T}3.566667"$'\n' \
  "xtalplan-cli: warning: 1E-6 MHz: RX 10.7 low would need a crystal at or below 0; its rows are left out
xtalplan-cli: warning: 1E-6 MHz: TX Freq would need a crystal below 1 Hz at x3; its row is left out" 0 \
  --find 0.000001 -m 1,3 --if 10.7
# Ties at half a hertz go to the even hertz, from the decimals.
check tiny-shift-keeps-channel "Multiplier${T}Role${T}XTAL Freq${T}Channel
12${T}TX Freq${T}12.125000${T}145.5
12${T}RX 10.7 low${T}11.233333${T}145.5
12${T}RX 10.7 High${T}13.016667${T}145.5"$'\n' "" 0 --find 145.5 --shift 1e-320 -m 12 --if 10.7 --header
check shift-to-a-tenth-hertz "12${T}RX 10.7 low${T}11.233333${T}145.5
12${T}RX 10.7 High${T}13.016667${T}145.5"$'\n' \
  "xtalplan-cli: warning: 145.5 MHz: the transmitter would be below 1 Hz; its rows are left out" 0 \
  --find 145.5 --shift -145.4999999 -m 12 --if 10.7
check ties-to-even-tsv "8${T}TX Freq${T}53.876562${T}431.0125
8${T}RX 10.7 low${T}53.489062${T}438.6125
8${T}RX 10.7 High${T}56.164062${T}438.6125"$'\n' "" 0 --find 438.6125 --shift -7.6 -m 8 --if 10.7
check ties-to-even-json '{"multiplier":8,"role":"TX Freq","crystal":53.876562,"channel":431.0125}
{"multiplier":8,"role":"RX 10.7 low","crystal":53.489062,"channel":438.6125}
{"multiplier":8,"role":"RX 10.7 High","crystal":56.164062,"channel":438.6125}'$'\n' "" 0 --find 438.6125 --shift -7.6 -m 8 --if 10.7 --format json

# ---- Bad files: status 1, the file, the line and the text --------------------------------------
printf '16.1667\n# 2 m\n12,x5\n' > "$tmp/bad-box.txt"
check bad-box-line "" "xtalplan-cli: $tmp/bad-box.txt:3: '12,x5' is not a crystal frequency." 1 --find 145.5 --file "$tmp/bad-box.txt"
check bad-box-overflow "" "xtalplan-cli: -:1: Floating point overflow." 1 --find 145.5 --file - <<< "1e400"
printf '438.65 -7.6 A\n438.x65\n' > "$tmp/bad-list.txt"
check bad-list-line "" "xtalplan-cli: $tmp/bad-list.txt:2: '438.x65' is not a channel." 1 --channels "$tmp/bad-list.txt"
printf 'Location,Name,Duplex,Offset\n0,A,,0\n' > "$tmp/nofreq.csv"
check no-frequency-column "" "xtalplan-cli: $tmp/nofreq.csv:1: the CHIRP header has no Frequency column." 1 --channels "$tmp/nofreq.csv"
printf '# nothing yet\n\n' > "$tmp/empty.txt"
check no-channel "" "xtalplan-cli: $tmp/empty.txt: the list holds no channel." 1 --channels "$tmp/empty.txt"
check channel-list-missing "" "xtalplan-cli: $tmp/none.txt: The specified file was not found." 1 --channels "$tmp/none.txt"
check box-missing "" "xtalplan-cli: $tmp/none.txt: The specified file was not found." 1 --channels "$tmp/radio.csv" --file "$tmp/none.txt"
check box-folder "" "xtalplan-cli: $tmp: I/O error 21." 1 --find 145.5 --file "$tmp"

# Lines read as written, or refused with the file, the line and what is expected.
printf '145.600 MHz -0.6 TOWN2\n145600 kHz -600 kHz TOWN3\n' > "$tmp/units.txt"
check list-units "TOWN2${T}145${T}12${T}TX Freq${T}12.083333
TOWN2${T}145.6${T}12${T}RX 10.7 low${T}11.241667
TOWN2${T}145.6${T}12${T}RX 10.7 High${T}13.025000
TOWN3${T}145${T}12${T}TX Freq${T}12.083333
TOWN3${T}145.6${T}12${T}RX 10.7 low${T}11.241667
TOWN3${T}145.6${T}12${T}RX 10.7 High${T}13.025000"$'\n' "" 0 --channels "$tmp/units.txt" -m 12 --if 10.7
printf '145.6 0.6 TOWN3\n' > "$tmp/unsigned.txt"
check list-unsigned-shift "" "xtalplan-cli: $tmp/unsigned.txt:1: '0.6' needs a sign: +0.6 or -0.6." 1 --channels "$tmp/unsigned.txt"
printf '145.5\n145.6 TOWN4 -0.6\n' > "$tmp/late-shift.txt"
check list-shift-after-name "" "xtalplan-cli: $tmp/late-shift.txt:2: '-0.6' is a number in the name: a line is FREQ [SHIFT] [NAME], the shift right after the channel and no number in the name." 1 --channels "$tmp/late-shift.txt"
printf 'Location,Name,Frequency,Offset\n0,A,145.6,0.6\n' > "$tmp/no-duplex.csv"
check csv-offset-without-duplex "" "xtalplan-cli: $tmp/no-duplex.csv:1: the CHIRP header has an Offset column but no Duplex column." 1 --channels "$tmp/no-duplex.csv"
printf 'Name,Frequency,Duplex,Offset,Frequency\nA,145.6,,0,433\n' > "$tmp/twice.csv"
check csv-repeated-column "" "xtalplan-cli: $tmp/twice.csv:1: the CHIRP header has the Frequency column twice." 1 --channels "$tmp/twice.csv"
printf '12125000 Hz\n7125 k\n' > "$tmp/k.txt"
check box-unknown-unit "" "xtalplan-cli: $tmp/k.txt:2: '7125 k': unknown unit 'k'; the units are MHz, kHz, Hz, GHz, Mc and kc, and a label starting with a word goes after one." 1 --find 145.5 --file "$tmp/k.txt"
check box-two-numbers "" "xtalplan-cli: -:1: '12 125 kHz': two numbers before the unit; write one." 1 --find 145.5 --file - <<< "12 125 kHz"
check box-zero "" "xtalplan-cli: -:1: '0 kc' is not a crystal frequency of 1 Hz or more." 1 --find 145.5 --file - <<< "0 kc"
check box-units "7125 kcs${T}24${T}TX Freq${T}171${T}0.000${T}0.00${T}FT-243
7125 kc/s${T}24${T}TX Freq${T}171${T}0.000${T}0.00${T}
7125 kc.${T}24${T}TX Freq${T}171${T}0.000${T}0.00${T}
7125 kc${T}24${T}TX Freq${T}171${T}0.000${T}0.00${T}FT-243
0.007125 GHz${T}24${T}TX Freq${T}171${T}0.000${T}0.00${T}"$'\n' "" 0 \
  --find 171 -m 24 --if 10.7 --file - <<< $'7125 kcs FT-243\n7125 kc/s\n7125 kc.\n7125 kc, FT-243\n0.007125 GHz'

# A named file that is no regular file is refused by name; a FIFO and standard input stay streams.
check box-device "" "xtalplan-cli: /dev/zero: not a regular file but a device." 1 --find 145.5 --file /dev/zero
on_windows || mkfifo "$tmp/fifo"
on_windows || (printf '12.125\n' > "$tmp/fifo" &)
on_windows || check box-fifo "12.125${T}12${T}TX Freq${T}145.5${T}0.000${T}0.00${T}"$'\n' "" 0 --find 145.5 -m 12 --if 10.7 --file "$tmp/fifo"

# ---- Usage errors: status 2 -------------------------------------------------------------------
check find-and-channels "" "xtalplan-cli: give --find or --channels, not both"$'\n'"$TRY" 2 --find 145.5 --channels "$tmp/radio.csv"
check channels-and-crystals "" "xtalplan-cli: give crystals or --channels, not both"$'\n'"$TRY" 2 --channels "$tmp/radio.csv" 36.8
check channels-shift "" "xtalplan-cli: --shift does not apply to --channels: the list gives each shift"$'\n'"$TRY" 2 --channels "$tmp/radio.csv" --shift -7.6
check channels-lower "" "xtalplan-cli: --lower does not apply to --channels"$'\n'"$TRY" 2 --channels "$tmp/radio.csv" -l 400
check channels-tolerance "" "xtalplan-cli: --tolerance applies only to --channels with --file"$'\n'"$TRY" 2 --channels "$tmp/radio.csv" -t 5
check both-stdin "" "xtalplan-cli: --channels and --file cannot both read standard input"$'\n'"$TRY" 2 --channels - --file -
check channel-zero "" "xtalplan-cli: --find takes a channel above 0 MHz"$'\n'"$TRY" 2 --find 0
check channel-negative "" "xtalplan-cli: --find takes a channel above 0 MHz"$'\n'"$TRY" 2 --find -145.5
check channel-below-hertz "" "xtalplan-cli: --find takes a channel of 1 Hz or more"$'\n'"$TRY" 2 --find 1e-320
check multiplier-not-whole "" "xtalplan-cli: --multiplier takes whole numbers, not '1e-320'"$'\n'"$TRY" 2 --find 145.5 -m 1e-320
check multiplier-comma "" "xtalplan-cli: --multiplier takes whole numbers, not '9,12', and with ',' as the decimal separator list items are separated by ';'"$'\n'"$TRY" 2 --decimal-separator , --find 145,5 -m 9,12
check multiplier-semicolons "9${T}TX Freq${T}16,166667
9${T}RX 10.7 low${T}14,977778
9${T}RX 10.7 High${T}17,355556
12${T}TX Freq${T}12,125000
12${T}RX 10.7 low${T}11,233333
12${T}RX 10.7 High${T}13,016667"$'\n' "" 0 --decimal-separator , --find 145,5 -m '9;12' --if 10,7
check multiplier-empty-item "" "xtalplan-cli: --multiplier '1,,2' has an empty item; items are separated by ','"$'\n'"$TRY" 2 --find 145.5 -m 1,,2
check if-empty-item "" "xtalplan-cli: --if '10,7;;21,4' has an empty item; items are separated by ';'"$'\n'"$TRY" 2 --decimal-separator , --find 145,5 --if '10,7;;21,4'
check if-without-finder "" "xtalplan-cli: --if applies only to --find and --channels"$'\n'"$TRY" 2 --if 10.7 36.8
check above-ceiling "" "xtalplan-cli: --tolerance takes at most 100000 ppm"$'\n'"$TRY" 2 --find 145.5 -t 100001 --file "$tmp/box.txt"

exit $fail
