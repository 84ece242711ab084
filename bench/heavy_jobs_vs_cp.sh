#!/usr/bin/env bash
# The heavy batch jobs on a 1,000,000-record sample against the physical floor
# of reading it all and writing it: cp of the data file followed by sync of
# the copy. Each job runs RUNS times (default 3); the median wall time, the
# median user CPU time and the largest peak memory (/usr/bin/time -v,
# "Maximum resident set size") are printed with the ratio of the wall time to
# cp + sync. The machine is shared: compare the user CPU column when the load
# average (printed before and after) is high. Targets apply to the ratio
# (and peak memory where one is set); the script exits 1 when one is missed.
# Usage: bench/heavy_jobs_vs_cp.sh [BUILD_DIR]   (QUENDRA_CLI overrides the program)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.bash"
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
runs=${RUNS:-3}
[ -x "$cli" ] || { echo "heavy_jobs_vs_cp: $cli not built" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "heavy_jobs_vs_cp: /usr/bin/time is needed" >&2; exit 2; }
py=$(command -v python3)
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
out=$(mktemp -d "$work/heavy.XXXXXX")
trap 'rm -rf "$out"' EXIT

# A: the sample. B files: A with the first letter of NAME changed in every
# 1,000th record, or in every record; another sample (every field differs);
# for merge, another sample's ID and three fields renamed.
a="$work/heavy-a.rec"
[ -f "$a" ] || "$cli" sample 1000000 "$a" --seed 1 >/dev/null 2>&1
changed() {  # changed EVERY FILE
  [ -f "$2" ] && return
  "$py" - "$a" "$2" "$1" <<'PY'
import sys
src, dst, every = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = bytearray(open(src, 'rb').read())
count = int(data.split(b' ', 1)[0])
pos = 0
for _ in range(count + 1):
    pos = data.index(b'\n', pos) + 1
lines = data[:pos].split(b'\r\n')[1:1 + count]
width = sum(int(l[36:40]) for l in lines)
length = width + 3 * ((width + 77) // 78)
records = (len(data) - pos) // length
name = sum(int(l[36:40]) for l in lines[:1])  # NAME follows ID, within the first line
for r in range(every - 1, records, every):
    p = pos + r * length + name
    data[p] = ord('Z') if data[p] != ord('Z') else ord('Y')
open(dst, 'wb').write(data)
PY
}
changed 1000 "$work/heavy-b1000.rec"
changed 1 "$work/heavy-ball.rec"
[ -f "$work/heavy-s2.rec" ] || "$cli" sample 1000000 "$work/heavy-s2.rec" --seed 2 >/dev/null 2>&1
mb="$work/heavy-merge-b.rec"
if [ ! -f "$mb" ]; then
  "$cli" export rec --include-deleted --fields ID,SCORE,NOTE,REGION "$work/heavy-s2.rec" "$out/b.rec" >/dev/null 2>&1
  "$cli" rename-fields "$out/b.rec" SCORE=SCORE2 NOTE=NOTE2 REGION=REGION2 >/dev/null 2>&1
  mv "$out/b.rec" "$mb"
fi
printf 'RECODEBLOCK\r\n  LET NOTE = "checked"\r\nEND\r\n' >"$out/recode.chk"
printf 'CONSISTENCYBLOCK\r\n  CHECK weight (ISBLANK(WEIGHT)) OR (WEIGHT < 150)\r\nEND\r\n' >"$out/consistency.chk"
cat "$a" "$work"/heavy-*.rec >/dev/null  # warm the cache

# job NAME TARGET MEMORY_MB PREP -- COMMAND...: runs it RUNS times and prints a line.
status=0
job() {
  local name=$1 target=$2 memory=$3 prep=$4 r
  shift 5
  local walls=() users=() peak=0
  for ((r = 0; r < runs; r++)); do
    [ -z "$prep" ] || eval "$prep"
    /usr/bin/time -v -o "$out/time.txt" "$@" >/dev/null 2>"$out/err.txt" || true
    walls+=("$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$out/time.txt")")
    users+=("$(awk -F': ' '/User time/ { print $2 }' "$out/time.txt")")
    local kb
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out/time.txt")
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  local wall user
  wall=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  user=$(printf '%s\n' "${users[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  local ratio mb verdict=""
  ratio=$(ratio "$wall" "$cp_wall")
  mb=$(( peak / 1024 ))
  if [ "$target" != - ]; then
    if within "$ratio" "$target"; then verdict="met"; else verdict="MISSED"; status=1; fi
  fi
  if [ "$memory" != - ] && [ "$mb" -gt "$memory" ]; then verdict="$verdict, MEMORY OVER ${memory} MB"; status=1; fi
  printf '%-44s wall %6.2f s  user %6.2f s  %6.1f x cp+sync (target %s)  peak %5d MB  %s\n' \
    "$name" "$wall" "$user" "$ratio" "$target" "$mb" "$verdict"
}

echo "load average before: $(load_average)"
cp_walls=()
for ((r = 0; r < runs; r++)); do
  rm -f "$out/copy.rec"
  measure cp 1 copy_and_sync "$a" "$out/copy.rec"
  cp_walls+=("$wall_cp")
done
rm -f "$out/copy.rec"
cp_wall=$(printf '%s\n' "${cp_walls[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "cp + sync of $(stat -c %s "$a") bytes: median ${cp_wall} s wall (runs: ${cp_walls[*]})"

job "codebook" 6 300 "" -- "$cli" codebook "$a"
job "validate --key ID, 1,000 records differ" 6 400 "" -- "$cli" validate "$a" "$work/heavy-b1000.rec" --key ID
job "validate --key ID, every record differs" 60 400 "" -- "$cli" validate "$a" "$work/heavy-ball.rec" --key ID
job "validate --key ID, every field differs" 60 400 "" -- "$cli" validate "$a" "$work/heavy-s2.rec" --key ID
job "merge --key ID (1,000,000 + 1,000,000)" 10 600 'rm -f "$out"/merged.*' -- \
  "$cli" merge "$a" "$mb" "$out/merged.rec" --key ID --yes
job "recode, one LET" 4 - 'cp "$a" "$out/recoded.rec"; rm -f "$out"/recoded.old.rec "$out"/recoded.not' -- \
  "$cli" recode "$out/recoded.rec" "$out/recode.chk" --yes
for f in sav dta118 xpt; do
  job "export $f" 5 100 'rm -f "$out"/exported.*' -- "$cli" export $f "$a" "$out/exported.$f" --yes
done
job "consistency, one check" 2 - "" -- "$cli" consistency "$a" "$out/consistency.chk"
echo "load average after: $(load_average)"
exit $status
