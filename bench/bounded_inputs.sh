#!/usr/bin/env bash
# The command line's finder on inputs that are large for their kind: a CHIRP list whose one
# channel has a quoted Name of 100 MB and of 200 MB (wall time, peak resident memory and the
# ratio of the two times: reading a field should cost time in proportion to its size), and a
# CHIRP list of a million channels (-m 12, the two IFs: 5 million needs written out; peak
# resident memory, the baseline of the window's figure in bench_finder BM_MillionChannels).
# With a second build folder, the same runs of that build's xtalplan-cli beside them.
#   bench/bounded_inputs.sh BUILD_DIR [BEFORE_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: bounded_inputs.sh BUILD_DIR [BEFORE_BUILD_DIR]}")
clis=("$build/src/cli/xtalplan-cli")
names=("${1%/}")
[[ -n ${2:-} ]] && clis+=("$(realpath "$2")/src/cli/xtalplan-cli") && names+=("${2%/}")
for cli in "${clis[@]}"; do
  [[ -x $cli ]] || { echo "bounded_inputs.sh: build $cli first" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "bounded_inputs.sh: needs /usr/bin/time (Debian package time)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp" <<'PY'
import sys
tmp = sys.argv[1]
for mb in (100, 200):
    with open("%s/quoted%d.csv" % (tmp, mb), "w") as f:
        f.write("Location,Name,Frequency,Duplex,Offset\n")
        f.write('0,"' + "x" * (mb * 1000000) + '",145.500000,,0.000000\n')
with open("%s/radio.csv" % tmp, "w") as f:
    f.write("Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq\n")
    for i in range(1000000):
        rep = i % 3 == 0
        f.write("%d,CH%d,%.6f,%s,%s,Tone,88.5\n" % (
            i, i, 430 + (i % 800) * 0.0125, "-" if rep else "", "7.600000" if rep else "0.000000"))
PY
echo 1 >"$tmp/box.txt"

measure() { # command... -> "wall_s peak_kib"
  /usr/bin/time -f '%e %M' -o "$tmp/time" "$@" </dev/null >/dev/null 2>"$tmp/err" ||
    { cat "$tmp/err" >&2; exit 1; }
  cat "$tmp/time"
}

echo "| xtalplan-cli | input | wall time | peak RSS |"
echo "|---|---|---:|---:|"
for i in "${!clis[@]}"; do
  cli=${clis[$i]} name=${names[$i]}
  declare -A secs=()
  for mb in 100 200; do
    read -r wall kib < <(measure "$cli" --channels "$tmp/quoted$mb.csv" -m 12 --file "$tmp/box.txt")
    secs[$mb]=$wall
    printf '| %s | CHIRP list, a quoted field of %d MB | %.2f s | %.0f MiB |\n' "$name" "$mb" \
      "$wall" "$(bc -l <<<"$kib / 1024")"
  done
  printf '| %s | 200 MB / 100 MB, time | %.2f | |\n' "$name" "$(bc -l <<<"${secs[200]} / ${secs[100]}")"
  read -r wall kib < <(measure "$cli" --channels "$tmp/radio.csv" -m 12)
  printf '| %s | CHIRP list of 1,000,000 channels, -m 12 | %.2f s | %.0f MiB |\n' "$name" \
    "$wall" "$(bc -l <<<"$kib / 1024")"
done
