#!/usr/bin/env bash
# Runs the built xtalplan-cli and compares what it prints, byte for byte.
set -u
cli=$1
fail=0
T=$'\t'
check() { # name, expected stdout, expected stderr, expected status, args...
  local name=$1 want_out=$2 want_err=$3 want_rc=$4; shift 4
  local out err rc
  out=$("$cli" "$@" 2>/tmp/xtalplan-cli-err.$$; echo x); out=${out%x}
  rc=$("$cli" "$@" >/dev/null 2>&1; echo $?)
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
check bad-comma "" "'36,83333' is not a valid floating point value." 1 --decimal-separator . 36,83333
check overflow "" "Floating point overflow." 1 1e309
check empty-upper "" "'' is not a valid floating point value." 1 --upper '' 36.83333
check two-rows "440.0625${T}440.062${T} N/A ${T} N/A ${T} N/A ${T} N/A "$'\n'"430.0005${T}430${T}440.7${T} N/A ${T} N/A ${T} N/A "$'\n' "" 0 --multiplier 1 440.0625 12.5 430.0005
check rows-before-error "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "'x' is not a valid floating point value." 1 36.83333 x 37.2
check header "XTAL Freq${T}TX Freq${T}RX 10.7 low${T}RX 10.7 High${T}RX 21.4 Low${T}RX 21.4 High"$'\n' "" 0 --header 12.5
check negative "-36.83333${T}-442${T}-431.3${T}-452.7${T}-420.6${T}-463.4"$'\n' "" 0 --show-all -36.83333
check dashdash "-1${T}-12${T}-1.3${T}-22.7${T}9.4${T}-33.4"$'\n' "" 0 --show-all -- -1
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
printf '36.83333\r\n\r\n37.2\r\n' > "$tmp/l.txt"
check file-empty-line "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n' "" 0 --file "$tmp/l.txt"
printf '36.83333\n12.5\n37.2\nx\n38\n' > "$tmp/bad.txt"
check file-bad-line "36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n'"37.2${T}446.4${T} N/A ${T}435.7${T} N/A ${T} N/A "$'\n' "'x' is not a valid floating point value." 1 --file "$tmp/bad.txt"
check file-missing "" "The specified file was not found." 1 --file "$tmp/missing.txt"
check file-no-folder "" "Invalid file name - $tmp/nope/l.txt." 1 --file "$tmp/nope/l.txt"
rc=$("$cli" --bogus 1 >/dev/null 2>&1; echo $?); [[ $rc == 2 ]] && echo "ok   usage" || { echo "FAIL usage rc=$rc"; fail=1; }
rc=$("$cli" >/dev/null 2>&1; echo $?); [[ $rc == 2 ]] && echo "ok   no-args" || { echo "FAIL no-args rc=$rc"; fail=1; }
rm -f /tmp/xtalplan-cli-err.$$
exit $fail
