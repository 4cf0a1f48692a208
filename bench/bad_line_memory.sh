#!/usr/bin/env bash
# A crystal list whose first line is 100 MB of text that is no number (an ESC sequence, then
# digits), through xtalplan-cli --file: the peak resident memory, the wall time and the bytes
# written to standard error (the message shows the line shortened). Usage:
#   bench/bad_line_memory.sh [BUILD_DIR]     (needs python3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bytes=${LINE_BYTES:-100000000}
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp/list.txt" "$bytes" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"\x1b[2J")
    chunk = b"7" * (1 << 20)
    left = int(sys.argv[2])
    while left > 0:
        f.write(chunk[:left]); left -= len(chunk)
    f.write(b"\n")
PY
python3 - "$build/src/cli/xtalplan-cli" "$tmp/list.txt" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
p = subprocess.run([sys.argv[1], "--file", sys.argv[2]], stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)
wall = time.monotonic() - start
peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(f"bad_line_peak_mb {peak_kb / 1024:.0f}")
print(f"bad_line_seconds {wall:.2f}")
print(f"bad_line_stderr_bytes {len(p.stderr)}")
print(f"bad_line_exit_status {p.returncode}")
PY
