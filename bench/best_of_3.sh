# Sourced by the benchmark scripts: best() prints the best wall time of 3 runs of a command, in
# seconds (other work on the machine can only make a run slower).
best() {
  local best=999999 t
  for _ in 1 2 3; do
    local s e; s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l); (( $(echo "$t < $best" | bc -l) )) && best=$t
  done
  printf '%.3f' "$best"
}
