#!/usr/bin/env bash
# A 1,000,000-line crystal list through xtalplan-cli (every value shown, so every line adds a
# table row and prints it) beside an awk one-liner computing and printing the same five
# values, and the same list with --format csv; then the table's peak memory per row. Usage: bench/list_vs_awk.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
lines=${LINES_N:-1000000}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
python3 bench/gen_list.py "$lines" > "$tmp/list.txt"

. bench/best_of_3.sh
awk_prog='{tx=$1*12; printf "%s\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\n", $1, tx, tx+10.7, tx-10.7, tx+21.4, tx-21.4}'
t_x=$(best "$build/src/cli/xtalplan-cli" --show-all --file "$tmp/list.txt")
t_c=$(best "$build/src/cli/xtalplan-cli" --show-all --format csv --file "$tmp/list.txt")
t_a=$(best awk "$awk_prog" "$tmp/list.txt")
echo "list_run_seconds $t_x"
echo "list_run_csv_seconds $t_c"
echo "awk_seconds $t_a"
echo "ratio $(echo "$t_x / $t_a" | bc -l | xargs printf '%.2f')"
"$build/bench/table_memory" "$tmp/list.txt"
