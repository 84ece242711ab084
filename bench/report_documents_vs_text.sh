#!/usr/bin/env bash
# The codebook and the validation as a web page and a PDF, side by side with
# the text codebook and report of the same 1,000,000-record file (best of 3
# runs, warm cache), and the peak memory of each: the documents add only their
# own writing (target: the web-page codebook within 1.5 times the text one),
# and their memory does not grow with the records (the 100,000-record file's
# peak is printed beside the million's).
set -euo pipefail
dir=${1:-build/bench}
cli="$dir/cli/quendra-cli"
[ -x "$cli" ] || { echo "report_documents_vs_text: $cli not built" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.bash"
work=${TMPDIR:-/tmp}/quendra-bench
mkdir -p "$work"
million="$work/documents-million.rec"
small="$work/documents-100k.rec"
[ -f "$million" ] || "$cli" sample 1000000 "$million" --seed 1 --keys >/dev/null
[ -f "$small" ] || "$cli" sample 100000 "$small" --seed 1 --keys >/dev/null
second="$work/documents-million-2.rec"
[ -f "$second" ] || cp "$million" "$second"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat "$million" "$second" "$small" >/dev/null

# peak KB of one run of "$@"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

measure text 3 "$cli" codebook "$million"
measure html 3 "$cli" --yes codebook "$million" --html "$out/c.html"
measure pdf 3 "$cli" --yes codebook "$million" --pdf "$out/c.pdf"
ACCEPT="0 1" measure vtext 3 "$cli" validate "$million" "$second" --key ID
ACCEPT="0 1" measure vhtml 3 "$cli" --yes validate "$million" "$second" --key ID --html "$out/v.html"

echo "machine load: $(load_average)"
printf '%-28s %8s %8s %7s %10s %10s\n' job wall cpu ratio "peak 1M" "peak 100k"
row() {  # NAME WALL CPU BASE_WALL PEAK_ARGS... (the codebook rows also on the 100,000-record file)
  local name=$1 w=$2 c=$3 base=$4
  shift 4
  local big small_peak=-
  big=$(peak "$@")
  [[ "$name" == codebook* ]] && small_peak=$(peak "${@//$million/$small}")
  printf '%-28s %7ss %7ss %7s %8s KB %8s KB\n' "$name" "$w" "$c" "$(ratio "$w" "$base")" "$big" "$small_peak"
}
row "codebook (text)" "$wall_text" "$cpu_text" "$wall_text" "$cli" codebook "$million"
row "codebook --html" "$wall_html" "$cpu_html" "$wall_text" "$cli" --yes codebook "$million" --html "$out/c.html"
row "codebook --pdf" "$wall_pdf" "$cpu_pdf" "$wall_text" "$cli" --yes codebook "$million" --pdf "$out/c.pdf"
row "validate (text, alike)" "$wall_vtext" "$cpu_vtext" "$wall_vtext" "$cli" validate "$million" "$second" --key ID
row "validate --html (alike)" "$wall_vhtml" "$cpu_vhtml" "$wall_vtext" "$cli" --yes validate "$million" "$second" --key ID --html "$out/v.html"
r=$(ratio "$wall_html" "$wall_text")
within "$r" 1.5 && echo "codebook --html within 1.5 x the text codebook: met ($r)" ||
  echo "codebook --html within 1.5 x the text codebook: NOT met ($r)"
