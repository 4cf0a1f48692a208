#!/usr/bin/env bash
# xtalplan-cli --best N against the whole answer: the first N rows of each channel and role,
# for one channel and for a channel list, from a file and from a stream; what --best refuses;
# and running out of memory under an address-space limit: a message with the count of
# matches and what to do, exit 1, never an abort.
#   finder_best_cli_test.sh XTALPLAN_CLI [NO_LIMIT]   (NO_LIMIT 1: no address-space limit,
#   which the sanitizers' shadow memory, or an emulator running the program, cannot live under)
set -u
cli=$1
no_limit=${2:-0}
fail=0
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
say() { echo "$1 $2"; [[ $1 == FAIL ]] && fail=1; return 0; }

# Repeats, equal pulls, two multipliers meeting one role, and crystals in no order of pull.
{
  printf '%s\n' 36.83333 36.8334 36.8332 36.83333 18.41667 35.94167 35.9417 37.725 36.8333 \
    18.4166 36.83333 '36.8333 kc' '36833.3 kHz spare'
  awk 'BEGIN { for (i = 0; i < 3000; i++) printf "36.83%05d\n", (i * 7919) % 3000 * 3 }'
} >"$tmp/box.txt"
printf 'Location,Name,Frequency,Duplex,Offset\n0,A,442.000000,,0\n1,B,438.650000,-,7.600000\n2,C,442.000000,off,0\n3,D,442.000000,+,5.000000\n' >"$tmp/radio.csv"

# The first N rows of each group (the columns that name a channel and a role) of the whole
# answer, in its order.
first_n() { # n, key columns (awk expression)
  awk -F'\t' -v n="$1" "{ k = $2; if (++seen[k] <= n) print }"
}

cases=(
  # name | key columns | options
  "one channel|\$3|--find 442 -m 12,24 --if 10.7 -t 200"
  "one channel, a shift|\$3|--find 438.65 --shift -7.6 -m 12,24 -t 100000"
  "a channel list|\$1 FS \$2 FS \$5|--channels $tmp/radio.csv -m 12,24 --if 10.7 -t 300"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name key opts <<<"$c"
  read -ra args <<<"$opts"
  "$cli" "${args[@]}" --file "$tmp/box.txt" >"$tmp/all" 2>&1 || { say FAIL "$name: whole answer"; continue; }
  [[ $(wc -l <"$tmp/all") -gt 20 ]] || say FAIL "$name: too few rows to compare"
  for n in 1 2 3 50; do
    first_n "$n" "$key" <"$tmp/all" >"$tmp/want"
    "$cli" "${args[@]}" --file "$tmp/box.txt" --best "$n" >"$tmp/got" 2>&1
    if cmp -s "$tmp/want" "$tmp/got"; then say ok "$name, --best $n"; else
      say FAIL "$name, --best $n"; diff "$tmp/want" "$tmp/got" | head -5
    fi
  done
  # From a stream: the same rows.
  first_n 2 "$key" <"$tmp/all" >"$tmp/want"
  "$cli" "${args[@]}" --file - --best 2 <"$tmp/box.txt" >"$tmp/got" 2>&1
  if cmp -s "$tmp/want" "$tmp/got"; then say ok "$name, --best 2 from a stream"; else say FAIL "$name, --best 2 from a stream"; fi
done

# A long stream of one crystal: a bounded answer, the first rows in box order.
out=$(yes 36.83333 | head -n 300000 | "$cli" --find 442 -m 12 --if 10.7 --file - --best 2)
want=$'36.83333\t12\tTX Freq\t442\t-0.040\t+0.09\t\n36.83333\t12\tTX Freq\t442\t-0.040\t+0.09\t'
if [[ $out == "$want" ]]; then say ok "a stream of 300,000 equal crystals"; else say FAIL "a stream of 300,000 equal crystals: $out"; fi

# What --best refuses.
TRY="Try 'xtalplan-cli --help'."
refusals=(
  "0|xtalplan-cli: --best takes a whole number of matches, 1 or more, not '0'"
  "-1|xtalplan-cli: --best takes a whole number of matches, 1 or more, not '-1'"
  "2.5|xtalplan-cli: --best takes a whole number of matches, 1 or more, not '2.5'"
  "1e3|xtalplan-cli: --best takes a whole number of matches, 1 or more, not '1e3'"
  "|xtalplan-cli: --best takes a whole number of matches, 1 or more, not ''"
)
for r in "${refusals[@]}"; do
  IFS='|' read -r n msg <<<"$r"
  err=$("$cli" --find 442 --file "$tmp/box.txt" --best "$n" 2>&1 >/dev/null); rc=$?
  if [[ $rc == 2 && $err == "$msg"$'\n'"$TRY" ]]; then say ok "--best '$n' refused"; else say FAIL "--best '$n': $rc $err"; fi
done
for args in "--find 442|--find" "--channels $tmp/radio.csv|--channels" "36.8|--find or --channels"; do
  IFS='|' read -r opts mode <<<"$args"
  read -ra a <<<"$opts"
  err=$("$cli" "${a[@]}" --best 2 2>&1 >/dev/null); rc=$?
  if [[ $mode == "--find or --channels" ]]; then want="xtalplan-cli: --best applies only to --find or --channels with --file"
  else want="xtalplan-cli: --best applies only to $mode with --file"; fi
  if [[ $rc == 2 && $err == "$want"$'\n'"$TRY" ]]; then say ok "--best without a box: $opts"; else say FAIL "--best without a box: $opts: $rc $err"; fi
done

# Out of memory: an endless stream of matches under a 200 MB address-space limit.
if [[ $no_limit == 1 ]]; then
  echo "skip out of memory (the sanitizers' shadow memory or the emulator needs the address space)"
else
  err=$( (ulimit -v 200000; yes 36.83333 | "$cli" --find 442 -m 12 --if 10.7 --file - 2>&1 >/dev/null); echo "rc=$?")
  if [[ $err =~ ^"xtalplan-cli: -: out of memory after "[0-9]+" matches; keep the least-pull matches of each channel and role with --best N, or give a smaller --tolerance"$'\n'"rc=1"$ ]]; then
    say ok "out of memory is said, exit 1"
  else
    say FAIL "out of memory: $err"
  fi
  # With --best the same stream stays small: it runs until the stream ends.
  out=$( (ulimit -v 200000; yes 36.83333 | head -n 2000000 | "$cli" --find 442 -m 12 --if 10.7 --file - --best 1); echo "rc=$?")
  if [[ $out == $'36.83333\t12\tTX Freq\t442\t-0.040\t+0.09\t\nrc=0' ]]; then say ok "--best under the same limit"; else say FAIL "--best under the same limit: $out"; fi
fi
exit $fail
