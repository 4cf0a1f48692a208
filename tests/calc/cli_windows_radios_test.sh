#!/usr/bin/env bash
# The Windows build under Wine keeps the user's radios in %APPDATA%\xtalplan\radios.toml.
#   cli_windows_radios_test.sh CLI   with WINE (the wine64 program) and WINEPREFIX set
set -u
cli=$1
fail=0
T=$'\t'
appdata=$("$WINE" cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r\n')
folder=$("$WINE" winepath -u "$appdata" 2>/dev/null)/xtalplan
file="$appdata\\xtalplan\\radios.toml"
if [[ -z $appdata || ! -d ${folder%/xtalplan} ]]; then
  echo "FAIL no APPDATA folder in the Wine prefix ('$appdata')"; exit 1
fi
mkdir -p "$folder"
# Cases: radios.toml (none: no file)|expected stdout|expected stderr|expected status
cases=(
  "|||0"
  '[[radio]]\nname = "Home"\ntx = "9x"\n'"|Home${T}9x${T}${T}${T}${T}50${T}${T}${T}${T}"$'\n'"||0"
  # The error names the file where Windows keeps it.
  '[[radio]]\nname = "A"\ntx = "12x"\ncolour = "red"\n'"||xtalplan-cli: $file:4: radio 'A': colour: unknown key; a radio has name, tx, rx, band, pull_ppm, holder, load, overtone, calibration.|1"
)
for case in "${cases[@]}"; do
  IFS='|' read -r -d '' toml want_out want_err want_rc <<< "$case"; want_rc=${want_rc%$'\n'}
  rm -f "$folder/radios.toml"
  [[ -n $toml ]] && printf "$toml" > "$folder/radios.toml"
  out=$("$cli" --list-radios 2>"$folder/err"; echo "x$?"); rc=${out##*x}; out=${out%x*}
  err=$(cat "$folder/err")
  if [[ $out != "$want_out" || $err != "$want_err" || $rc != "$want_rc" ]]; then
    echo "FAIL radios file $(printf %q "$toml")"; echo " out: $(printf %q "$out")"; echo " err: $(printf %q "$err")"; echo " rc: $rc"
    fail=1
  else
    echo "ok   radios file $(printf %q "$toml")"
  fi
done
rm -rf "$folder"
exit $fail
