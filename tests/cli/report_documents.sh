#!/usr/bin/env bash
# Reports as web pages and PDFs (--html, --pdf) of structure and list: the page
# opened in a real browser (headless chromium: its text, no script run from a
# hostile label, a screenshot), the PDF read by poppler (its words, its fonts
# embedded), and the refusals (both options, an existing file without --yes).
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
src="$2/tests/fixtures/reports"
cp "$src/survey.rec" .
# A value label written to break out of the page's markup.
sed 's|    2 Female|    2 "<script>document.title=1</script><img src=x onerror=alert(1)> \&amp; F"|' "$src/survey.chk" >survey.chk

browser=$(command -v chromium || command -v chromium-browser || true)
# dom FILE: the page as the browser built it (scripts would have run by then).
dom() { timeout 120 "$browser" --headless --no-sandbox --disable-gpu --dump-dom "file://$PWD/$1" 2>/dev/null; }

expect 0 "structure --html" -- "$cli" structure survey.rec --html structure.html
expect 0 "list --labels --html" -- "$cli" list survey.rec --labels --html list.html
if [ -n "$browser" ]; then
  dom structure.html >structure.dom
  contains structure.dom "Survey for codebook tests" "the browser shows the file label"
  contains structure.dom "&lt;script&gt;document.title=1&lt;/script&gt;" "the hostile label is text"
  grep -q "<script\|<img" structure.dom && fail "the hostile label became markup"
  grep -q "<title>1</title>" structure.dom && fail "a script of the label ran"
  dom list.html >list.dom
  contains list.dom "<td>Rasmus</td>" "the list holds the values"
  contains list.dom ">Male</td>" "the list shows value labels"
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1000,800 \
    --screenshot="$PWD/structure.png" "file://$PWD/structure.html" >/dev/null 2>&1
  [ "$(stat -c %s structure.png 2>/dev/null || echo 0)" -gt 10000 ] || fail "no screenshot of the page"
  [ -n "${QUENDRA_ARTIFACTS:-}" ] && cp structure.png "$QUENDRA_ARTIFACTS/" 2>/dev/null
else
  fail "chromium is not installed (scripts/install-deps installs it)"
fi

expect 0 "structure --pdf" -- "$cli" structure survey.rec --pdf structure.pdf
expect 0 "list --pdf" -- "$cli" list survey.rec --pdf list.pdf
pdftotext -layout structure.pdf structure.txt || fail "pdftotext cannot read the structure"
contains structure.txt "sexlabels: 1 = Male; 2 = <script>" "the PDF holds the value labels as text"
pdftotext -layout list.pdf list.txt || fail "pdftotext cannot read the list"
contains list.txt "Rasmus" "the PDF list holds the values"
pdffonts list.pdf >fonts.txt
awk 'NR > 2 && $0 !~ / yes +(yes|no) +(yes|no) / {bad = 1} END {exit bad}' fonts.txt ||
  { fail "a font is not embedded"; cat fonts.txt; }

expect 2 "an existing file is kept without --yes" -- "$cli" structure survey.rec --html structure.html
contains err.txt "--yes" "the refusal names --yes"
expect 0 "--yes replaces it" -- "$cli" --yes structure survey.rec --pdf structure.pdf
expect 2 "--html and --pdf together" -- "$cli" list survey.rec --html a.html --pdf a.pdf
[ ! -e a.html ] && [ ! -e a.pdf ] || fail "a file was written after a usage error"
expect 2 "a missing data file" -- "$cli" structure none.rec --html none.html
[ ! -e none.html ] || fail "a page was written for a missing data file"
ls | grep -q -- "-work\|\.tmp" && fail "a work file was left: $(ls)"

[ "$failures" -eq 0 ] && echo "report documents: all passed"
exit $((failures > 0))
