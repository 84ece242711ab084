#!/usr/bin/env bash
# quendra-cli repair against cp followed by sync, on the same 1,000,000-record
# sample data file: repair reads every record, checks each line's length,
# mark and bytes, and writes the new file flushed to the disk (fsync), so
# cp + sync is the floor it is held against. Measured on an intact file and on
# one with a zero block over two records in the middle and its last record cut
# short (the damaged path: resync and the side file). Peak memory from
# /usr/bin/time when it is there.
# Usage: bench/repair_vs_cp.sh [BUILD_DIR]   (QUENDRA_CLI overrides the program,
# RECORDS the size, RUNS the number of runs; the best run of each counts)
set -euo pipefail
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
records=${RECORDS:-1000000}
runs=${RUNS:-3}
if [ ! -x "$cli" ]; then
  echo "repair_vs_cp: $cli not found (build quendra-cli first)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" sample "$records" "$work/master.rec" 2>/dev/null
size=$(stat -c %s "$work/master.rec")
head=$("$cli" info "$work/master.rec" 2>/dev/null | awk -F'\t' '$1 == "Header:" {print $2 + 0}')
len=$("$cli" info "$work/master.rec" 2>/dev/null | awk -F'\t' '$1 == "Record length:" {print $2 + 0}')
cp "$work/master.rec" "$work/damaged.rec"
middle=$((head + (records / 2) * len + 50))
dd if=/dev/zero of="$work/damaged.rec" bs=1 seek="$middle" count="$len" conv=notrunc 2>/dev/null
truncate -s -40 "$work/damaged.rec"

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
peak_kb() {  # peak resident memory of the command in KiB, or "?" without /usr/bin/time
  [ -x /usr/bin/time ] || { echo "?"; return; }
  /usr/bin/time -f %M -o "$work/rss" "$@" > /dev/null 2>&1 || true
  tail -n 1 "$work/rss"
}
fresh='rm -f "$work"/copy.rec "$work"/out.rec "$work"/out.damaged "$work"/out.eix; sync'
copy_and_sync() { cp "$work/master.rec" "$work/copy.rec" && sync; }

cp_us=$(best "$fresh" copy_and_sync)
intact_us=$(best "$fresh" "$cli" repair "$work/master.rec" "$work/out.rec")
damaged_us=$(best "$fresh" "$cli" repair "$work/damaged.rec" "$work/out.rec")
eval "$fresh"
intact_kb=$(peak_kb "$cli" repair "$work/master.rec" "$work/out.rec")
eval "$fresh"
damaged_kb=$(peak_kb "$cli" repair "$work/damaged.rec" "$work/out.rec")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }
echo "records=$records bytes=$size cp+sync=${cp_us}us"
echo "repair intact=${intact_us}us ($(ratio "$intact_us" "$cp_us") x cp+sync) peak=${intact_kb}KiB"
echo "repair damaged=${damaged_us}us ($(ratio "$damaged_us" "$cp_us") x cp+sync) peak=${damaged_kb}KiB"
