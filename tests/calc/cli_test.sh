#!/usr/bin/env bash
# Runs the built xtalplan-cli and compares what it prints, byte for byte.
set -u
cli=$1
fail=0
T=$'\t'
pre=()  # a command the next checks run the program under, such as timeout
# XTAL_CLI_WINDOWS=1: the program is the Windows build, run under Wine. What Windows has not
# (a locale chosen by LC_ALL, FIFOs and /dev/stdin, control characters in file names, an
# argument of bytes that are no UTF-8 or of 100000 characters, SIGPIPE) is left out then.
on_windows() { [[ ${XTAL_CLI_WINDOWS:-} == 1 ]]; }
check() { # name, expected stdout, expected stderr, expected status, args...
  local name=$1 want_out=$2 want_err=$3 want_rc=$4; shift 4
  local out err rc
  # One run gives all three, so a case may read standard input.
  out=$("${pre[@]}" "$cli" "$@" 2>/tmp/xtalplan-cli-err.$$; echo "x$?"); rc=${out##*x}; out=${out%x*}
  err=$(cat /tmp/xtalplan-cli-err.$$)
  if [[ $out != "$want_out" || $err != "$want_err" || $rc != "$want_rc" ]]; then
    echo "FAIL $name"; echo " out: $(printf %q "$out")"; echo " err: $(printf %q "$err")"; echo " rc: $rc"
    fail=1
  else
    echo "ok   $name"
  fi
}
check initial "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "" 0 36.83333
check huge "1e14${T}1.6E15${T}1.60000000000001E15${T}1.59999999999999E15${T}1.60000000000002E15${T}1.59999999999998E15"$'\n' "" 0 --multiplier 16 --show-all 1e14
check comma "36,83333${T}442${T} N/A ${T}431,3${T} N/A ${T} N/A "$'\n' "" 0 --decimal-separator , 36,83333
check bad-comma "" "xtalplan-cli: '36,83333' is not a valid floating point value." 1 --decimal-separator . 36,83333
check overflow "" "xtalplan-cli: Floating point overflow." 1 1e309
check empty-upper "" "xtalplan-cli: --upper: '' is not a valid floating point value." 1 --upper '' 36.83333
check two-rows "440.0625${T}440.062${T} N/A ${T} N/A ${T} N/A ${T} N/A "$'\n'"430.0005${T}430${T}440.7${T} N/A ${T} N/A ${T} N/A "$'\n' "" 0 --multiplier 1 440.0625 12.5 430.0005
check rows-before-error "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "xtalplan-cli: 'x' is not a valid floating point value." 1 36.83333 x 37.2
check header "XTAL Freq${T}TX Freq${T}RX 10.7 low${T}RX 10.7 High${T}RX 21.4 Low${T}RX 21.4 High"$'\n' "" 0 --header 12.5
check negative "-36.83333${T}-442${T}-431.3${T}-452.7${T}-420.6${T}-463.4"$'\n' "" 0 --show-all -36.83333
check dashdash "-1${T}-12${T}-1.3${T}-22.7${T}9.4${T}-33.4"$'\n' "" 0 --show-all -- -1
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
printf '36.83333\r\n\r\n37.2\r\n' > "$tmp/l.txt"
# The list ends at its first empty line, as in the window, and nothing after it is read; what
# follows is told in bytes where the file's size tells it, and stays unread on a stream.
ENDS="warning: the list ends at this empty line;"
check file-empty-line "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "xtalplan-cli: $tmp/l.txt:2: $ENDS 6 bytes after it were not read" 0 --file "$tmp/l.txt"
printf '36.83333\n\n37.2\n\nx\n\n' > "$tmp/gaps.txt"
check file-empty-line-bytes "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "xtalplan-cli: $tmp/gaps.txt:2: $ENDS 9 bytes after it were not read" 0 --file "$tmp/gaps.txt"
printf '36.83333\n\n\n' > "$tmp/one.txt"
check file-empty-line-one-byte "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "xtalplan-cli: $tmp/one.txt:2: $ENDS 1 byte after it was not read" 0 --file "$tmp/one.txt"
printf '36.83333\n\n\n\03237.2\n' > "$tmp/tail.txt"
check file-empty-line-ctrl-z-after "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "xtalplan-cli: $tmp/tail.txt:2: $ENDS 7 bytes after it were not read" 0 --file "$tmp/tail.txt"
printf '36.83333\n\n' > "$tmp/last.txt"
check file-empty-line-nothing-after "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "" 0 --file "$tmp/last.txt"
check file-empty-line-stdin "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "xtalplan-cli: -:2: $ENDS 6 bytes after it were not read" 0 --file - < "$tmp/l.txt"
check file-empty-line-pipe "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "xtalplan-cli: -:2: $ENDS anything after it was not read" 0 --file - < <(cat "$tmp/l.txt")
printf '36.83333\n12.5\n37.2\nx\n38\n' > "$tmp/bad.txt"
check file-bad-line "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n'"37.2${T}446.4${T} N/A ${T}435.7${T} N/A ${T} N/A "$'\n' "xtalplan-cli: $tmp/bad.txt:4: 'x' is not a valid floating point value." 1 --file "$tmp/bad.txt"
check file-missing "" "xtalplan-cli: $tmp/missing.txt: The specified file was not found." 1 --file "$tmp/missing.txt"
# Names outside ASCII (and outside any one ANSI code page), and on Windows the same files by
# their drive and backslashes; the name is told back as it was given.
mkdir "$tmp/Quarze ä€Ω"
printf '36.83333\n37.2\n' > "$tmp/Quarze ä€Ω/Liste ñ.txt"
ROWS2="36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n'"37.2${T}446.4${T} N/A ${T}435.7${T} N/A ${T} N/A "$'\n'
names=("$tmp/Quarze ä€Ω/Liste ñ.txt")
on_windows && names+=("Z:${tmp//\//\\}\\Quarze ä€Ω\\Liste ñ.txt")
for name in "${names[@]}"; do
  check "file-unicode-name $name" "$ROWS2" "" 0 --file "$name"
  check "file-unicode-name-missing $name" "" "xtalplan-cli: ${name%.txt}x.txt: The specified file was not found." 1 --file "${name%.txt}x.txt"
done
# A folder that is not there, named with backslashes: the name is wrong, not the file missing.
if on_windows; then
  nope="Z:${tmp//\//\\}\\nope\\l.txt"
  check file-no-folder-backslash "" "xtalplan-cli: $nope: Invalid file name - $nope." 1 --file "$nope"
fi
# A list that cannot be opened prints nothing, not even the titles that would stand above it.
check file-missing-csv "" "xtalplan-cli: $tmp/missing.txt: The specified file was not found." 1 --format csv --file "$tmp/missing.txt"
check file-missing-header "" "xtalplan-cli: $tmp/missing.txt: The specified file was not found." 1 --header --file "$tmp/missing.txt"
check file-folder-csv "" "xtalplan-cli: $tmp: I/O error 21." 1 --format csv --file "$tmp"
check file-no-folder "" "xtalplan-cli: $tmp/nope/l.txt: Invalid file name - $tmp/nope/l.txt." 1 --file "$tmp/nope/l.txt"
rc=$("$cli" --bogus 1 >/dev/null 2>&1; echo $?); [[ $rc == 2 ]] && echo "ok   usage" || { echo "FAIL usage rc=$rc"; fail=1; }
rc=$("$cli" >/dev/null 2>&1; echo $?); [[ $rc == 2 ]] && echo "ok   no-args" || { echo "FAIL no-args rc=$rc"; fail=1; }

# ---- Options: the conventional forms, and usage errors as one line plus the hint ----------
ROW="36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n'
TRY="Try 'xtalplan-cli --help'."
check long-equals "$ROW" "" 0 --multiplier=12 --lower=430 --upper=450 36.83333
check short-forms "$ROW" "" 0 -m 12 -l 430 -u 450 36.83333
check short-glued "$ROW" "" 0 -m12 36.83333
check short-show-all "12.5${T}150${T}160.7${T}139.3${T}171.4${T}128.6"$'\n' "" 0 -a 12.5
check version "xtalplan-cli 1.1.0"$'\n' "" 0 --version
check version-short "xtalplan-cli 1.1.0"$'\n' "" 0 -V
check unknown-long "" "xtalplan-cli: unknown option '--bogus'"$'\n'"$TRY" 2 --bogus 1
check unknown-short "" "xtalplan-cli: unknown option '-x'"$'\n'"$TRY" 2 -x 1
check no-value-taken "" "xtalplan-cli: option '--show-all' takes no value"$'\n'"$TRY" 2 --show-all=1 1
check missing-value "" "xtalplan-cli: --multiplier needs a value"$'\n'"$TRY" 2 36.8 --multiplier
check missing-value-short "" "xtalplan-cli: --file needs a value"$'\n'"$TRY" 2 -f
check no-crystal "" "xtalplan-cli: no crystal frequency given"$'\n'"$TRY" 2 --header
check bad-format "" "xtalplan-cli: --format takes tsv, csv or json"$'\n'"$TRY" 2 --format xml 1
check bad-separator "" "xtalplan-cli: --decimal-separator takes one character, not 'ab'"$'\n'"$TRY" 2 --decimal-separator ab 1
check find-and-crystals "" "xtalplan-cli: give crystals or --find, not both"$'\n'"$TRY" 2 --find 442 36.8
check negative-bare "-36.8${T}-441.6${T}-430.9${T}-452.3${T}-420.2${T}-463"$'\n' "" 0 -a -36.8
check negative-after-option "-1${T}-12${T}-1.3${T}-22.7${T}9.4${T}-33.4"$'\n' "" 0 -a -m 12 -1
check dash-text-after-dashdash "" "xtalplan-cli: '--5' is not a valid floating point value." 1 -- --5
[[ $("$cli" --help 2>/dev/null | head -1) == "Usage: xtalplan-cli [options] CRYSTAL..." ]] && \
  [[ $("$cli" -h 2>/dev/null | head -1) == "Usage: xtalplan-cli [options] CRYSTAL..." ]] && \
  echo "ok   help" || { echo "FAIL help"; fail=1; }

# ---- Errors with their context -------------------------------------------------------------
MSG="is not a valid floating point value."
check ctx-crystal "" "xtalplan-cli: 'q' $MSG" 1 q
check ctx-crystal-before-option "" "xtalplan-cli: 'q' $MSG" 1 --lower x q
check ctx-lower "" "xtalplan-cli: --lower: 'x' $MSG" 1 --lower x 36.8
check ctx-multiplier "" "xtalplan-cli: --multiplier: 'z' $MSG" 1 -m z 36.8
check ctx-overflow-product "" "xtalplan-cli: Floating point overflow." 1 -m 1e300 1e300
check ctx-file-lower "" "xtalplan-cli: --lower: 'x' $MSG" 1 --lower x --file "$tmp/bad.txt"
check ctx-find-target "" "xtalplan-cli: --find: 'abc' $MSG" 1 --find abc
check ctx-find-tolerance "" "xtalplan-cli: --tolerance: 'p' $MSG" 1 --find 442 -t p --file "$tmp/bad.txt"
check ctx-find-line "" "xtalplan-cli: $tmp/bad.txt:4: 'x' is not a crystal frequency." 1 --find 442 --file "$tmp/bad.txt"
check ctx-directory "" "xtalplan-cli: $tmp: I/O error 21." 1 --file "$tmp"
printf '1\ny\n' > "$tmp/y.txt"
check ctx-stdin-line "" "xtalplan-cli: -:2: 'y' $MSG" 1 --file - < "$tmp/y.txt"

# ---- Hostile input -------------------------------------------------------------------------
# A list on a stream ends at its empty line however the input goes on: an endless producer, or
# one that waits for ever. The row comes out, the run ends at once with the warning.
mkfifo "$tmp/go"
ROW37="37.2${T}446.4${T} N/A ${T}435.7${T} N/A ${T} N/A "$'\n'
pre=(timeout 10)
check stream-endless-after-end "$ROW" "xtalplan-cli: -:2: $ENDS anything after it was not read" 0 --file - < <(printf '36.83333\n\n'; yes 36.8)
check stream-waits-after-end "$ROW" "xtalplan-cli: -:2: $ENDS anything after it was not read" 0 --file - < <(printf '36.83333\n\n'; read -r _ < "$tmp/go")
echo > "$tmp/go"  # lets the waiting producer end
check stream-endless-line-after-end "$ROW" "xtalplan-cli: -:2: $ENDS anything after it was not read" 0 --file - < <(printf '36.83333\n\n'; tr '\0' 7 < /dev/zero)
pre=()
# A slow producer: the row of the line it gave is out while it still waits.
( printf '36.83333\n'; read -r _ < "$tmp/go"; printf '37.2\n' ) | "$cli" --file - > "$tmp/slow.out" 2>&1 &
pid=$!
for _ in $(seq 100); do [[ -s $tmp/slow.out ]] && break; sleep 0.1; done
early=$(cat "$tmp/slow.out"; echo x)
echo > "$tmp/go"
wait $pid; rc=$?
late=$(cat "$tmp/slow.out"; echo x)
[[ $early == "${ROW}x" && $late == "$ROW${ROW37}x" && $rc == 0 ]] && echo "ok   stream slow producer" ||
  { echo "FAIL stream slow producer: early=$(printf %q "$early") late=$(printf %q "$late") rc=$rc"; fail=1; }

# Decimal separators that would corrupt a row: read as part of a number (28e7 for 28.7), or
# splitting it (a tab, a line end, a blank). Each: the value as shown, and why.
SEPS=(
  "0|0|a digit" "5|5|a digit" "9|9|a digit" "+|+|a sign" "-|-|a sign"
  "e|e|an exponent letter" "E|E|an exponent letter" " | |a blank"
  $'\u00a0|\u00a0|a blank' $'\u2028|\u2028|a blank' $'\u3000|\u3000|a blank'
  $'\t|\\t|a control character' $'\n|\\n|a control character' $'\r|\\r|a control character'
  $'\x1b|\\x1b|a control character' $'\x7f|\\x7f|a control character'
  $'\u0085|\\u0085|a control character'
)
for case in "${SEPS[@]}"; do
  IFS='|' read -r -d '' value shown why <<< "$case"; why=${why%$'\n'}
  check "separator-refused $(printf %q "$value")" "" "xtalplan-cli: --decimal-separator '$shown': $why cannot be the decimal separator"$'\n'"$TRY" 2 --decimal-separator "$value" 36.8
done
for case in "ab|ab" "|" $'\xc0\xae|\\xc0\\xae' $'\xff|\\xff' $'.\x1b|.\\x1b'; do
  value=${case%%|*} shown=${case#*|}
  on_windows && [[ $shown == *'\x'[89a-f]* ]] && continue
  check "separator-not-one $(printf %q "$value")" "" "xtalplan-cli: --decimal-separator takes one character, not '$shown'"$'\n'"$TRY" 2 --decimal-separator "$value" 36.8
done
# What stays allowed: a separator that no number or delimiter uses (CSV quotes a comma field).
check separator-semicolon "36;8${T}441;6${T} N/A ${T}430;9${T} N/A ${T} N/A "$'\n' "" 0 --decimal-separator ';' '36;8'
check separator-arabic "36٫8${T}441٫6${T} N/A ${T}430٫9${T} N/A ${T} N/A "$'\n' "" 0 --decimal-separator '٫' '36٫8'
# A locale whose separator would do the same, made with localedef from the C locale's source
# (LOCPATH points the C library at it): refused by its name, unless the option overrides it.
if ! on_windows; then
mkdir "$tmp/loc"
for case in "0065|e|an exponent letter" "0009|\\t|a control character"; do
  IFS='|' read -r code shown why <<< "$case"
  src=/usr/share/i18n/locales/C
  sed "s/^decimal_point .*/decimal_point \"<U$code>\"/" "$src" > "$tmp/loc/src.$code"
  if ! localedef -c -i "$tmp/loc/src.$code" -f UTF-8 "$tmp/loc/xx_U$code.UTF-8" >/dev/null 2>&1 ||
     [[ $(LOCPATH=$tmp/loc LC_ALL=xx_U$code.UTF-8 locale -k decimal_point 2>/dev/null) == 'decimal_point="."' ]]; then
    echo "FAIL locale U+$code: localedef cannot make it (the locales package gives $src)"; fail=1; continue
  fi
  # In the sanitizer build: the C library keeps what LOCPATH made it allocate (tests/lsan.supp).
  pre=(env "LOCPATH=$tmp/loc" "LC_ALL=xx_U$code.UTF-8"
       "LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/../lsan.supp:print_suppressions=0")
  check "locale-refused U+$code" "" "xtalplan-cli: the locale 'xx_U$code.UTF-8' has '$shown' as its decimal separator: $why cannot be the decimal separator; give one with --decimal-separator"$'\n'"$TRY" 2 36.8
  check "locale-overridden U+$code" "36.8${T}441.6${T} N/A ${T}430.9${T} N/A ${T} N/A "$'\n' "" 0 --decimal-separator . 36.8
  pre=()
done
fi

# A bad line's message: control characters as escapes (the ESC of "clear the screen", BEL,
# NUL, a tab, DEL, a C1 control from an undefined Windows-1252 byte), never as the bytes.
printf '36.83333\n\033[2J\a\000\tz\177\233\201\n37.2\n' > "$tmp/ctl.txt"
check bad-line-controls "$ROW" "xtalplan-cli: $tmp/ctl.txt:2: '"'\x1b[2J\a\0\tz\x7f›\u0081'"' $MSG" 1 --file "$tmp/ctl.txt"
on_windows || check bad-arg-invalid-utf8 "" "xtalplan-cli: '"'\xff\xfe1\xe2\x82'"' $MSG" 1 $'\xff\xfe1\xe2\x82'
check bad-option-escape "" "xtalplan-cli: unknown option '--"'\x1b'"]0;x'"$'\n'"$TRY" 2 $'--\x1b]0;x' 1
# A line of a megabyte: its start and end around the length, the status unchanged.
{ printf '36.83333\n'; head -c 1048576 /dev/zero | tr '\0' 7; printf '\n37.2\n'; } > "$tmp/mb.txt"
sevens() { printf "%${1}s" "" | tr ' ' 7; }
check bad-line-megabyte "$ROW" "xtalplan-cli: $tmp/mb.txt:2: '$(sevens 99)…[1048614 characters]…$(sevens 63)' $MSG" 1 --file "$tmp/mb.txt"
check bad-line-megabyte-stdin "$ROW" "xtalplan-cli: -:2: '$(sevens 99)…[1048614 characters]…$(sevens 63)' $MSG" 1 --file - < "$tmp/mb.txt"
if ! on_windows; then
long=$(printf "%100000s" "" | tr ' ' a)
check long-argument "" "xtalplan-cli: --decimal-separator takes one character, not '$(printf "%54s" "" | tr ' ' a)…[100047 characters]…$(printf "%99s" "" | tr ' ' a)'"$'\n'"$TRY" 2 --decimal-separator "$long" 1
# A path quoting control characters, in an error and in the warning.
mkdir "$tmp/d"$'\e'"[1m"
printf '36.83333\n\n37.2\n' > "$tmp/d"$'\e'"[1m/l"$'\n'".txt"
check path-escaped-warning "$ROW" "xtalplan-cli: $tmp/d"'\x1b'"[1m/l"'\n'".txt:2: $ENDS 5 bytes after it were not read" 0 --file "$tmp/d"$'\e'"[1m/l"$'\n'".txt"
check path-escaped-error "" "xtalplan-cli: $tmp/d"'\x1b'"[1m/none: The specified file was not found." 1 --file "$tmp/d"$'\e'"[1m/none"
fi

# ---- Write errors ----------------------------------------------------------------------------
printf '36.83333\n37.2\n' > "$tmp/ok.txt"
for args in "36.83333" "--help" "--version" "--find 442" "--format csv --file $tmp/ok.txt"; do
  # shellcheck disable=SC2086
  err=$("$cli" $args 2>&1 >/dev/full); rc=$?
  if [[ $rc == 1 && $err == "xtalplan-cli: write error: No space left on device" ]]; then
    echo "ok   full-disk $args"
  else echo "FAIL full-disk $args: rc=$rc err=$err"; fail=1; fi
done
if ! on_windows; then
# A closed pipe with SIGPIPE ignored (as some shells and services leave it): EPIPE is an error.
python3 - "$cli" "$tmp" <<'PY' || fail=1
import signal, subprocess, sys
cli, tmp = sys.argv[1], sys.argv[2]
with open(tmp + "/big.txt", "w") as f:
    f.write("36.83333\n" * 200000)
p = subprocess.Popen([cli, "--file", tmp + "/big.txt"], stdout=subprocess.PIPE,
                     stderr=subprocess.PIPE, preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
p.stdout.read(10); p.stdout.close()
err = p.stderr.read().decode(); rc = p.wait()
ok = rc == 1 and err == "xtalplan-cli: write error: Broken pipe\n"
print(("ok   " if ok else "FAIL ") + "closed pipe" + ("" if ok else " rc=%d err=%r" % (rc, err)))
sys.exit(0 if ok else 1)
PY
fi

# ---- Lists from pipes: the same rows as from the file ---------------------------------------
list=$(dirname "$0")/../../help/example-crystals.txt
want=$("$cli" -a --file "$list" 2>/dev/null; echo "rc=$?")
hows=(stdin-dash devstdin procsubst fifo); on_windows && hows=(stdin-dash)
for how in "${hows[@]}"; do
  case $how in
    stdin-dash) got=$(cat "$list" | "$cli" -a --file -; echo "rc=$?") ;;
    devstdin) got=$(cat "$list" | "$cli" -a --file /dev/stdin; echo "rc=$?") ;;
    procsubst) got=$("$cli" -a --file <(cat "$list"); echo "rc=$?") ;;
    fifo) mkfifo "$tmp/fifo"; (cat "$list" > "$tmp/fifo" &); got=$("$cli" -a --file "$tmp/fifo"; echo "rc=$?") ;;
  esac
  [[ $got == "$want" && $want == *$'\n'rc=0 ]] && echo "ok   pipe $how" || { echo "FAIL pipe $how: $got"; fail=1; }
done 2>/dev/null  # the example list's notes below its empty line are warned about
# A stream that never brings a line end ends at the line length bound, not with memory gone.
err=$(head -c 3000000 /dev/zero | tr '\0' 7 | "$cli" --file - 2>&1 >/dev/null); rc=$?
[[ $rc == 1 && $err == "xtalplan-cli: -: I/O error 27." ]] && echo "ok   stream line bound" || { echo "FAIL stream line bound: $rc $err"; fail=1; }

# ---- CSV and JSON read back by real parsers against the TSV rows ------------------------------
printf '36.83333\n  37.2  \n12.5\n430.0005\n35.9\n' > "$tmp/mix.txt"
for sep in . ,; do
  f=$tmp/mix.txt; [[ $sep == , ]] && { tr . , < "$tmp/mix.txt" > "$tmp/mixc.txt"; f=$tmp/mixc.txt; }
  for extra in "" "-a" "-m 1 -l 400 -u 440"; do
    # shellcheck disable=SC2086
    python3 - "$cli" "$f" "$sep" $extra <<'PY' || fail=1
import csv, io, json, subprocess, sys
cli, path, sep, extra = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
run = lambda fmt: subprocess.run([cli, "--decimal-separator", sep, "--format", fmt, "--file", path] + extra,
                                 capture_output=True, check=True).stdout.decode()
tsv = [l.split("\t") for l in run("tsv").split("\n")[:-1]]
keys = ["crystal", "tx", "rx_10_7_low", "rx_10_7_high", "rx_21_4_low", "rx_21_4_high"]
na = " N/A "
rows = list(csv.reader(io.StringIO(run("csv"), newline="")))
want_csv = [["XTAL Freq", "TX Freq", "RX 10.7 low", "RX 10.7 High", "RX 21.4 Low", "RX 21.4 High"]] + \
           [["" if c == na else c for c in r] for r in tsv]
lines = run("json").splitlines()
# The crystal is the user's text, a string; the values are numbers whose digits are the TSV
# text's with a full stop, whatever the separator.
objs = [json.loads(l) for l in lines]
raw = [json.loads(l, parse_float=lambda t: ("num", t), parse_int=lambda t: ("num", t)) for l in lines]
want_json = [{k: (None if c == na else c if k == "crystal" else ("num", c.replace(sep, ".")))
              for k, c in zip(keys, r)} for r in tsv]
types_ok = all(isinstance(o["crystal"], str) and
               all(o[k] is None or isinstance(o[k], (int, float)) for k in keys[1:]) for o in objs)
ok = len(tsv) > 0 and rows == want_csv and raw == want_json and types_ok
print(("ok   " if ok else "FAIL ") + "csv/json sep=%s %s" % (sep, " ".join(extra)))
if not ok: print(tsv, rows, objs)
sys.exit(0 if ok else 1)
PY
  done
done

# ---- The finder -------------------------------------------------------------------------------
check find-442-m12 "12${T}TX Freq${T}36.833333
12${T}RX 10.7 low${T}35.941667
12${T}RX 10.7 High${T}37.725000
12${T}RX 21.4 Low${T}35.050000
12${T}RX 21.4 High${T}38.616667"$'\n' "" 0 --find 442 -m 12
# Roles whose crystal would not be positive are left out, and said so: 15 MHz lies below the
# 21.4 MHz IF's "low".
check find-low-target "1${T}TX Freq${T}15.000000
1${T}RX 10.7 low${T}4.300000
1${T}RX 10.7 High${T}25.700000
1${T}RX 21.4 High${T}36.400000"$'\n' "xtalplan-cli: warning: 15 MHz: RX 21.4 Low would need a crystal at or below 0; its rows are left out" 0 --find=15 --multiplier=1
check find-comma "8${T}TX Freq${T}55,250000
8${T}RX 10.7 low${T}53,912500
8${T}RX 10.7 High${T}56,587500
8${T}RX 21.4 Low${T}52,575000
8${T}RX 21.4 High${T}57,925000"$'\n' "" 0 --decimal-separator , --find 442 -m 8
printf '37.5\n36.83333\n36.8334\n12\n' > "$tmp/box.txt"
check find-list "XTAL Freq${T}Multiplier${T}Role${T}Freq${T}Offset kHz${T}Pull ppm${T}Label
36.83333${T}12${T}TX Freq${T}442${T}-0.040${T}+0.09${T}
36.8334${T}12${T}TX Freq${T}442.001${T}+0.800${T}-1.81${T}"$'\n' "" 0 --header --find 442 --file "$tmp/box.txt"
check find-list-none "" "" 0 --find 442 -t 0.01 --file "$tmp/box.txt"
check find-list-csv "XTAL Freq,Multiplier,Role,Freq,Offset kHz,Pull ppm,Label"$'\r\n'"36.83333,12,TX Freq,442,-0.040,+0.09,"$'\r\n' "" 0 --format csv --find 442 -t 1 --file "$tmp/box.txt"
# JSON for programs: computed values are numbers (full stop, no "+"), the listed crystal a string.
check find-list-json '{"crystal":"36.83333","multiplier":12,"role":"TX Freq","frequency":442,"offset_khz":-0.040,"pull_ppm":0.09,"label":""}'$'\n' "" 0 --format json --find 442 -t 1 --file "$tmp/box.txt"
check find-list-json-comma '{"crystal":"36,83333","multiplier":12,"role":"TX Freq","frequency":442,"offset_khz":-0.040,"pull_ppm":0.09,"label":""}'$'\n' "" 0 --decimal-separator , --format json --find 442 -t 1 --file - <<< "36,83333"

# A x9 chain: 16.1667 MHz puts a 2 m radio on 145.500 MHz, 2.06 ppm off.
printf '36.83333\n16.1667\n12.5\n' > "$tmp/box9.txt"
check find-x9 "16.1667${T}9${T}TX Freq${T}145.5${T}+0.300${T}-2.06${T}"$'\n' "" 0 --find 145.5 --file "$tmp/box9.txt"
# A 70 cm repeater pair: the transmitter on the input 7.6 MHz below, the receiver on the output.
check find-repeater "Multiplier${T}Role${T}XTAL Freq${T}Channel
24${T}TX Freq${T}17.960417${T}431.05
24${T}RX 10.7 low${T}17.831250${T}438.65
24${T}RX 10.7 High${T}18.722917${T}438.65
24${T}RX 21.4 Low${T}17.385417${T}438.65
24${T}RX 21.4 High${T}19.168750${T}438.65
36${T}TX Freq${T}11.973611${T}431.05
36${T}RX 10.7 low${T}11.887500${T}438.65
36${T}RX 10.7 High${T}12.481944${T}438.65
36${T}RX 21.4 Low${T}11.590278${T}438.65
36${T}RX 21.4 High${T}12.779167${T}438.65"$'\n' "" 0 --header --find 438.650 --shift -7.6 -m 24,36
printf '12.4\n11.9736\n18.7229\n' > "$tmp/pair.txt"
check find-repeater-list "18.7229${T}24${T}RX 10.7 High${T}438.65${T}-0.400${T}+0.89${T}438.65${T}
11.9736${T}36${T}TX Freq${T}431.05${T}-0.400${T}+0.93${T}431.05${T}"$'\n' "" 0 --find 438.650 --shift -7.6 -m 24,36 --file "$tmp/pair.txt"
# Other IFs, named after the grid's pattern; lists split at semicolons under a comma separator.
check find-if "9${T}TX Freq${T}16.166667
9${T}RX 45 low${T}11.166667
9${T}RX 45 High${T}21.166667
9${T}RX 10.7 low${T}14.977778
9${T}RX 10.7 High${T}17.355556"$'\n' "" 0 --find 145.5 -m 9 --if 45,10.7
check find-if-comma "9${T}TX Freq${T}16,166667
9${T}RX 10.245 low${T}15,028333
9${T}RX 10.245 High${T}17,305000
18${T}TX Freq${T}8,083333
18${T}RX 10.245 low${T}7,514167
18${T}RX 10.245 High${T}8,652500"$'\n' "" 0 --decimal-separator , --find 145,5 -m '9;18' --if 10,245
# The finder reads a box to its end: the crystal after the empty line is found.
check find-list-reads-on "37.2${T}12${T}TX Freq${T}446.4${T}0.000${T}0.00${T}"$'\n' "" 0 --find 446.4 -m 12 -t 1 --file "$tmp/l.txt"

# ---- Options that make no sense, or would do nothing here: usage errors -----------------------
check use-m-list-plan "" "xtalplan-cli: --multiplier takes one multiplier; a list needs --find"$'\n'"$TRY" 2 -m 12,18 36.8
check use-m-zero "" "xtalplan-cli: --multiplier takes positive numbers"$'\n'"$TRY" 2 --find 442 -m 0
check use-m-negative "" "xtalplan-cli: --multiplier takes positive numbers"$'\n'"$TRY" 2 --find 442 -m 12,-9
check use-if-zero "" "xtalplan-cli: --if takes positive numbers"$'\n'"$TRY" 2 --find 442 --if 10.7,0
check use-tol-negative "" "xtalplan-cli: --tolerance takes a positive number of ppm"$'\n'"$TRY" 2 --find 442 -t -5 --file "$tmp/box.txt"
check use-tol-zero "" "xtalplan-cli: --tolerance takes a positive number of ppm"$'\n'"$TRY" 2 --find 442 -t 0 --file "$tmp/box.txt"
check use-tol-no-file "" "xtalplan-cli: --tolerance applies only to --find with --file"$'\n'"$TRY" 2 --find 442 -t 5
check use-tol-plan "" "xtalplan-cli: --tolerance applies only to --find with --file"$'\n'"$TRY" 2 -t 5 36.8
check use-lower-find "" "xtalplan-cli: --lower does not apply to --find"$'\n'"$TRY" 2 --find 442 -l 400
check use-upper-find "" "xtalplan-cli: --upper does not apply to --find"$'\n'"$TRY" 2 --find 442 -u 500
check use-all-find "" "xtalplan-cli: --show-all does not apply to --find"$'\n'"$TRY" 2 --find 442 -a
check use-if-plan "" "xtalplan-cli: --if applies only to --find and --channels"$'\n'"$TRY" 2 --if 45 36.8
check use-shift-plan "" "xtalplan-cli: --shift applies only to --find"$'\n'"$TRY" 2 --shift -7.6 --file "$tmp/box.txt"
check use-header-json "" "xtalplan-cli: --header does not apply to --format json"$'\n'"$TRY" 2 --header --format json 36.8
check use-header-json-find "" "xtalplan-cli: --header does not apply to --format json"$'\n'"$TRY" 2 --find 442 --format json --header
# A comma is a decimal separator's business where it is one: 12,5 is one multiplier then.
check comma-multiplier "36,8${T} N/A ${T} N/A ${T}449,3${T} N/A ${T}438,6"$'\n' "" 0 --decimal-separator , -m 12,5 36,8
check ctx-list-item "" "xtalplan-cli: --multiplier '9,,12' has an empty item; items are separated by ','"$'\n'"$TRY" 2 --find 442 -m 9,,12
check ctx-if "" "xtalplan-cli: --if: 'x' $MSG" 1 --find 442 --if x
check ctx-shift "" "xtalplan-cli: --shift: '-7,6' $MSG" 1 --find 442 --shift -7,6

# The finder's JSON read back by Python against its TSV texts, needs and matches, with a
# full stop and with a comma as the separator.
printf '36.83333\n36.8334\n18.7229\n11.9736\n' > "$tmp/jbox.txt"
tr . , < "$tmp/jbox.txt" > "$tmp/jboxc.txt"
python3 - "$cli" "$tmp" <<'PY' || fail=1
import json, subprocess, sys
cli, tmp = sys.argv[1], sys.argv[2]
ok = True
for sep, box, args in [(".", "jbox.txt", ["--find", "438.65", "--shift", "-7.6", "-m", "24,36,12"]),
                       (",", "jboxc.txt", ["--find", "438,65", "--shift", "-7,6", "-m", "24;36;12"]),
                       (".", "jbox.txt", ["--find", "442"]),
                       (",", "jboxc.txt", ["--find", "442", "--if", "10,7;45"])]:
    for listed in (False, True):
        extra = ["--file", tmp + "/" + box, "-t", "900"] if listed else []
        run = lambda fmt: subprocess.run([cli, "--decimal-separator", sep, "--format", fmt] + args + extra,
                                         capture_output=True, check=True).stdout.decode()
        tsv = [l.split("\t") for l in run("tsv").split("\n")[:-1]]
        objs = [json.loads(l) for l in run("json").splitlines()]
        texts = {"crystal", "role", "label"} if listed else {"role"}
        good = len(tsv) > 0 and len(objs) == len(tsv)
        for row, obj in zip(tsv, objs):
            for (k, v), cell in zip(obj.items(), row):
                if k in texts:
                    good &= v == cell
                else:  # a number, equal to the TSV text read with its separator
                    good &= isinstance(v, (int, float)) and v == float(cell.replace(sep, "."))
            good &= len(obj) == len(row)
        print(("ok   " if good else "FAIL ") + "finder json sep=%s %s list=%s" % (sep, " ".join(args), listed))
        ok &= good
sys.exit(0 if ok else 1)
PY

# The README's synopsis block is what --help prints.
readme=$(dirname "$0")/../../README.md
block=$(sed -n '/^<!-- xtalplan-cli synopsis/,/^<!-- end of the xtalplan-cli synopsis/p' "$readme" | sed '1d;$d' | sed 's/^    //')
[[ -n $block && $block == "$("$cli" --help)" ]] && echo "ok   readme synopsis" || { echo "FAIL readme synopsis"; diff <(echo "$block") <("$cli" --help); fail=1; }
rm -f /tmp/xtalplan-cli-err.$$
exit $fail
