#!/usr/bin/env bash
# Text import of a 1,000,000-line file and merge of two 1,000,000-record data
# files by one key, each side by side with `wc -l` on the same input (warm
# cache, best of RUNS). The merge is also timed at 250,000 and 500,000
# records: its time per record must stay flat (nothing quadratic; the script
# fails when a record costs more than twice as much at 1,000,000).
#  - import: the sample's text export (`;`, names on the first line, texts in
#    quotes) without VISIT and ENTERED, whose dates are in other orders than
#    the import's one, read back with a questionnaire of those 18 fields;
#  - merge: A is the sample, B another sample's ID and three fields under new
#    names, in the same ID order (every key has its partner).
# Usage: bench/import_merge_vs_wc.sh [BUILD_DIR]   (QUENDRA_CLI overrides the
# program; RUNS the number of runs, the best one counted)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/timing.bash"
dir=${1:-build/bench}
cli=${QUENDRA_CLI:-$dir/cli/quendra-cli}
runs=${RUNS:-3}
[ -x "$cli" ] || { echo "import_merge_vs_wc: $cli not built" >&2; exit 2; }
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fields=ID,NAME,CITY,SEX,AGE,WEIGHT,HEIGHT,BIRTH,SCORE,SMOKER,CODE,NOTE,SNDX,GRP,RATE,CHECKED,REGION,CONSENT

rec="$work/export-million.rec"
[ -f "$rec" ] || "$cli" sample 1000000 "$rec" --seed 1 2>/dev/null
txt="$work/import-million.txt"
qes="$work/import-million.qes"
if [ ! -f "$txt" ] || [ ! -f "$qes" ]; then
  "$cli" export text --include-deleted --fields $fields "$rec" "$out/all.txt" >/dev/null 2>&1
  "$cli" export rec --fields $fields --to 1 "$rec" "$out/shape.rec" >/dev/null 2>&1
  "$cli" to-qes "$out/shape.rec" "$out/shape.qes" >/dev/null 2>&1
  mv "$out/shape.qes" "$qes"
  mv "$out/all.txt" "$txt"
fi

# merge-a-N.rec and merge-b-N.rec, made once.
merge_files() {
  local n=$1 a="$work/merge-a-$1.rec" b="$work/merge-b-$1.rec"
  [ -f "$a" ] || "$cli" sample "$n" "$a" --seed 1 >/dev/null 2>&1
  if [ ! -f "$b" ]; then
    rm -rf "$out/b" && mkdir "$out/b"
    "$cli" sample "$n" "$out/b/s.rec" --seed 2 >/dev/null 2>&1
    "$cli" export rec --include-deleted --fields ID,SCORE,NOTE,REGION "$out/b/s.rec" "$out/b/b.rec" >/dev/null 2>&1
    "$cli" rename-fields "$out/b/b.rec" SCORE=SCORE2 NOTE=NOTE2 REGION=REGION2 >/dev/null 2>&1
    mv "$out/b/b.rec" "$b"
    rm -rf "$out/b"
  fi
}
for n in 250000 500000 1000000; do merge_files $n; done
cat "$txt" "$work"/merge-[ab]-1000000.rec >/dev/null  # warm the cache
echo "load average before: $(load_average)"

measure wct "$runs" wc -l "$txt"
PREP='rm -f "$out"/imported.*' measure imp "$runs" "$cli" import text "$qes" "$txt" "$out/imported.rec" --skip-first-line
imported=$("$cli" info "$out/imported.rec" | awk -F'\t' '$1 == "Records:" { print $2 }')
[ "$imported" = 1000000 ] || { echo "import_merge_vs_wc: $imported records imported" >&2; exit 1; }
echo "wc -l of the text ($(stat -c %s "$txt") bytes): ${wall_wct} s wall, ${cpu_wct} s CPU"
echo "import text: ${wall_imp} s wall, ${cpu_imp} s CPU; ratio $(ratio "$wall_imp" "$wall_wct") to wc -l"

for n in 250000 500000 1000000; do
  a="$work/merge-a-$n.rec" b="$work/merge-b-$n.rec"
  cat "$a" "$b" >/dev/null
  measure wcm "$runs" wc -l "$a" "$b"
  PREP='rm -f "$out"/merged.*' measure mrg "$runs" "$cli" merge "$a" "$b" "$out/merged.rec" --key ID
  merged=$("$cli" info "$out/merged.rec" | awk -F'\t' '$1 == "Records:" { print $2 }')
  per=$(awk -v t="$wall_mrg" -v n="$n" 'BEGIN { printf "%.2f", t * 1e6 / n }')
  echo "merge of $n + $n records ($merged merged): ${wall_mrg} s wall, ${cpu_mrg} s CPU, ${per} us a record;" \
       "wc -l of A and B ${wall_wcm} s; ratio $(ratio "$wall_mrg" "$wall_wcm")"
  first_per=${first_per:-$per}
done
echo "load average after: $(load_average)"
# Linear: a record of the largest merge may cost a little more (caches), not twice as much.
growth=$(ratio "$per" "$first_per")
echo "time per merged record at 1,000,000 against 250,000: ${growth} x (limit 2)"
within "$growth" 2 || { echo "import_merge_vs_wc: the merge grows faster than its record count" >&2; exit 1; }
