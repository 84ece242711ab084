#!/usr/bin/env bash
# Validation of two 1,000,000-record data files paired by key, and the
# codebook of one, side by side with `wc -l` on the same file (warm cache,
# best of 3 runs each). Both walk the records once or a few times: the ratios
# must stay flat as files grow (nothing quadratic in the record count).
set -euo pipefail
dir=${1:-build/bench}
cli="$dir/cli/quendra-cli"
[ -x "$cli" ] || { echo "reports_vs_wc: $cli not built" >&2; exit 2; }
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
first="$work/reports-million.rec"
[ -f "$first" ] || "$cli" sample 1000000 "$first" --seed 1 --keys >/dev/null
second="$work/reports-million-2.rec"
if [ ! -f "$second" ]; then
  cp "$first" "$second"
  [ -f "${first%.rec}.chk" ] && cp "${first%.rec}.chk" "${second%.rec}.chk"
fi
cat "$first" "$second" > /dev/null  # warm the cache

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

wc_time=$(best wc -l "$first")
validate_time=$(best "$cli" validate "$first" "$second" --key ID)
codebook_time=$(best "$cli" codebook "$first")
printf 'wc -l: %.3f s   validate by key: %.3f s (ratio %.1f)   codebook: %.3f s (ratio %.1f)\n' \
  "$wc_time" "$validate_time" "$(echo "$validate_time / $wc_time" | bc -l)" \
  "$codebook_time" "$(echo "$codebook_time / $wc_time" | bc -l)"
