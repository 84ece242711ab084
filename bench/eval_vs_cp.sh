#!/usr/bin/env bash
# Evaluating a filter over every record of a 1,000,000-record data file with
# `quendra-cli eval --count` must take at most 4 times as long as copying the
# same file with cp (warm cache, best of 5 each). The expression is read once
# and evaluated for each record.
# Usage: bench/eval_vs_cp.sh [BUILD_DIR]   (QUENDRA_CLI overrides the program)
set -euo pipefail
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
limit=4
[ -x "$cli" ] || { echo "eval_vs_cp: $cli not built" >&2; exit 2; }
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
rec="$work/eval-million.rec"
[ -f "$rec" ] || "$cli" sample 1000000 "$rec" --seed 1 2> /dev/null
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cat "$rec" > /dev/null  # warm the cache

filter="(AGE >= 18) AND (SEX = 'M') OR ISBLANK(NAME)"
now() { date +%s%N; }
best_cp=0
best_eval=0
for _ in 1 2 3 4 5; do
  rm -f "$copy/copy.rec"
  t0=$(now); cp "$rec" "$copy/copy.rec"; t1=$(now)
  d=$(( (t1 - t0) / 1000 ))
  if [ $best_cp -eq 0 ] || [ $d -lt $best_cp ]; then best_cp=$d; fi

  # Exit status 1: some records gave errors (an empty AGE cannot be compared with >=).
  t0=$(now); count=$("$cli" eval --count "$rec" "$filter" 2> /dev/null) || [ $? -eq 1 ]; t1=$(now)
  d=$(( (t1 - t0) / 1000 ))
  if [ $best_eval -eq 0 ] || [ $d -lt $best_eval ]; then best_eval=$d; fi
done

size=$(stat -c %s "$rec")
ratio=$(awk -v e="$best_eval" -v c="$best_cp" 'BEGIN { printf "%.2f", e / (c > 0 ? c : 1) }')
echo "records=1000000 bytes=$size cp=${best_cp}us eval=${best_eval}us ratio=${ratio} (limit ${limit}), ${count} selected"
awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r <= l) }' || { echo "eval_vs_cp: eval is more than ${limit}x cp" >&2; exit 1; }
