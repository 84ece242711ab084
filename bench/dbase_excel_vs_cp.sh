#!/usr/bin/env bash
# dBase III export (.dbf) of the 1,000,000-record sample against the physical
# floor of reading it all and writing it: copying the same data file and
# flushing the copy to disk (cp, then sync FILE); target at most 4 times.
# Then the Excel 2.x export (.xls) of as many records as its sheet holds
# (16,383 below the row of names), beside cp + sync of a data file of those
# records; no target is set for it.
# Usage: bench/dbase_excel_vs_cp.sh [BUILD_DIR]   (QUENDRA_CLI overrides the
# program; RUNS the number of runs, the best one counted)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.bash"
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
runs=${RUNS:-3}
limit=4
sheet=16383
[ -x "$cli" ] || { echo "dbase_excel_vs_cp: $cli not built" >&2; exit 2; }
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
rec="$work/export-million.rec"
[ -f "$rec" ] || "$cli" sample 1000000 "$rec" --seed 1 2>/dev/null
small="$work/export-sheet.rec"
[ -f "$small" ] || "$cli" sample $sheet "$small" --seed 1 2>/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat "$rec" "$small" >/dev/null  # warm the cache
echo "load average before: $(load_average)"

status=0
PREP='rm -f "$out/copy.rec"' measure cp "$runs" copy_and_sync "$rec" "$out/copy.rec"
PREP='rm -f "$out/out.dbf"' measure dbf "$runs" "$cli" export dbase --include-deleted "$rec" "$out/out.dbf"
r=$(ratio "$wall_dbf" "$wall_cp")
echo "cp + sync: ${wall_cp} s wall, ${cpu_cp} s CPU"
echo "export dbase: ${wall_dbf} s wall, ${cpu_dbf} s CPU, $(stat -c %s "$out/out.dbf") bytes; ratio ${r} (limit ${limit})"
within "$r" $limit || { echo "dbase_excel_vs_cp: dbase is more than ${limit}x cp+sync" >&2; status=1; }

PREP='rm -f "$out/copy.rec"' measure cps "$runs" copy_and_sync "$small" "$out/copy.rec"
PREP='rm -f "$out/out.xls"' measure xls "$runs" "$cli" export excel --include-deleted "$small" "$out/out.xls"
echo "cp + sync of $sheet records: ${wall_cps} s wall, ${cpu_cps} s CPU"
echo "export excel of $sheet records: ${wall_xls} s wall, ${cpu_xls} s CPU, $(stat -c %s "$out/out.xls") bytes; ratio $(ratio "$wall_xls" "$wall_cps")"
echo "load average after: $(load_average)"
exit $status
