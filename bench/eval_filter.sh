#!/usr/bin/env bash
# Evaluating a filter over every record of a 1,000,000-record data file
# through `quendra-cli eval --count` must take under 2 seconds (warm cache,
# best of 3 runs). The expression is parsed anew for each record.
set -euo pipefail
dir=${1:-build/bench}
cli="$dir/cli/quendra-cli"
[ -x "$cli" ] || { echo "eval_filter: $cli not built" >&2; exit 2; }
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
rec="$work/eval-million.rec"
[ -f "$rec" ] || "$cli" sample 1000000 "$rec" --seed 1
cat "$rec" > /dev/null  # warm the cache

filter="(AGE >= 18) AND (SEX = 'M') OR ISBLANK(NAME)"
best=999999
for _ in 1 2 3; do
  start=$(date +%s.%N)
  # Exit status 1: some records gave errors (an empty AGE cannot be compared with >=).
  count=$("$cli" eval --count "$rec" "$filter" 2> /dev/null) || [ $? -eq 1 ]
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  best=$(echo "if ($t < $best) $t else $best" | bc -l)
done
printf 'eval --count over 1,000,000 records: %.3f s (limit 2), %s records selected\n' "$best" "$count"
if (( $(echo "$best > 2" | bc -l) )); then
  echo "eval_filter: evaluating the filter took more than 2 seconds" >&2
  exit 1
fi
