#!/usr/bin/env bash
# Stata export (.dta, version 6 and version 8) of the 1,000,000-record sample
# against the physical floor of reading it all and writing it: copying the
# same data file and flushing the copy to disk (cp, then sync FILE). Target:
# at most 4 times cp + sync. As a reference, the time pandas takes to read
# our file (read_stata alone, the interpreter's start left out).
# Usage: bench/stata_vs_cp.sh [BUILD_DIR]   (QUENDRA_CLI overrides the program;
# RUNS the number of runs, the best one counted)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.bash"
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
runs=${RUNS:-3}
limit=4
[ -x "$cli" ] || { echo "stata_vs_cp: $cli not built" >&2; exit 2; }
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
rec="$work/export-million.rec"
[ -f "$rec" ] || "$cli" sample 1000000 "$rec" --seed 1 2>/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat "$rec" >/dev/null  # warm the cache
echo "load average before: $(load_average)"

PREP='rm -f "$out/copy.rec"' measure cp "$runs" copy_and_sync "$rec" "$out/copy.rec"
echo "cp + sync: ${wall_cp} s wall, ${cpu_cp} s CPU"
status=0
for version in 6 8; do
  PREP='rm -f "$out/out.dta"' measure dta "$runs" "$cli" export stata --stata-version $version --include-deleted "$rec" "$out/out.dta"
  r=$(ratio "$wall_dta" "$wall_cp")
  echo "export stata --stata-version $version: ${wall_dta} s wall, ${cpu_dta} s CPU, $(stat -c %s "$out/out.dta") bytes; ratio ${r} (limit ${limit})"
  within "$r" $limit || { echo "stata_vs_cp: version $version is more than ${limit}x cp+sync" >&2; status=1; }
done

py=/usr/bin/python3
[ -x "$py" ] || py=python3
if "$py" -c 'import pandas' 2>/dev/null; then
  "$py" - "$out/out.dta" "$runs" <<'PY'
import sys, time
import pandas
best = None
for _ in range(int(sys.argv[2])):
    t0 = time.perf_counter()
    frame = pandas.read_stata(sys.argv[1])
    t = time.perf_counter() - t0
    best = t if best is None or t < best else best
print(f"pandas.read_stata of the version 8 file: {best:.2f} s wall ({len(frame)} rows, {len(frame.columns)} columns)")
PY
else
  echo "pandas not installed: no reference time"
fi
echo "load average after: $(load_average)"
exit $status
