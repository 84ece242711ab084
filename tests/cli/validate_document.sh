#!/usr/bin/env bash
# Double-entry validation as a web page and a PDF: the counts (records that
# differ, differences per field, the map's cells, the list of differences)
# against pandas over both files read by an independent reader; the page in
# headless chromium, the PDF read by poppler; the exit status as for the text
# report; the text report unchanged.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
lib="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/lib"

"$cli" sample 600 a.rec >/dev/null 2>&1 || fail "sample"
cp a.rec same.rec
# The second entry: a tired hour (AGE of records 100 to 139 keyed anew), a
# few names, and a value holding markup.
"$py" - a.rec b.rec <<'PY'
import random, sys
data = bytearray(open(sys.argv[1], "rb").read())
lines = data.split(b"\r\n")
offset = sum(len(l) + 2 for l in lines[: int(lines[0].split()[0]) + 1])
random.seed(7)
at = lambda record, byte: offset + (record - 1) * 144 + byte
for r in range(100, 140):
    data[at(r, 31) : at(r, 34)] = b"%3d" % random.randint(0, 99)
for r in random.sample(range(1, 601), 25):
    data[at(r, 8) : at(r, 20)] = b"Typo%-8d" % r
data[at(7, 8) : at(7, 20)] = b"<b>&amp;</b>"
open(sys.argv[2], "wb").write(bytes(data))
PY

expect 1 "validate --html of files that differ" -- "$cli" validate a.rec b.rec --key ID --html v.html
expect 1 "validate --pdf" -- "$cli" validate a.rec b.rec --key ID --pdf v.pdf
expect 0 "validate --html of files that agree" -- "$cli" validate a.rec same.rec --key ID --html same.html
contains same.html "The data in the two data files are the same" "agreeing files say so"

PYTHONPATH="$lib" "$py" - a.rec b.rec v.html <<'PY' || fail "the page's counts differ from pandas"
import html, re, sys
import pandas as pd
from rec_reader import read_rec

fields, one = read_rec(sys.argv[1])
_, two = read_rec(sys.argv[2])
page = open(sys.argv[3], encoding="utf-8").read()
a = pd.DataFrame(one).set_index("ID")
b = pd.DataFrame(two).set_index("ID")
common = a.index.intersection(b.index)
diff = a.loc[common] != b.loc[common]
per_field = diff.sum()
per_field = per_field[per_field > 0]
bad = 0

def fail(message):
    global bad
    print("FAIL", message)
    bad += 1

def row_of(caption_text):
    m = re.search(r"<td>" + caption_text + r"</td><td class=\"n\">([^<]*)</td>", page)
    return html.unescape(m.group(1)) if m else None

if row_of("Records in both files") != str(len(common)):
    fail(f"records in both files: {row_of('Records in both files')} vs {len(common)}")
if not (row_of("Records that differ") or "").startswith(f"{int(diff.any(axis=1).sum())} "):
    fail(f"records that differ: {row_of('Records that differ')} vs {int(diff.any(axis=1).sum())}")
# The chart's table: differences per field.
chart = re.search(r"<th scope=\"col\">Field</th><th scope=\"col\">Differences</th>.*?<tbody>(.*?)</tbody>", page, re.S).group(1)
shown = {f: int(n) for f, n in re.findall(r"<tr><td>([^<]*)</td><td class=\"n\">(\d+)</td>", chart)}
if shown != {f: int(n) for f, n in per_field.items()}:
    fail(f"differences per field: page {shown}, pandas {dict(per_field)}")
# The map's cells add up to the same, block by block of 15 records (600 / 40).
m = re.search(r"<th scope=\"col\">Records \(file 1\)</th>(.*?)</tbody>", page, re.S).group(1)
cells = [int(x) for x in re.findall(r"<td class=\"n\">(\d+)</td>", m)]
if sum(cells) != int(per_field.sum()):
    fail(f"map total {sum(cells)} vs {int(per_field.sum())}")
# Every difference is listed with both values, the markup as text.
listed = re.findall(r"<tr><td class=\"n\">\d+</td><td class=\"n\">\d+</td><td>([^<]*)</td><td>([A-Z]+)</td><td>([^<]*)</td><td>([^<]*)</td></tr>", page)
listed = {tuple(html.unescape(x) for x in row) for row in listed}
expected = {(key, field, a.at[key, field], b.at[key, field])
            for field in per_field.index for key in diff.index[diff[field]]}
if listed != expected:
    fail(f"listed differences: {len(listed)} on the page, {len(expected)} by pandas; "
         f"first unlike: {sorted(listed ^ expected)[:3]}")
if "&lt;b&gt;&amp;amp;&lt;/b&gt;" not in page or "<b>&amp;</b>" in page:
    fail("the value holding markup is not shown as text")
sys.exit(1 if bad else 0)
PY

browser=$(command -v chromium || true)
if [ -n "$browser" ]; then
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --dump-dom "file://$PWD/v.html" >dom.html 2>/dev/null
  contains dom.html "Where the differences lie" "the browser shows the map"
  grep -q "<b>" dom.html && fail "a value became markup in the browser"
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1000,1400 \
    --screenshot="$PWD/v.png" "file://$PWD/v.html" >/dev/null 2>&1
  [ "$(stat -c %s v.png 2>/dev/null || echo 0)" -gt 10000 ] || fail "no screenshot of the page"
else
  fail "chromium is not installed (scripts/install-deps installs it)"
fi
pdftotext -layout v.pdf v.txt || fail "pdftotext cannot read the validation"
contains v.txt "Differences per field" "the PDF has the chart"
contains v.txt "Typo" "the PDF lists the differences"

expect 1 "the text report still streams" -- "$cli" validate a.rec b.rec --key ID
contains out.txt "VALIDATE DUPLICATE DATA FILES REPORT" "the text report"
expect 2 "a missing key field" -- "$cli" validate a.rec b.rec --key NOPE --html nope.html
[ ! -e nope.html ] || fail "a page was written for a failed validation"

[ "$failures" -eq 0 ] && echo "validate document: all passed"
exit $((failures > 0))
