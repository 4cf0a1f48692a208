# Sourced by the command-line benchmarks: measure LABEL COMMAND... runs the command under
# /usr/bin/time -v with its output in $tmp/out and prints "LABEL WALL_S PEAK_KIB ROWS"
# (standard output's lines). The caller sets tmp to a scratch folder.
measure() { # label, command...: prints "label wall_s peak_kib rows"
  local label=$1; shift
  /usr/bin/time -v "$@" </dev/null >"$tmp/out" 2>"$tmp/time" || { cat "$tmp/time" >&2; exit 1; }
  local wall kib
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$tmp/time" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tmp/time")
  echo "$label $wall $kib $(wc -l <"$tmp/out")"
}

