#!/usr/bin/env bash
# The software 80-bit extended format against the x87 unit on this machine: the number reader
# and writer (bench_numbers' StrToFloat and FloatToStr) and a 1,000,000-line crystal list
# through xtalplan-cli --show-all --file, each in an x87 build and in a build configured with
# -DXTAL_SOFT_EXTENDED=ON; prints both figures and the ratio soft / x87.
# Usage: bench/soft_vs_x87.sh [X87_BUILD_DIR] [SOFT_BUILD_DIR]   (both Release, with benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
hw=${1:-build}
sw=${2:-build-soft}
lines=${LINES_N:-1000000}
for b in "$hw" "$sw"; do cmake --build "$b" --target bench_numbers xtalplan-cli >/dev/null; done
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
python3 bench/gen_list.py "$lines" > "$tmp/list.txt"

. bench/best_of_3.sh
ns() { # the best real time of 3 repetitions of one benchmark, in ns
  "$1/bench/bench_numbers" --benchmark_filter="^$2\$" --benchmark_repetitions=3 \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$2\"" '$1 == name { if (best == "" || $3 < best) best = $3 } END { print best }'
}
ratio() { echo "$2 / $1" | bc -l | xargs printf '%.2f'; }
printf '%-34s %12s %12s %7s\n' figure x87 software ratio
for bm in BM_StrToFloat BM_FloatToStr BM_WholeCalculation; do
  a=$(ns "$hw" "$bm"); b=$(ns "$sw" "$bm")
  printf '%-34s %10.1f ns %10.1f ns %7s\n' "$bm" "$a" "$b" "$(ratio "$a" "$b")"
done
a=$(best "$hw/src/cli/xtalplan-cli" --show-all --file "$tmp/list.txt")
b=$(best "$sw/src/cli/xtalplan-cli" --show-all --file "$tmp/list.txt")
# The same bytes on both paths, or the comparison means nothing.
cmp <("$hw/src/cli/xtalplan-cli" --show-all --file "$tmp/list.txt") \
    <("$sw/src/cli/xtalplan-cli" --show-all --file "$tmp/list.txt")
printf '%-34s %11s s %11s s %7s\n' "$lines-line list, --file" "$a" "$b" "$(ratio "$a" "$b")"
