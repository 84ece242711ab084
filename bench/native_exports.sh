#!/usr/bin/env bash
# The native exports (.sav, .dta 118, .xpt, .xlsx) of the 1,000,000-record
# sample against the physical floor of reading it all and writing it: copying
# the same data file and flushing the copy to disk (cp, then sync FILE).
# Target: each at most 4 times cp + sync. The sample fits one worksheet, so
# .xlsx exports the whole file.
# Usage: bench/native_exports.sh [BUILD_DIR]   (QUENDRA_CLI overrides the program;
# RECORDS and RUNS the size and the number of runs, best run counted)
set -euo pipefail
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
records=${RECORDS:-1000000}
runs=${RUNS:-3}
limit=4
if [ ! -x "$cli" ]; then
  echo "native_exports: $cli not found (build quendra-cli first)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" sample "$records" "$work/sample.rec" 2>/dev/null

now() { date +%s%N; }
best_cp=0
for run in $(seq "$runs"); do
  rm -f "$work/copy.rec"
  t0=$(now); cp "$work/sample.rec" "$work/copy.rec"; sync "$work/copy.rec"; t1=$(now)
  d=$(( (t1 - t0) / 1000 ))
  if [ $best_cp -eq 0 ] || [ $d -lt $best_cp ]; then best_cp=$d; fi
done

status=0
for format in sav dta118 xpt xlsx; do
  ext=$format; [ $format = dta118 ] && ext=dta
  best=0
  for run in $(seq "$runs"); do
    rm -f "$work/out.$ext"
    t0=$(now); "$cli" export $format --include-deleted "$work/sample.rec" "$work/out.$ext" 2>/dev/null; t1=$(now)
    d=$(( (t1 - t0) / 1000 ))
    if [ $best -eq 0 ] || [ $d -lt $best ]; then best=$d; fi
  done
  ratio=$(awk -v r="$best" -v c="$best_cp" 'BEGIN { printf "%.2f", r / (c > 0 ? c : 1) }')
  echo "$format: records=$records bytes=$(stat -c %s "$work/out.$ext") cp+sync=${best_cp}us export=${best}us ratio=${ratio} (limit ${limit})"
  awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r <= l) }' || { echo "native_exports: $format is more than ${limit}x cp+sync" >&2; status=1; }
done
exit $status
