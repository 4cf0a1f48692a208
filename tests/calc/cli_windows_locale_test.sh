#!/usr/bin/env bash
# The Windows build under Wine takes its decimal separator from the user's regional settings
# (HKCU\Control Panel\International, sDecimal), as the Linux build takes it from the locale.
#   cli_windows_locale_test.sh CLI   with WINE (the wine64 program) and WINEPREFIX set
set -u
cli=$1
fail=0
T=$'\t'
TRY="Try 'xtalplan-cli --help'."
set_decimal() { "$WINE" reg add 'HKCU\Control Panel\International' /v sDecimal /d "$1" /f >/dev/null 2>&1; }
# Cases: sDecimal|argument|expected stdout|expected stderr|expected status
cases=(
  ",|36,83333|36,83333${T}442${T} N/A ${T}431,3${T} N/A ${T} N/A "$'\n'"||0"
  ",|36.83333||xtalplan-cli: '36.83333' is not a valid floating point value.|1"
  ";|36;83333|36;83333${T}442${T} N/A ${T}431;3${T} N/A ${T} N/A "$'\n'"||0"
  # Longer than one character: the full stop, as when the settings give none.
  "ab|36.83333|36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n'"||0"
  # A digit would read as part of the number: refused, named with the user's locale.
  "5|36.83333||xtalplan-cli: the locale '%LOCALE%' has '5' as its decimal separator: a digit cannot be the decimal separator; give one with --decimal-separator"$'\n'"$TRY|2"
  ".|36.83333|36.83333${T}442${T} N/A ${T}431.3${T} N/A ${T} N/A "$'\n'"||0"
)
# The locale's name is Wine's (from its own LANG); only the separator is set here.
for case in "${cases[@]}"; do
  IFS='|' read -r -d '' sep arg want_out want_err want_rc <<< "$case"; want_rc=${want_rc%$'\n'}
  set_decimal "$sep" || { echo "FAIL cannot set sDecimal to '$sep'"; fail=1; continue; }
  out=$("$cli" "$arg" 2>"${TMPDIR:-/tmp}/xtal-win-err.$$"; echo "x$?"); rc=${out##*x}; out=${out%x*}
  err=$(cat "${TMPDIR:-/tmp}/xtal-win-err.$$"); rm -f "${TMPDIR:-/tmp}/xtal-win-err.$$"
  # The name of the user's locale is whatever Wine reports; the rest of the text is fixed.
  if [[ $want_err == *%LOCALE%* ]]; then
    locale=${err#"xtalplan-cli: the locale '"}; locale=${locale%%"'"*}
    [[ -n $locale && $locale != "$err" ]] && want_err=${want_err//%LOCALE%/$locale}
  fi
  if [[ $out != "$want_out" || $err != "$want_err" || $rc != "$want_rc" ]]; then
    echo "FAIL sDecimal '$sep' $arg"; echo " out: $(printf %q "$out")"; echo " err: $(printf %q "$err")"; echo " rc: $rc"
    fail=1
  else
    echo "ok   sDecimal '$sep' $arg"
  fi
done
set_decimal .
exit $fail
