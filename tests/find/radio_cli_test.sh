#!/usr/bin/env bash
# xtalplan-cli with a radio: --radio from a radios file, --tx/--rx typed in, --list-radios and
# --order-sheet. What it prints, what it says on standard error and its exit status, byte for
# byte. The radios file of the user's settings is never read: XDG_CONFIG_HOME points at a
# folder of the test's own.
#   radio_cli_test.sh XTALPLAN_CLI DATA_DIR
set -u
cli=$1
data=$2
fail=0
T=$'\t'
TRY="Try 'xtalplan-cli --help'."
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home LC_ALL=C
mkdir -p "$XDG_CONFIG_HOME/xtalplan" "$HOME"
say() { echo "$1 $2"; [[ $1 == FAIL ]] && fail=1; return 0; }
check() { # name, expected stdout, expected stderr, expected status, args...
  local name=$1 want_out=$2 want_err=$3 want_rc=$4; shift 4
  local out err rc
  out=$("$cli" "$@" 2>"$tmp/err"; echo "x$?"); rc=${out##*x}; out=${out%x*}
  err=$(cat "$tmp/err")
  if [[ $out != "$want_out" || $err != "$want_err" || $rc != "$want_rc" ]]; then
    say FAIL "$name"; echo " out: $(printf %q "$out")"; echo " err: $(printf %q "$err")"; echo " rc: $rc"
  else
    say ok "$name"
  fi
}
# The output of a run against a file of expected bytes (the file keeps CRLFs and final line
# ends that $(...) would drop).
check_file() { # name, expected file, args...
  local name=$1 want=$2; shift 2
  "$cli" "$@" >"$tmp/got" 2>"$tmp/err"; local rc=$?
  if [[ $rc == 0 ]] && cmp -s "$want" "$tmp/got" && [[ ! -s $tmp/err ]]; then
    say ok "$name"
  else
    say FAIL "$name"; echo " rc: $rc, stderr: $(cat "$tmp/err")"; diff "$want" "$tmp/got" | head -20
  fi
}

radios=$data/radios.toml
cp "$radios" "$XDG_CONFIG_HOME/xtalplan/radios.toml"
printf '145.5 S20\n145.6 -0.6 RPT\n' > "$tmp/channels.txt"

# ---- Usage errors: status 2, nothing on standard output, nothing read ------------------------
usage_cases=(
  # name | message | arguments (tab-separated)
  "radio-and-multiplier|give --radio or --multiplier, not both|--radio${T}Portable${T}--find${T}145.5${T}-m${T}12"
  "radio-and-if|give --radio or --if, not both|--radio${T}Portable${T}--find${T}145.5${T}--if${T}10.7"
  "radio-and-tx|give --radio or --tx, not both: the radio gives its formulas|--radio${T}Portable${T}--tx${T}12x${T}12.125"
  "radio-and-rx|give --radio or --rx, not both: the radio gives its formulas|--radio${T}Portable${T}--rx${T}12x${T}12.125"
  "tx-and-multiplier|give --tx or --multiplier, not both|--tx${T}12x${T}--find${T}145.5${T}--multiplier${T}12"
  "rx-and-if|give --rx or --if, not both|--rx${T}12x + 10.7${T}--channels${T}$tmp/channels.txt${T}--if${T}10.7"
  "decode-lower|--lower does not apply to --radio|--radio${T}Portable${T}-l${T}400${T}12.125"
  "decode-show-all|--show-all does not apply to --tx|--tx${T}12x${T}-a${T}12.125"
  "decode-no-crystal|no crystal frequency given|--tx${T}12x"
  "decode-crystals-and-file|give crystals or --file, not both|--tx${T}12x${T}12.125${T}--file${T}$tmp/channels.txt"
  "sheet-without-radio|--order-sheet needs a radio: --radio, or --tx and --rx|--order-sheet${T}--channels${T}$tmp/channels.txt${T}--file${T}$tmp/box.txt"
  "sheet-without-channels|--order-sheet needs --channels: the channel list|--order-sheet${T}--tx${T}12x${T}--file${T}$tmp/box.txt"
  "sheet-with-find|--order-sheet needs --channels: the channel list|--order-sheet${T}--tx${T}12x${T}--find${T}145.5${T}--file${T}$tmp/box.txt"
  "sheet-without-box|--order-sheet needs --file: the crystal box|--order-sheet${T}--tx${T}12x${T}--channels${T}$tmp/channels.txt"
  "sheet-best|--best does not apply to --order-sheet|--order-sheet${T}--tx${T}12x${T}--channels${T}$tmp/channels.txt${T}--file${T}$tmp/box.txt${T}--best${T}2"
  "sheet-json-header|--header does not apply to --format json|--order-sheet${T}--tx${T}12x${T}--channels${T}$tmp/channels.txt${T}--file${T}$tmp/box.txt${T}--format${T}json${T}--header"
  "list-with-radio|--list-radios does not take --radio|--list-radios${T}--radio${T}Portable"
  "list-with-file|--list-radios does not take --file|--radios${T}$radios${T}--file${T}x${T}--list-radios"
  "list-with-show-all|--list-radios does not take --show-all|--list-radios${T}-a"
  "list-with-crystal|--list-radios takes no crystals|--list-radios${T}12.125"
  "radios-alone|--radios applies only to --radio and --list-radios|--radios${T}$radios${T}--tx${T}12x${T}12.125"
  "tx-unreadable|--tx: '12x +' is not a crystal formula; write it as N·x + K, such as 9x + 10.7|--tx${T}12x +${T}12.125"
  "rx-comma-separator|--rx: '9x + 10.7' is not a crystal formula: the offset '10.7' is not a number (the decimal separator is ',')|--decimal-separator${T},${T}--rx${T}9x + 10.7${T}12,125"
  "radio-value-missing|--radio needs a value|--radio"
)
for c in "${usage_cases[@]}"; do
  IFS='|' read -r name message args <<< "$c"
  IFS=$T read -r -a argv <<< "$args"
  check "$name" "" "xtalplan-cli: $message"$'\n'"$TRY" 2 "${argv[@]}"
done

# ---- The radios file --------------------------------------------------------------------------
check radio-not-in-file "" "xtalplan-cli: $XDG_CONFIG_HOME/xtalplan/radios.toml: no radio named 'Handheld'" 1 \
  --radio Handheld 12.125
check radio-no-file "" "xtalplan-cli: $tmp/none.toml: no radio named 'Portable'" 1 \
  --radios "$tmp/none.toml" --radio Portable 12.125
exit $fail
