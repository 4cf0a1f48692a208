#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them on their corpora.
#   fuzz/run.sh --gate [TARGET...]     the run CI gates on: a fixed number of runs of each
#                                      target from a seed taken from the commit, so the same
#                                      commit gives the same run and a failure can be re-run
#   fuzz/run.sh [SECONDS] [TARGET...]  exploration: each target for SECONDS (default 30) from
#                                      a fresh seed, which is printed
# XTAL_FUZZ_SEED sets the seed of either kind of run (to repeat an exploration, say).
# Prints one line per target (seed, executions, executions per second); on a finding it prints
# the sanitizer's report and where the input that triggers it was saved, runs the other
# targets all the same, and exits 1. A finding is kept by committing its input to
# fuzz/regressions/TARGET/, where the ctest test TARGET_replay checks it on every run. The
# committed corpora are never changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

gate=0
if [[ ${1:-} == --gate ]]; then
  gate=1
  shift
fi
seconds=30
if [[ $gate == 0 && ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
all=(fuzz_number_text fuzz_plan fuzz_crystal_list fuzz_finder_files fuzz_radios_file fuzz_help_book)
((${#targets[@]})) || targets=("${all[@]}")
build=${XTAL_FUZZ_BUILD:-$root/build-fuzz}
findings=$build/findings # reproducers of findings, kept for the developer

# The gate's runs per target: about half a minute each on a 2-core machine.
declare -A gate_runs=(
  [fuzz_number_text]=500000 [fuzz_plan]=30000 [fuzz_crystal_list]=30000
  [fuzz_finder_files]=100000 [fuzz_help_book]=60000
  # The radios file: a few seconds.
  [fuzz_radios_file]=20000
)

if [[ -n ${XTAL_FUZZ_SEED:-} ]]; then
  seed=$XTAL_FUZZ_SEED
elif ((gate)); then
  # The commit's first 31 bits; outside a git checkout, a fixed seed.
  commit=$(git -C "$root" rev-parse HEAD 2>/dev/null || echo 1)
  seed=$(((16#${commit:0:8} % 2147483646) + 1))
else
  seed=$(((RANDOM << 15 | RANDOM) + 1))
fi
if ((gate)); then
  echo "fuzz: gate run, seed $seed${commit:+ (commit ${commit:0:12})}"
else
  echo "fuzz: exploring for ${seconds}s a target, seed $seed"
fi

if [[ ! -f $build/CMakeCache.txt ]]; then
  CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DXTAL_FUZZ=ON -DXTAL_GUI=OFF -DXTAL_TESTS=OFF -DXTAL_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null
mkdir -p "$findings"

# What else would make the same seed fuzz differently: Qt's containers hash with a seed of
# their own at every start unless told otherwise; addresses, which the comparisons libFuzzer
# learns from hold, move with each start unless their randomisation is off for the run; and
# the corpus folder re-read on a timer.
export QT_HASH_SEED=0
same_addresses=()
if ((gate)) && setarch "$(uname -m)" -R true 2>/dev/null; then
  same_addresses=(setarch "$(uname -m)" -R)
fi

failed=()
for t in "${targets[@]}"; do
  work=$(mktemp -d /tmp/xtalplan-fuzz.XXXXXXXX)
  mkdir "$work/corpus"
  cp fuzz/corpus/"$t"/* "$work/corpus"/ 2>/dev/null || true
  cp fuzz/regressions/"$t"/* "$work/corpus"/ 2>/dev/null || true
  # Beside the corpus, not in it: libFuzzer would read the log as an input, as much of it as
  # was written by then.
  log=$work/log
  # A help book is a container: its seeds are whole books of about 11 KiB.
  max_len=4096
  [[ $t == fuzz_help_book ]] && max_len=65536
  if ((gate)); then
    budget=(-runs="${gate_runs[$t]}")
    shown="${gate_runs[$t]} runs"
  else
    budget=(-max_total_time="$seconds")
    shown="${seconds}s"
  fi
  # The status is taken from the fuzzer itself, not from a filter after it in a pipe.
  rc=0
  # The environment, the program's path and the arguments lie on the stack: the same few
  # and of the same lengths in every clone, so the stack's addresses are the same too.
  (cd "$build/fuzz" && env -i PATH=/usr/bin:/bin QT_HASH_SEED=0 "${same_addresses[@]}" \
    "./$t" "${budget[@]}" -seed="$seed" -reload=0 -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="../findings/$t-" "$work/corpus") \
    >"$log" 2>&1 || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  # Coverage and features at the end: the same for the same seed and runs.
  reached=$(grep -m1 -o 'DONE *cov: [0-9]* ft: [0-9]*' "$log" | sed 's/DONE *//' || true)
  if ((rc == 0)); then
    printf '%-18s ok      %14s %12s execs %8s exec/s  %s\n' "$t" "$shown" "${execs:-?}" \
      "${rate:-?}" "$reached"
  else
    printf '%-18s FAILED  exit %s after %s execs (seed %s)\n' "$t" "$rc" "${execs:-?}" "$seed"
    grep -m1 'Test unit written to' "$log" || true
    # The report, from the sanitizer's or libFuzzer's first error line, kept short.
    sed -n '/^==[0-9]*==\|^ERROR: libFuzzer\|runtime error:/,$p' "$log" |
      grep -Ev '^(#[0-9]|MS:|Base64:|stat::|0x|artifact_prefix|INFO:)' | head -n 30 || true
    failed+=("$t")
  fi
  rm -rf "$work"
done

if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]} (reproducers in $findings; commit each to" \
    "fuzz/regressions/TARGET/ once it is fixed)" >&2
  exit 1
fi
