#!/usr/bin/env bash
# The rewriting tools against cp, the consistency check against wc -l, all
# on the same 1,000,000-record sample data file:
#   pack, and recode with one LET: time / time of cp of the file;
#   consistency with one expression check: time / time of wc -l.
# Usage: bench/tools_vs_cp.sh [BUILD_DIR]   (QUENDRA_CLI overrides the program,
# RECORDS the size, RUNS the number of runs; the best run of each counts)
set -euo pipefail
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
records=${RECORDS:-1000000}
runs=${RUNS:-3}
if [ ! -x "$cli" ]; then
  echo "tools_vs_cp: $cli not found (build quendra-cli first)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" sample "$records" "$work/master.rec" 2>/dev/null
printf 'RECODEBLOCK\r\n  LET GRP = 7\r\nEND\r\n' > "$work/let.chk"
printf 'CONSISTENCYBLOCK\r\n  CHECK adult (ISBLANK(AGE)) OR (AGE >= 18)\r\nEND\r\n' > "$work/cons.chk"

now() { date +%s%N; }
best() {  # best of $runs runs of the command, in microseconds; $1 prepares each run
  local prep=$1; shift
  local b=0 t0 t1 d
  for _ in $(seq "$runs"); do
    eval "$prep"
    t0=$(now); "$@" > /dev/null 2>&1 || true; t1=$(now)
    d=$(( (t1 - t0) / 1000 ))
    if [ $b -eq 0 ] || [ $d -lt $b ]; then b=$d; fi
  done
  echo $b
}
fresh='cp "$work/master.rec" "$work/data.rec"; rm -f "$work/data.old.rec" "$work/data.not" "$work/copy.rec"'

cp_us=$(best "$fresh" cp "$work/master.rec" "$work/copy.rec")
wc_us=$(best "$fresh" wc -l "$work/master.rec")
pack_us=$(best "$fresh" "$cli" --yes pack "$work/data.rec")
recode_us=$(best "$fresh" "$cli" --yes recode "$work/data.rec" "$work/let.chk")
cons_us=$(best "$fresh" "$cli" consistency "$work/data.rec" "$work/cons.chk")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }
size=$(stat -c %s "$work/master.rec")
echo "records=$records bytes=$size cp=${cp_us}us wc=${wc_us}us"
echo "pack=${pack_us}us ($(ratio "$pack_us" "$cp_us") x cp)"
echo "recode one LET=${recode_us}us ($(ratio "$recode_us" "$cp_us") x cp)"
echo "consistency one check=${cons_us}us ($(ratio "$cons_us" "$wc_us") x wc -l)"
