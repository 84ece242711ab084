#!/usr/bin/env bash
# Verifying every record of a 1,000,000-record data file must take at most
# 5 times as long as `wc -l` on the same file (warm cache, best of 3 runs each).
set -euo pipefail
dir=${1:-build/bench}
cli="$dir/cli/quendra-cli"
[ -x "$cli" ] || { echo "verify_vs_wc: $cli not built" >&2; exit 2; }
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
rec="$work/verify-million.rec"
[ -f "$rec" ] || "$cli" sample 1000000 "$rec" --seed 1
cat "$rec" > /dev/null  # warm the cache

best() {  # best wall time in seconds of 3 runs of "$@"
  local best=999999 t
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null || [ $? -eq 1 ]
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    best=$(echo "if ($t < $best) $t else $best" | bc -l)
  done
  echo "$best"
}

wc_time=$(best wc -l "$rec")
verify_time=$(best "$cli" verify "$rec")
ratio=$(echo "$verify_time / $wc_time" | bc -l)
printf 'wc -l: %.3f s   verify: %.3f s   ratio: %.2f (limit 5)\n' "$wc_time" "$verify_time" "$ratio"
if (( $(echo "$ratio > 5" | bc -l) )); then
  echo "verify_vs_wc: verify is more than 5 times slower than wc -l" >&2
  exit 1
fi
