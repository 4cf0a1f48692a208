#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given seconds on its corpus.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}; shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_number_text fuzz_plan fuzz_crystal_list)
if [[ ! -f build-fuzz/CMakeCache.txt ]]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DXTAL_FUZZ=ON -DXTAL_GUI=OFF -DXTAL_TESTS=OFF -DXTAL_BENCH=OFF >/dev/null
fi
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  echo "== $t for ${seconds}s"
  build-fuzz/fuzz/"$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" 2>&1 | grep -E '^(#|stat::|==|SUMMARY|INFO: Seed|Done)' | tail -n 12
  rm -rf "$work"
done
