#!/usr/bin/env bash
# The codebook as a web page and a PDF: its figures (counts, quartiles, mean,
# spread, frequencies) against pandas over the records read by an independent
# reader, the page opened in headless chromium, the PDF read by poppler with
# every field's block on one page, and the text codebook left as it was.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
lib="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/lib"

"$cli" sample 400 s.rec >/dev/null 2>&1 || fail "sample"
expect 0 "codebook --html" -- "$cli" codebook s.rec --html s.html
expect 0 "codebook --pdf" -- "$cli" codebook s.rec --pdf s.pdf
expect 0 "the text codebook" -- "$cli" codebook s.rec
cp out.txt text.txt

PYTHONPATH="$lib" "$py" - s.rec s.html <<'PY' || fail "the page's figures differ from pandas"
import html, re, sys
import pandas as pd
from rec_reader import read_rec

fields, records = read_rec(sys.argv[1])
page = open(sys.argv[2], encoding="utf-8").read()
bad = 0

def cells(section, caption):
    """The first data row of the table captioned `caption` in a field's section."""
    m = re.search(r"<caption>" + caption + r"</caption>.*?<tbody>\s*<tr>(.*?)</tr>", section, re.S)
    return [html.unescape(c) for c in re.findall(r"<td[^>]*>(.*?)</td>", m.group(1))] if m else None

sections = {}
for sec in page.split("<section>")[1:]:
    name = re.search(r'<h3 id="field-\d+">([^<]*?)(?: \u2013 [^<]*)?</h3>', sec).group(1)
    sections[name] = sec

def check(what, got, want, tol):
    global bad
    if abs(float(got) - want) > tol:
        print(f"FAIL {what}: page {got}, pandas {want}")
        bad += 1

for name, ftype, width in fields:
    decimals = ftype - 100 if ftype > 100 else 0
    if ftype not in (0, 12) and ftype < 100:
        continue
    values = pd.to_numeric(pd.Series([r[name] for r in records]), errors="coerce").dropna()
    row = cells(sections[name], "Distribution")
    if row is None:
        print(f"FAIL {name}: no distribution table"); bad += 1; continue
    unit = 0.5 * 10 ** -(decimals or 2) + 1e-9  # whole numbers: a quartile between two keeps 2 decimals
    check(f"{name} values", row[0], len(values), 0)
    check(f"{name} minimum", row[1], values.min(), unit)
    for i, q in ((2, 0.25), (3, 0.5), (4, 0.75)):
        check(f"{name} quantile {q}", row[i], values.quantile(q), unit)
    check(f"{name} maximum", row[5], values.max(), unit)
    check(f"{name} mean", row[6], values.mean(), 0.5e-4 + 1e-9)
    check(f"{name} std. dev.", row[7], values.std(ddof=0), 0.5e-4 + 1e-9)

# Frequencies of a few-valued field: the chart's table against value_counts.
counts = pd.Series([r["SEX"] or "." for r in records]).value_counts()
table = re.search(r"Frequencies of SEX</figcaption>.*?<tbody>(.*?)</tbody>", sections["SEX"], re.S).group(1)
for value, count, pct in re.findall(r"<tr><td>([^<]*)</td><td class=\"n\">(\d+)</td><td class=\"n\">([\d.]+)</td></tr>", table):
    check(f"SEX {value}", count, counts[value.split()[0]], 0)
    check(f"SEX {value} %", pct, 100 * counts[value.split()[0]] / len(records), 0.05 + 1e-9)
sys.exit(1 if bad else 0)
PY

browser=$(command -v chromium || true)
if [ -n "$browser" ]; then
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --dump-dom "file://$PWD/s.html" >dom.html 2>/dev/null
  contains dom.html 'id="field-20"' "the browser shows every field"
  grep -c "<svg" dom.html | grep -qv '^0$' || fail "the page has no chart"
else
  fail "chromium is not installed (scripts/install-deps installs it)"
fi

pdftotext -layout s.pdf s.txt || fail "pdftotext cannot read the codebook"
contains s.txt "Histogram of AGE" "the PDF has the histograms"
pages=$(pdfinfo s.pdf | awk '/^Pages:/ {print $2}')
# A field's block begins with its name and ends before the next one: both on one page.
for ((p = 1; p <= pages; p++)); do
  pdftotext -f "$p" -l "$p" s.pdf page.txt
  first=$(grep -m1 -o "^Frequencies of [A-Z]*\|^Histogram of [A-Z]*" page.txt | awk '{print $3}')
  [ -z "$first" ] && continue
  grep -q "^$first – \|^$first$" page.txt || fail "the block of $first is cut by the page break before page $p"
done

expect 0 "the text codebook is unchanged by the documents" -- "$cli" codebook s.rec
cmp -s <(grep -v "Report generated" out.txt) <(grep -v "Report generated" text.txt) || fail "the text codebook changed"

[ "$failures" -eq 0 ] && echo "codebook document: all passed"
exit $((failures > 0))
