#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given seconds on its corpus.
#   fuzz/run.sh [SECONDS] [TARGET...]
# Prints one line per target (executions, executions per second); on a finding it prints
# the sanitizer's report and where the input that triggers it was saved, runs the other
# targets all the same, and exits 1. The committed corpora are never changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_number_text fuzz_plan fuzz_crystal_list fuzz_finder_files fuzz_help_book)
build=${XTAL_FUZZ_BUILD:-$root/build-fuzz}
findings=$build/findings # reproducers of findings, kept for the developer

if [[ ! -f $build/CMakeCache.txt ]]; then
  CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DXTAL_FUZZ=ON -DXTAL_GUI=OFF -DXTAL_TESTS=OFF -DXTAL_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null
mkdir -p "$findings"

failed=()
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  log=$work/log
  # A help book is a container: its seeds are whole books of about 11 KiB.
  max_len=4096
  [[ $t == fuzz_help_book ]] && max_len=65536
  # The status is taken from the fuzzer itself, not from a filter after it in a pipe.
  rc=0
  "$build/fuzz/$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" "$work" >"$log" 2>&1 || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if ((rc == 0)); then
    printf '%-18s ok      %8ss %12s execs %8s exec/s\n' "$t" "$seconds" "${execs:-?}" "${rate:-?}"
  else
    printf '%-18s FAILED  exit %s after %s execs\n' "$t" "$rc" "${execs:-?}"
    grep -m1 'Test unit written to' "$log" || true
    # The report, from the sanitizer's or libFuzzer's first error line, kept short.
    sed -n '/^==[0-9]*==\|^ERROR: libFuzzer\|runtime error:/,$p' "$log" |
      grep -Ev '^(#[0-9]|MS:|Base64:|stat::|0x|artifact_prefix|INFO:)' | head -n 30 || true
    failed+=("$t")
  fi
  rm -rf "$work"
done

if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]} (reproducers in $findings)" >&2
  exit 1
fi
