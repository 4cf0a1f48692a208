#!/usr/bin/env bash
# The finder on the command line for a whole radio: 200 channels against a 1,000,000-line
# crystal box at 50 ppm in one run (--channels), against the same 200 channels searched one
# at a time (--find, 200 runs over the same box); and the hostile box, 10 lines of 1 MiB of
# blanks each, at the ceiling tolerance. Wall time and peak resident memory from
# /usr/bin/time -v; the repeated search gives its total time and its largest peak.
#   bench/finder_channels.sh BUILD_DIR [BOX_LINES]     (BOX_LINES default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: finder_channels.sh BUILD_DIR [BOX_LINES]}")
lines=${2:-1000000}
cli=$build/src/cli/xtalplan-cli
[[ -x $cli ]] || { echo "finder_channels.sh: build xtalplan-cli in $build first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "finder_channels.sh: needs /usr/bin/time (Debian package time)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 bench/gen_list.py "$lines" >"$tmp/box.txt"
# 200 channels of 2 m and 70 cm radios on their rasters, simplex and repeater pairs.
python3 - "$tmp/channels.txt" <<'EOF'
import random, sys
rng = random.Random(20261222)
with open(sys.argv[1], "w") as f:
    for i in range(200):
        if i % 2:
            mhz, shift = 430 + rng.randrange(0, 800) * 0.0125, rng.choice(["", "-7.6", "-1.6"])
        else:
            mhz, shift = 144 + rng.randrange(0, 160) * 0.0125, rng.choice(["", "-0.6"])
        f.write("%.4f %s ch%d\n" % (mhz, shift, i))
EOF

# measure LABEL COMMAND...: prints "label wall_s peak_kib rows".
source bench/measure.sh

echo "| run | wall time | peak RSS | rows |"
echo "|---|---:|---:|---:|"
read -r _ wall kib rows < <(measure one "$cli" --channels "$tmp/channels.txt" --file "$tmp/box.txt" -t 50)
printf '| --channels, 200 channels, one pass over %s lines | %.2f s | %.1f MiB | %s |\n' \
  "$lines" "$wall" "$(bc -l <<<"$kib / 1024")" "$rows"

total=0 peak=0 rows=0
while read -r mhz rest; do
  shift_args=()
  set -- $rest
  if [[ ${1:-} == [+-]* ]]; then shift_args=(--shift "$1"); fi
  read -r _ wall kib n < <(measure single "$cli" --find "$mhz" "${shift_args[@]}" --file "$tmp/box.txt" -t 50)
  total=$(bc -l <<<"$total + $wall")
  ((kib > peak)) && peak=$kib
  rows=$((rows + n))
done <"$tmp/channels.txt"
printf '| --find, the same 200 channels one run each | %.2f s | %.1f MiB (largest) | %s |\n' \
  "$total" "$(bc -l <<<"$peak / 1024")" "$rows"

# The hostile box: 10 lines, each a crystal and 1 MiB of blanks (after the number, and inside
# the label), searched at the ceiling tolerance.
python3 - "$tmp/hostile.txt" "$tmp/hostile-label.txt" <<'EOF'
import sys
blanks = " " * (1 << 20)
with open(sys.argv[1], "w") as f:
    for i in range(10):
        f.write("36.8%d%s\n" % (i, blanks))
with open(sys.argv[2], "w") as f:
    for i in range(10):
        f.write("36.8%d x1%sb\n" % (i, blanks))
EOF
for box in hostile hostile-label; do
  size=$(stat -c %s "$tmp/$box.txt")
  read -r _ wall kib rows < <(measure hostile "$cli" --find 442 -t 100000 --file "$tmp/$box.txt")
  printf '| %s box, %.1f MiB, --find 442 -t 100000 | %.2f s | %.1f MiB (%.2f x the box) | %s |\n' \
    "$box" "$(bc -l <<<"$size / 1048576")" "$wall" "$(bc -l <<<"$kib / 1024")" \
    "$(bc -l <<<"$kib * 1024 / $size")" "$rows"
done
