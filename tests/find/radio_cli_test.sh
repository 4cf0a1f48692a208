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
run_check() { # name, expected stdout, expected stderr, expected status, command...
  local name=$1 want_out=$2 want_err=$3 want_rc=$4; shift 4
  local out err rc
  out=$("$@" 2>"$tmp/err"; echo "x$?"); rc=${out##*x}; out=${out%x*}
  err=$(cat "$tmp/err")
  if [[ $out != "$want_out" || $err != "$want_err" || $rc != "$want_rc" ]]; then
    say FAIL "$name"; echo " out: $(printf %q "$out")"; echo " err: $(printf %q "$err")"; echo " rc: $rc"
  else
    say ok "$name"
  fi
}
check() { # name, expected stdout, expected stderr, expected status, arguments...
  local name=$1 want_out=$2 want_err=$3 want_rc=$4; shift 4
  run_check "$name" "$want_out" "$want_err" "$want_rc" "$cli" "$@"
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

# ---- Crystals decoded: the channel each chain gives -------------------------------------------
decode_cases=(
  # name | expected output ($'...' escapes) | arguments (tab-separated)
  "tsv-header|Crystal\tRole\tFormula\tChannel\n12.125\tTX\t12x\t145.5\n12.125\tRX\t12x + 10.7\t156.2\n11.233333\tTX\t12x\t134.799996\n11.233333\tRX\t12x + 10.7\t145.499996\n|--tx${T}12x${T}--rx${T}x*12+10.7${T}--header${T}12.125${T}11.233333"
  "receive-only|36.7\tRX\t36x - 21.4\t1299.8\n|--rx${T}36 x - 21.4${T}36.7"
  "csv|Crystal,Role,Formula,Channel\r\n 12.125,TX,2x + 11.6,35.85\r\n|--tx${T}2x+11.6${T}--format${T}csv${T} 12.125"
  "json|{\"crystal\":\"12,125\",\"role\":\"TX\",\"formula\":\"12x\",\"channel\":145.5}\n{\"crystal\":\"12,125\",\"role\":\"RX\",\"formula\":\"12x + 10,7\",\"channel\":156.2}\n|--decimal-separator${T},${T}--tx${T}12x${T}--rx${T}12x + 10,7${T}--format${T}json${T}12,125"
  "comma-tsv|12,125\tRX\t12x - 10,7\t134,8\n|--decimal-separator${T},${T}--rx${T}12x-10,7${T}12,125"
  "to-the-hertz|12.0000004\tTX\tx\t12\n12.0000006\tTX\tx\t12.000001\n|--tx${T}x${T}12.0000004${T}12.0000006"
)
for c in "${decode_cases[@]}"; do
  IFS='|' read -r name want args <<< "$c"
  IFS=$T read -r -a argv <<< "$args"
  printf -v want '%b' "$want"
  check "decode-$name" "$want" "" 0 "${argv[@]}"
done
# A chain whose offset is larger than what the crystal gives: no channel, the row left out.
check decode-below-hertz "5${T}TX${T}2x${T}10"$'\n' \
  "xtalplan-cli: warning: 5: RX 2x - 21.4 gives -11.4 MHz, below 1 Hz; its row is left out" 0 \
  --tx 2x --rx "2x - 21.4" 5
check decode-not-a-number "12.125${T}TX${T}12x${T}145.5"$'\n' \
  "xtalplan-cli: '12,x5' is not a valid floating point value." 1 --tx 12x 12.125 12,x5 36.8
check decode-not-a-crystal "" "xtalplan-cli: '0' is not a crystal frequency of 1 Hz or more." 1 --tx 12x 0
check decode-overflow "" "xtalplan-cli: Floating point overflow." 1 --tx 999x 1e308
printf '12.125\n\n36.8\n' > "$tmp/list.txt"
check decode-list "12.125${T}TX${T}12x${T}145.5"$'\n' \
  "xtalplan-cli: $tmp/list.txt:2: warning: the list ends at this empty line; 5 bytes after it were not read" 0 \
  --tx 12x --file "$tmp/list.txt"
check decode-list-bad-line "12.125${T}TX${T}12x${T}145.5"$'\n' \
  "xtalplan-cli: -:2: 'x' is not a valid floating point value." 1 --tx 12x --file - <<< $'12.125\nx'
check decode-list-missing "" "xtalplan-cli: $tmp/none.txt: The specified file was not found." 1 \
  --tx 12x --file "$tmp/none.txt"

# ---- The finder with a radio's chains: the transmitter's crystal for the transmit frequency,
# the receiver's for the receive frequency, and nothing for a chain not given.
check find-chains "Multiplier${T}Role${T}XTAL Freq${T}Channel
12${T}TX${T}12.083333${T}145
12${T}RX${T}11.241667${T}145.6"$'\n' "" 0 --tx 12x --rx "12x + 10.7" --find 145.6 --shift -0.6 --header
check find-receiver-only "Multiplier,Role,XTAL Freq,Channel"$'\r\n'"12,RX,11.241667,145.6"$'\r\n' "" 0 \
  --rx "12x + 10.7" --find 145.6 --shift -0.6 --format csv

# ---- The order sheet: a pair of one crystal serves two needs, and the first channel leaves
# the crystal that only the third can use (one after the other, the third would go without).
box=$data/box.txt channels=$data/channels.txt
for format in tsv csv json; do
  header=(); [[ $format == tsv ]] && header=(--header)
  check_file "sheet-$format" "$data/sheet.$format" --order-sheet --tx 12x --rx "12x + 10.7" -t 100 \
    --channels "$channels" --file "$box" --format "$format" "${header[@]}"
done
run_check sheet-from-stdin-box "$(tail -n 3 "$data/sheet.tsv")"$'\n' "" 0 \
  bash -c 'set -o pipefail; "$0" --order-sheet --tx 12x --rx "12x + 10.7" -t 100 --channels "$1" --file - < "$2" | tail -n 3' \
  "$cli" "$channels" "$box"
check sheet-box-missing "" "xtalplan-cli: $tmp/none.txt: The specified file was not found." 1 \
  --order-sheet --tx 12x --channels "$channels" --file "$tmp/none.txt"
check sheet-bad-channel "" "xtalplan-cli: -:1: '438.x65' is not a channel." 1 \
  --order-sheet --tx 12x --channels - --file "$box" <<< "438.x65"

# ---- The radios file --------------------------------------------------------------------------
# The radio's formulas give what the same formulas typed in give, with its pull (100 ppm) as
# the limit unless -t says otherwise.
same_rows_cases=(
  "decode|12.125${T}11.233333"
  "find|--find${T}145.5"
  "channels|--channels${T}$channels"
  "channels-box|--channels${T}$channels${T}--file${T}$box${T}-t${T}100"
  "sheet|--order-sheet${T}--channels${T}$channels${T}--file${T}$box${T}-t${T}100"
  "sheet-json|--order-sheet${T}--channels${T}$channels${T}--file${T}$box${T}-t${T}100${T}--format${T}json"
)
for c in "${same_rows_cases[@]}"; do
  IFS='|' read -r name args <<< "$c"
  IFS=$T read -r -a argv <<< "$args"
  want=$("$cli" --tx 12x --rx "12x + 10.7" "${argv[@]}" 2>&1; echo "x$?")
  got=$("$cli" --radio Portable "${argv[@]}" 2>&1; echo "x$?")
  if [[ $want == "$got" && $want == *x0 && ${#want} -gt 3 ]]; then say ok "radio-as-typed-$name"
  else say FAIL "radio-as-typed-$name"; diff <(echo "$want") <(echo "$got"); fi
done
check_file radio-pull-is-the-limit "$data/sheet.tsv" --radio Portable --order-sheet --header \
  --channels "$channels" --file "$box"
run_check radio-tolerance-wins "Needs${T}6
Served from the box${T}3
To order${T}3"$'\n' "" 0 \
  bash -c 'set -o pipefail; "$0" --radio Portable --order-sheet -t 50 --channels "$1" --file "$2" | tail -n 3' \
  "$cli" "$channels" "$box"

check radio-not-in-file "" "xtalplan-cli: $XDG_CONFIG_HOME/xtalplan/radios.toml: no radio named 'Handheld'" 1 \
  --radio Handheld 12.125
check radio-no-file "" "xtalplan-cli: $tmp/none.toml: no radio named 'Portable'" 1 \
  --radios "$tmp/none.toml" --radio Portable 12.125
check radio-named-file "36.7${T}RX${T}36x - 21.4${T}1299.8"$'\n' "" 0 \
  --radios "$radios" --radio "Scanner, 70 cm" 36.7
# Without XDG_CONFIG_HOME the file is the one under ~/.config.
mkdir -p "$HOME/.config/xtalplan"
printf '[[radio]]\nname = "Home"\ntx = "9x"\n' > "$HOME/.config/xtalplan/radios.toml"
run_check radio-from-home "16${T}TX${T}9x${T}144"$'\n' "" 0 \
  env -u XDG_CONFIG_HOME "$cli" --radio Home 16

# A radios file that cannot be used: the file, the line and the key, status 1, nothing printed;
# the same for a radio asked by name and for the list.
mkdir "$tmp/folder.toml"
bad_file_cases=(
  # name | file text ($'...' escapes; none: the folder) | message after "xtalplan-cli: FILE"
  "bad-formula|[[radio]]\nname = \"A\"\ntx = \"12x +\"\n|:3: radio 'A': tx: '12x +' is not a crystal formula; write it as N·x + K, such as 9x + 10.7."
  "unknown-key|[[radio]]\nname = \"A\"\ntx = \"12x\"\ncolour = \"red\"\n|:4: radio 'A': colour: unknown key; a radio has name, tx, rx, band, pull_ppm, holder, load, overtone, calibration."
  "not-toml|[[radio]\nname = \"A\"\n|:1: TOML: Error while parsing table header: expected ']', saw '\\n'"
  "folder||: is a folder, not a radios file."
)
for c in "${bad_file_cases[@]}"; do
  IFS='|' read -r name text message <<< "$c"
  file=$tmp/$name.toml
  [[ $name == folder ]] && file=$tmp/folder.toml || printf '%b' "$text" > "$file"
  check "radios-file-$name" "" "xtalplan-cli: $file$message" 1 --radios "$file" --radio A 12.125
  check "radios-file-$name-list" "" "xtalplan-cli: $file$message" 1 --radios "$file" --list-radios
done
# A broken file in the settings folder stops --order-sheet before its inputs are read.
cp "$tmp/unknown-key.toml" "$XDG_CONFIG_HOME/xtalplan/radios.toml"
check radios-file-before-inputs "" "xtalplan-cli: $XDG_CONFIG_HOME/xtalplan/radios.toml:4: radio 'A': colour: unknown key; a radio has name, tx, rx, band, pull_ppm, holder, load, overtone, calibration." 1 \
  --radio A --order-sheet --channels "$tmp/none.txt" --file "$tmp/none.txt"
cp "$radios" "$XDG_CONFIG_HOME/xtalplan/radios.toml"

# --list-radios: every field, an empty one where the file gives none (JSON null).
check list-tsv "Name${T}TX formula${T}RX formula${T}Lower${T}Upper${T}Pull ppm${T}Holder${T}Load${T}Overtone${T}Calibration
Portable${T}12x${T}12x + 10.7${T}144${T}146${T}100${T}HC-25/U${T}30 pF${T}3rd${T}±10 ppm
Scanner, 70 cm${T}${T}36x - 21.4${T}${T}${T}50${T}${T}${T}${T}"$'\n' "" 0 --list-radios --header
check list-csv "Name,TX formula,RX formula,Lower,Upper,Pull ppm,Holder,Load,Overtone,Calibration"$'\r\n'"Portable,12x,12x + 10.7,144,146,100,HC-25/U,30 pF,3rd,±10 ppm"$'\r\n'"\"Scanner, 70 cm\",,36x - 21.4,,,50,,,,"$'\r\n' "" 0 \
  --list-radios --format csv --radios "$radios"
check list-json '{"name":"Portable","tx":"12x","rx":"12x + 10.7","lower":144,"upper":146,"pull_ppm":100,"holder":"HC-25/U","load":"30 pF","overtone":"3rd","calibration":"±10 ppm"}
{"name":"Scanner, 70 cm","tx":null,"rx":"36x - 21.4","lower":null,"upper":null,"pull_ppm":50,"holder":null,"load":null,"overtone":null,"calibration":null}'$'\n' "" 0 \
  --list-radios --format json
check list-comma "Portable${T}12x${T}12x + 10,7${T}144${T}146${T}100${T}HC-25/U${T}30 pF${T}3rd${T}±10 ppm
Scanner, 70 cm${T}${T}36x - 21,4${T}${T}${T}50${T}${T}${T}${T}"$'\n' "" 0 --list-radios --decimal-separator ,
check list-no-file "" "" 0 --list-radios --radios "$tmp/none.toml"
run_check list-no-home "" "xtalplan-cli: --list-radios: no radios file: neither XDG_CONFIG_HOME nor HOME is set; name one with --radios." 1 \
  env -u XDG_CONFIG_HOME -u HOME "$cli" --list-radios

exit $fail
