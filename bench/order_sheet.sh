#!/usr/bin/env bash
# The order sheet on the command line: a 70 cm radio with x24 chains and a 21.4 MHz IF
# (--tx 24x --rx "24x + 21.4"), 200 channels against a 1,000,000-line crystal box at 50 ppm,
# beside the plain --channels run of the same radio and inputs (every match written out).
# Wall time and peak resident memory from /usr/bin/time -v.
#   bench/order_sheet.sh BUILD_DIR [BOX_LINES]     (BOX_LINES default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: order_sheet.sh BUILD_DIR [BOX_LINES]}")
lines=${2:-1000000}
cli=$build/src/cli/xtalplan-cli
[[ -x $cli ]] || { echo "order_sheet.sh: build xtalplan-cli in $build first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "order_sheet.sh: needs /usr/bin/time (Debian package time)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
source bench/measure.sh

python3 bench/gen_list.py "$lines" >"$tmp/box.txt"
# 200 channels of a 70 cm radio on the 12.5 kHz raster, simplex and repeater pairs.
python3 - "$tmp/channels.txt" <<'EOF'
import random, sys
rng = random.Random(20261218)
with open(sys.argv[1], "w") as f:
    for i in range(200):
        mhz, shift = 430 + rng.randrange(0, 800) * 0.0125, rng.choice(["", "-7.6", "-1.6"])
        f.write("%.4f %s ch%d\n" % (mhz, shift, i))
EOF
radio=(--tx 24x --rx "24x + 21.4" --channels "$tmp/channels.txt" --file "$tmp/box.txt" -t 50)

echo "| run | wall time | peak RSS | rows |"
echo "|---|---:|---:|---:|"
read -r _ wall kib rows < <(measure plain "$cli" "${radio[@]}")
printf '| --channels, 200 channels, the radio'"'"'s two chains, %s lines | %.2f s | %.1f MiB | %s |\n' \
  "$lines" "$wall" "$(bc -l <<<"$kib / 1024")" "$rows"
read -r _ wall kib rows < <(measure sheet "$cli" "${radio[@]}" --order-sheet)
served=$(awk -F'\t' '$1 == "Served from the box" { print $2 }' "$tmp/out")
printf '| --order-sheet, the same inputs | %.2f s | %.1f MiB | %s (%s served) |\n' \
  "$wall" "$(bc -l <<<"$kib / 1024")" "$rows" "${served:-?}"
