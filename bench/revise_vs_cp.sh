#!/usr/bin/env bash
# Revising a data file of 1,000,000 records (one field widened, one added)
# must take at most 4 times as long as copying the same file with cp.
# Usage: bench/revise_vs_cp.sh [BUILD_DIR]   (QUENDRA_CLI overrides the program)
set -euo pipefail
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
records=${RECORDS:-1000000}
limit=4
if [ ! -x "$cli" ]; then
  echo "revise_vs_cp: $cli not found (build quendra-cli first)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'Name ______________ Age ## Weight ###.#\r\n' > "$work/visit.qes"
"$cli" make --label Bench "$work/visit.qes" "$work/master.rec" 2>/dev/null
awk -v n="$records" 'BEGIN { for (i = 1; i <= n; i++) printf "Person %-7d%2d%5.1f!\r\n", i, i % 90, 50 + (i % 500) / 10 }' >> "$work/master.rec"
printf 'Name ____________________ Age ## Weight ###.# Extra ___\r\n' > "$work/visit.qes"

now() { date +%s%N; }
best_cp=0
best_revise=0
for run in 1 2 3 4 5; do
  rm -f "$work/copy.rec"
  t0=$(now); cp "$work/master.rec" "$work/copy.rec"; t1=$(now)
  d=$(( (t1 - t0) / 1000 ))
  if [ $best_cp -eq 0 ] || [ $d -lt $best_cp ]; then best_cp=$d; fi

  cp "$work/master.rec" "$work/visit.rec"
  rm -f "$work/visit.old.rec"
  t0=$(now); "$cli" revise "$work/visit.qes" "$work/visit.rec" 2>/dev/null; t1=$(now)
  d=$(( (t1 - t0) / 1000 ))
  if [ $best_revise -eq 0 ] || [ $d -lt $best_revise ]; then best_revise=$d; fi
done

size=$(stat -c %s "$work/master.rec")
ratio=$(awk -v r="$best_revise" -v c="$best_cp" 'BEGIN { printf "%.2f", r / (c > 0 ? c : 1) }')
echo "records=$records bytes=$size cp=${best_cp}us revise=${best_revise}us ratio=${ratio} (limit ${limit})"
awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r <= l) }' || { echo "revise_vs_cp: revise is more than ${limit}x cp" >&2; exit 1; }
