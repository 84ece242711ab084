# Sourced by the bench scripts that time whole commands side by side.
# Not a benchmark itself (run-all runs only *.sh).
#
#   measure NAME RUNS COMMAND [ARGS...]
# runs COMMAND (a program or a shell function) RUNS times, first running the
# shell code in $PREP (untimed) before each run, and sets
#   wall_NAME  the best wall time in seconds,
#   cpu_NAME   user + system CPU seconds of that same run.
# Output and messages of COMMAND are discarded; exit statuses listed in
# $ACCEPT (default "0") count as success, any other stops the script.
#
#   ratio A B   prints A / B with two decimals.
#   within R LIMIT   true when R <= LIMIT.
measure() {
  local name=$1 runs=$2 r w u s status best_w="" best_c=""
  shift 2
  local tfile
  tfile=$(mktemp)
  for ((r = 0; r < runs; r++)); do
    [ -z "${PREP:-}" ] || eval "$PREP"
    status=0
    {
      local TIMEFORMAT='%R %U %S'
      time "$@" >/dev/null 2>&1
    } 2>"$tfile" || status=$?
    if [[ " ${ACCEPT:-0} " != *" $status "* ]]; then
      rm -f "$tfile"
      echo "measure: '$*' exited with $status" >&2
      exit 2
    fi
    read -r w u s <"$tfile"
    if [ -z "$best_w" ] || awk -v a="$w" -v b="$best_w" 'BEGIN { exit !(a < b) }'; then
      best_w=$w
      best_c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    fi
  done
  rm -f "$tfile"
  printf -v "wall_$name" '%s' "$best_w"
  printf -v "cpu_$name" '%s' "$best_c"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.001) }'; }
within() { awk -v r="$1" -v l="$2" 'BEGIN { exit !(r <= l) }'; }

# cp of a file and sync of the copy: the floor of reading it all and writing it.
copy_and_sync() { cp "$1" "$2" && sync "$2"; }

load_average() { cut -d' ' -f1-3 /proc/loadavg; }
