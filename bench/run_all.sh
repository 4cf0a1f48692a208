#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them, then prints one table: each
# figure beside its baseline and the ratio of the two. Timings are the best of 3 runs, as
# other work on the machine only ever makes a run slower.
#   bench/run_all.sh [BUILD_DIR]        (default build-bench; LINES_N=1000000 list lines)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build-bench}")
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

if [[ ! -f $build/CMakeCache.txt ]]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DXTAL_BENCH=ON -DXTAL_TESTS=ON \
    >/dev/null
fi
echo "building benchmarks in $build ..." >&2
cmake --build "$build" --parallel "$(nproc)" --target bench_numbers table_memory xtalplan-cli \
  bench_print bench_finder app_first_paint_probe >/dev/null

# ---- number texts against std::from_chars / std::to_chars -------------------------------
echo "number texts ..." >&2
"$build/bench/bench_numbers" --benchmark_repetitions=3 --benchmark_format=json \
  --benchmark_min_time=0.5 >"$tmp/numbers.json" 2>/dev/null
best_ns() { # benchmark name -> fastest repetition's CPU time in ns
  python3 - "$tmp/numbers.json" "$1" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
print(min(r["cpu_time"] for r in runs
          if r.get("run_type") == "iteration" and r["run_name"] == sys.argv[2]))
EOF
}
whole=$(best_ns BM_WholeCalculation)
str_to_float=$(best_ns BM_StrToFloat)
from_chars=$(best_ns BM_FromChars)
float_to_str=$(best_ns BM_FloatToStr)
to_chars15=$(best_ns BM_ToChars15)

# ---- a 1,000,000-line list against awk, and bytes per row ------------------------------
echo "1,000,000-line list against awk (best of 3 each) ..." >&2
bench/list_vs_awk.sh "$build" >"$tmp/list.txt"
list_s=$(sed -n 's/^list_run_seconds //p' "$tmp/list.txt")
awk_s=$(sed -n 's/^awk_seconds //p' "$tmp/list.txt")
csv_s=$(sed -n 's/^list_run_csv_seconds //p' "$tmp/list.txt")
bytes_row=$(sed -n 's/^bytes_per_row //p' "$tmp/list.txt")

# ---- window start to first paint -------------------------------------------------------
echo "start to first paint (best of 3) ..." >&2
paint_env=(QT_QPA_PLATFORM=offscreen)
paint_on="offscreen"
if [[ -z ${DISPLAY:-} ]] && command -v Xvfb >/dev/null; then
  for n in $(seq 97 120); do # a display number nobody holds
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [[ -e /tmp/.X11-unix/X$n ]] && break
      sleep 0.1
    done
    if [[ -e /tmp/.X11-unix/X$n ]]; then
      paint_env=(DISPLAY=":$n" QT_QPA_PLATFORM=xcb)
      paint_on="Xvfb"
    fi
    break
  done
elif [[ -n ${DISPLAY:-} ]]; then
  paint_env=(QT_QPA_PLATFORM=xcb)
  paint_on="X display $DISPLAY"
fi
paint_ms=999999
for _ in 1 2 3; do
  # "first paint: 61.2 ms after main, 140 ms after process start"
  out=$(cd "$tmp" && env "${paint_env[@]}" "$build/tests/app/app_first_paint_probe" 2>/dev/null)
  ms=$(sed -n 's/.*ms after main, \([0-9.]*\) ms after process start.*/\1/p' <<<"$out")
  [[ -n $ms ]] && paint_ms=$(python3 -c "print(min($paint_ms, $ms))")
done

# ---- printing 10,000 rows --------------------------------------------------------------
echo "10,000-row printout (best of 3) ..." >&2
"$build/bench/bench_print" --benchmark_filter='BM_PrintToPdf/10000$' \
  --benchmark_repetitions=3 --benchmark_format=json >"$tmp/print.json" 2>/dev/null
print_ms=$(python3 - "$tmp/print.json" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
print(min(r["real_time"] for r in runs if r.get("run_type") == "iteration"))
EOF
)

# ---- the finder window: "Find" to both tables filled, 100,000-line list ----------------
echo "finder window, 100,000-line list (best of 3) ..." >&2
"$build/bench/bench_finder" --benchmark_repetitions=3 --benchmark_format=json \
  --benchmark_filter=BM_FindToTablesFilled >"$tmp/finder.json" 2>/dev/null
best_finder_ms() { # tolerance in ppm -> fastest repetition's wall time in ms
  python3 - "$tmp/finder.json" "$1" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
print(min(r["real_time"] for r in runs if r.get("run_type") == "iteration"
          and r["run_name"].startswith("BM_FindToTablesFilled/100000/%s/" % sys.argv[2])))
EOF
}
finder_ms=$(best_finder_ms 50)
finder_wide_ms=$(best_finder_ms 20000)

# ---- the table -------------------------------------------------------------------------
python3 - "$whole" "$str_to_float" "$from_chars" "$float_to_str" "$to_chars15" \
  "$list_s" "$awk_s" "$bytes_row" "$paint_ms" "$print_ms" "$csv_s" "$finder_ms" \
  "$finder_wide_ms" "$paint_on" <<'EOF'
import sys
(whole, s2f, fromc, f2s, toc, list_s, awk_s, bpr, paint, prt, csv_s, fnd, fndw) = map(
    float, sys.argv[1:14])
paint_on = sys.argv[14]
rows = [
    # figure, measured, unit, baseline, baseline value, target for the ratio
    ("whole calculation (initial inputs)", whole, "ns", "target 1 us", 1000.0, "<= 1"),
    ("StrToFloat, realistic crystal texts", s2f, "ns", "std::from_chars", fromc, "<= 3"),
    ("FloatToStr, shown values", f2s, "ns", "std::to_chars, general, 15 digits", toc, "<= 3"),
    ("1,000,000-line list, xtalplan-cli --file", list_s, "s", "awk one-liner, same values",
     awk_s, "<= 0.5"),
    ("1,000,000-line list, --format csv", csv_s, "s", "the same list as tsv", list_s, "<= 1.5"),
    ("table memory per appended row", bpr, "bytes", "target 100 bytes", 100.0, "<= 1"),
    ("window start to first paint (%s)" % paint_on, paint, "ms", "target 300 ms", 300.0, "<= 1"),
    ("10,000-row printout to PDF", prt, "ms", "target 3 s", 3000.0, "<= 1"),
    ("finder window, Find to tables, 100,000 lines, 50 ppm", fnd, "ms", "target 100 ms",
     100.0, "<= 1"),
    ("the same, 20,000 ppm (74,000 matches)", fndw, "ms", "target 100 ms", 100.0, "<= 1"),
]
def fmt(v):
    return "%.3g" % v if v < 100 else "%.0f" % v
print("| figure | measured | baseline | baseline value | ratio | ratio target |")
print("|---|---:|---|---:|---:|---:|")
for name, v, unit, base, bv, target in rows:
    print("| %s | %s %s | %s | %s %s | %.2f | %s |"
          % (name, fmt(v), unit, base, fmt(bv), unit, v / bv, target))
EOF
