#!/usr/bin/env bash
# Text export of the 1,000,000-record sample must take at most 4 times as
# long as the physical floor of reading it all and writing it: copying the
# same data file and flushing the copy to disk (cp, then sync FILE).
# Usage: bench/export_vs_cp.sh [BUILD_DIR]   (QUENDRA_CLI overrides the program)
set -euo pipefail
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
records=${RECORDS:-1000000}
limit=4
if [ ! -x "$cli" ]; then
  echo "export_vs_cp: $cli not found (build quendra-cli first)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" sample "$records" "$work/sample.rec" 2>/dev/null

now() { date +%s%N; }
best_cp=0
best_export=0
best_dump=0
for run in 1 2 3 4 5; do
  rm -f "$work/copy.rec" "$work/sample.txt"
  t0=$(now); cp "$work/sample.rec" "$work/copy.rec"; sync "$work/copy.rec"; t1=$(now)
  d=$(( (t1 - t0) / 1000 ))
  if [ $best_cp -eq 0 ] || [ $d -lt $best_cp ]; then best_cp=$d; fi

  t0=$(now); "$cli" export text --include-deleted "$work/sample.rec" "$work/sample.txt" 2>/dev/null; t1=$(now)
  d=$(( (t1 - t0) / 1000 ))
  if [ $best_export -eq 0 ] || [ $d -lt $best_export ]; then best_export=$d; fi

  t0=$(now); "$cli" dump "$work/sample.rec" >"$work/dump.txt"; sync "$work/dump.txt"; t1=$(now)
  d=$(( (t1 - t0) / 1000 ))
  if [ $best_dump -eq 0 ] || [ $d -lt $best_dump ]; then best_dump=$d; fi
done

size=$(stat -c %s "$work/sample.rec")
lines=$(wc -l <"$work/sample.txt")
[ "$lines" -eq $((records + 1)) ] || { echo "export_vs_cp: $lines lines exported" >&2; exit 1; }
ratio=$(awk -v r="$best_export" -v c="$best_cp" 'BEGIN { printf "%.2f", r / (c > 0 ? c : 1) }')
dump=$(awk -v r="$best_dump" -v c="$best_cp" 'BEGIN { printf "%.2f", r / (c > 0 ? c : 1) }')
echo "records=$records bytes=$size cp+sync=${best_cp}us export=${best_export}us ratio=${ratio} (limit ${limit}); dump+sync ratio=${dump}"
awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r <= l) }' || { echo "export_vs_cp: export is more than ${limit}x cp+sync" >&2; exit 1; }
