#!/usr/bin/env bash
# Runs each case of cli_golden_cases.txt and compares standard output and exit status with
# the recorded ones (cli_golden.out); `--record` rewrites the record from the given binary.
set -u
cli=$(realpath "$1"); record=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
D=$here/../data/cli; E=$here/../../help/example-crystals.txt
golden=$here/cli_golden.out
got=$(
  while IFS='|' read -r name args; do
    [[ -z $name || $name == \#* ]] && continue
    eval "set -- $args"
    out=$(cd "$D" && LC_ALL=C "$cli" "$@" 2>/dev/null; echo "rc=$?")
    printf '== %s\n%s\n' "$name" "$out"
  done < "$here/cli_golden_cases.txt"
)
if [[ $record == --record ]]; then printf '%s\n' "$got" > "$golden"; exit 0; fi
if diff <(printf '%s\n' "$got") "$golden"; then echo "ok   all golden cases"; exit 0; fi
echo "FAIL: output differs from the recorded one (diff above: < now, > recorded)"; exit 1
