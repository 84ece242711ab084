#!/usr/bin/env bash
# Packing a folder of data files with `quendra-cli archive create` and
# restoring it with `quendra-cli archive restore`, side by side with `zip -r`
# (at the same deflate level, 7) and `unzip` on the same folder (warm cache,
# best of RUNS each). Both sides write their output whole; ours also writes
# each restored file under a temporary name and renames it into place.
# Usage: bench/archive_vs_zip.sh [BUILD_DIR]
#   ARCHIVE_BENCH_MB  size of the folder in MB (default 1024)
#   RUNS              runs of each command (default 3)
#   QUENDRA_CLI       the program (default BUILD_DIR/cli/quendra-cli)
set -euo pipefail
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
mb=${ARCHIVE_BENCH_MB:-1024}
runs=${RUNS:-3}
limit=2
[ -x "$cli" ] || { echo "archive_vs_zip: $cli not built" >&2; exit 2; }
command -v zip > /dev/null && command -v unzip > /dev/null || { echo "archive_vs_zip: zip and unzip needed" >&2; exit 2; }
work=${TMPDIR:-/tmp}/quendra-bench

# The folder: data files of 250,000 records (about 36 MB each), each its own
# seed so that no two compress alike, until the size is reached.
src="$work/archive-${mb}mb"
if [ ! -f "$src.complete" ]; then
  rm -rf "$src"
  mkdir -p "$src"
  seed=1
  while [ "$(du -sm "$src" | cut -f1)" -lt "$mb" ]; do
    "$cli" sample 250000 "$src/data-$seed.rec" --seed "$seed" > /dev/null 2>&1
    seed=$((seed + 1))
  done
  touch "$src.complete"
fi
scratch=$(mktemp -d "$work/archive-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cat "$src"/*.rec > /dev/null  # warm the cache

now() { date +%s%N; }
best() {  # best wall time in microseconds of $runs runs; $1 clears the output before each
  local clear=$1 b=0 t0 t1 d
  shift
  for ((i = 0; i < runs; i++)); do
    eval "$clear"
    t0=$(now); "$@" > /dev/null 2>&1; t1=$(now)
    d=$(( (t1 - t0) / 1000 ))
    if [ $b -eq 0 ] || [ $d -lt $b ]; then b=$d; fi
  done
  echo $b
}

ours="$scratch/ours.zip"
theirs="$scratch/theirs.zip"
create_ours=$(best "rm -f '$ours'" "$cli" archive create "$src" "$ours")
create_zip=$(best "rm -f '$theirs'" bash -c "cd '$src' && zip -q -r -7 '$theirs' .")
[ -s "$ours" ] && [ -s "$theirs" ] || { echo "archive_vs_zip: an archive was not written" >&2; exit 2; }
restore_ours=$(best "rm -rf '$scratch/ours'" "$cli" archive restore "$ours" "$scratch/ours")
restore_unzip=$(best "rm -rf '$scratch/theirs'" unzip -q "$theirs" -d "$scratch/theirs")
# Our restore must give back the folder byte for byte.
diff -r "$src" "$scratch/ours" > /dev/null || { echo "archive_vs_zip: the restored folder differs" >&2; exit 2; }

bytes=$(du -sb "$src" | cut -f1)
files=$(find "$src" -name '*.rec' | wc -l)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }
r_create=$(ratio "$create_ours" "$create_zip")
r_restore=$(ratio "$restore_ours" "$restore_unzip")
echo "folder: $files files, $bytes bytes; archive ours $(stat -c %s "$ours") bytes, zip $(stat -c %s "$theirs") bytes"
echo "create: quendra=${create_ours}us zip=${create_zip}us ratio=${r_create} (limit ${limit})"
echo "restore: quendra=${restore_ours}us unzip=${restore_unzip}us ratio=${r_restore} (limit ${limit})"
status=0
awk -v r="$r_create" -v l="$limit" 'BEGIN { exit !(r <= l) }' || { echo "archive_vs_zip: create is more than ${limit}x zip" >&2; status=1; }
awk -v r="$r_restore" -v l="$limit" 'BEGIN { exit !(r <= l) }' || { echo "archive_vs_zip: restore is more than ${limit}x unzip" >&2; status=1; }
exit $status
