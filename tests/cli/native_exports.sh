#!/usr/bin/env bash
# export sav, dta118, xpt and xlsx read by their real consumers (pspp and
# readstat for .sav, pandas for .dta 118 and .xpt, openpyxl for .xlsx) and
# compared with dump and the check file (values, variable labels, value
# labels, missing values, dates, Booleans); .sav and .dta 118 back through our
# import with dump equal; bad input that must leave nothing behind.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
append_records() {  # append_records REC ROWS: ROWS a Python list of ([values in Windows-1252], deleted)
  "$py" - "$1" "$2" <<'PY' || fail "writing the records of $1"
import ast, sys
path, rows = sys.argv[1], ast.literal_eval(sys.argv[2])
lines = open(path, 'rb').read().split(b'\r\n')
count = int(lines[0].split()[0])
fields = [(int(l[32:36]), int(l[36:40])) for l in lines[1:1 + count] if int(l[36:40])]
out = bytearray()
for values, deleted in rows:
    text = b''
    for (kind, length), v in zip(fields, values):
        b = v.encode('cp1252')
        text += b.rjust(length) if kind in (0, 12) or kind >= 100 else b.ljust(length)
    chunks = [text[i:i + 78] for i in range(0, len(text), 78)]
    for i, c in enumerate(chunks):
        out += c + (b'?' if deleted and i == len(chunks) - 1 else b'!') + b'\r\n'
open(path, 'ab').write(out)
PY
}
command -v readstat >/dev/null || { echo "readstat is missing (scripts/install-deps installs it)"; exit 1; }
command -v pspp >/dev/null || { echo "pspp is missing (scripts/install-deps installs it)"; exit 1; }
"$py" -c 'import pandas, openpyxl' || { echo "python3-pandas or python3-openpyxl is missing"; exit 1; }

printf 'Native test\r\nId <IDNUM>\r\nName ____________________\r\nSex #\r\nSmoker <Y>\r\nWeight ###.##\r\nCount ####\r\nBorn <dd/mm/yyyy>\r\nVisit <mm/dd/yyyy>\r\nYmd <yyyy/mm/dd>\r\nLongname01 ##\r\nLongname02 ##\r\n' >t.qes
expect 0 "make" -- "$cli" make t.qes t.rec
append_records t.rec '[
    (["1", "Hansen", "1", "Y", "70.50", "12", "01/01/1960", "02/01/2004", "2001/02/03", "1", "2"], False),
    (["2", "Alder", "2", "N", "", "-3", "31/12/1959", "", "", "", ""], False),
    (["3", "Gone", "1", "Y", "1.00", "4", "15/06/1990", "12/31/1970", "", "", ""], True),
    (["4", "\u00c6r\u00f8 \u20ac", "9", "", "0.00", "9999", "", "02/29/2000", "1999/12/31", "3", "4"], False),
    (["5", "", "8", "", "-2.25", "", "29/02/2000", "", "", "", ""], False),
]'
# SEX: labels (9 labelled too) and the missing values 9 and 8.
printf 'LABELBLOCK\r\n  LABEL sexlab\r\n    1 Male\r\n    2 "Female person"\r\n    9 Unknown\r\n  END\r\nEND\r\n\r\nSEX\r\n  COMMENT LEGAL USE sexlab\r\n  MISSINGVALUE 9 8\r\nEND\r\n' >t.chk
expect 0 "dump" -- "$cli" dump --no-deleted t.rec
cp out.txt dump.txt

for f in sav dta118 xpt xlsx; do
  ext=$f; [ $f = dta118 ] && ext=dta
  expect 0 "export $f" -- "$cli" export $f t.rec t.$ext
  contains err.txt "4 records exported" "export $f message"
  ls | grep -q '\.tmp' && fail "export $f left a temporary file"
done

# .sav: readstat's values and pspp's dictionary and listing.
readstat t.sav rs_sav.csv >/dev/null 2>&1 || fail "readstat reads the .sav"
printf 'GET FILE="t.sav".\nDISPLAY DICTIONARY.\nLIST.\n' >s.sps
pspp -O format=csv -o pspp.csv s.sps >/dev/null 2>&1 || fail "pspp reads the .sav"
# .dta 118: readstat too.
readstat t.dta rs_dta.csv >/dev/null 2>&1 || fail "readstat reads the .dta"

"$py" - dump.txt <<'PY' || fail "real readers see what dump and the check file say"
import csv, datetime, math, sys
import pandas, openpyxl
rows = [l.split('\t') for l in open(sys.argv[1], encoding='utf-8').read().split('\n') if l]
names, rows = rows[0], rows[1:]
def date(text, order):
    if not text: return None
    p = text.split('/')
    y, m, d = {'dmy': (p[2], p[1], p[0]), 'mdy': (p[2], p[0], p[1]), 'ymd': (p[0], p[1], p[2])}[order]
    return datetime.date(int(y), int(m), int(d))
order = {'BORN': 'dmy', 'VISIT': 'mdy', 'YMD': 'ymd'}
def want(name, text):
    if name == 'NAME': return text
    if text == '': return None
    if name == 'SMOKER': return 1 if text == 'Y' else 0
    if name in order: return date(text, order[name])
    return float(text)
def missing(x):
    return x is None or x == '' or (isinstance(x, float) and math.isnan(x)) or x is pandas.NaT
def same(got, exp, where):
    if exp is None:
        assert missing(got), f'{where}: {got!r} is not missing'
    elif isinstance(exp, str):
        assert got == exp, f'{where}: {got!r} != {exp!r}'
    elif isinstance(exp, datetime.date):
        if hasattr(got, 'date'): got = got.date()
        assert got == exp, f'{where}: {got!r} != {exp!r}'
    else:
        assert not missing(got) and abs(float(got) - exp) < 1e-9, f'{where}: {got!r} != {exp!r}'

# readstat on .sav: seconds from 14 Oct 1582 for dates; 9 stays 9 (user-missing).
spss0 = datetime.date(1582, 10, 14)
rs = list(csv.reader(open('rs_sav.csv', encoding='utf-8', newline='')))
assert rs[0] == names, rs[0]
assert len(rs) - 1 == len(rows)
for r, (got, exp) in enumerate(zip(rs[1:], rows)):
    for n, g, e in zip(names, got, exp):
        w = want(n, e)
        if isinstance(w, datetime.date): g = spss0 + datetime.timedelta(seconds=float(g)) if g else None
        elif not isinstance(w, str): g = float(g) if g else None
        same(g, w, f'readstat sav row {r} {n}')

# pspp: labels, user-missing values, date formats and the listing.
p = open('pspp.csv', encoding='utf-8').read()
for text in ('SEX,3,Sex,', ',F1.0,F1.0,9; 8', 'BORN,7,Born,', 'EDATE10', 'ADATE10', 'SDATE10', 'NAME,2,Name,',
             'Sex,1,Male', ',2,Female person', ',9[a],Unknown', '1,Hansen,1,1,70.50,12,01.01.1960,02/01/2004,2001/02/03',
             '4,\u00c6r\u00f8 \u20ac,9,.,.00,9999,.,02/29/2000,1999/12/31', 'Smoker,0,No', ',1,Yes'):
    assert text in p, f'pspp: {text!r} not in\n{p}'

# pandas on .dta 118: values, .a/.b for the missing values, labels.
r = pandas.io.stata.StataReader('t.dta')
df = r.read(convert_categoricals=False, convert_dates=False, convert_missing=True)
stata0 = datetime.date(1960, 1, 1)
lower = [n.lower() for n in names]
assert list(df.columns) == lower, list(df.columns)
for i, exp in enumerate(rows):
    for n, e in zip(names, exp):
        g = df[n.lower()].iloc[i]
        w = want(n, e)
        if n == 'SEX' and e in ('9', '8'):
            assert str(g) == ('.a' if e == '9' else '.b'), f'dta row {i} SEX {g!r}'
            continue
        if isinstance(g, pandas.io.stata.StataMissingValue): g = None
        if isinstance(w, datetime.date) and not missing(g): g = stata0 + datetime.timedelta(days=float(g))
        same(g, w, f'pandas dta row {i} {n}')
r = pandas.io.stata.StataReader('t.dta')
r.read()
assert r.variable_labels()['born'] == 'Born' and r.variable_labels()['name'] == 'Name', r.variable_labels()
vl = r.value_labels()
# 9 keeps its label as a value and as the missing code .a (2147483622 in a
# long); .b, for the unlabelled 8, is labelled with its code
assert vl['sexlab'] == {1: 'Male', 2: 'Female person', 9: 'Unknown', 2147483622: 'Unknown', 2147483623: '8'}, vl
assert vl['qnd_boolean'] == {0: 'No', 1: 'Yes'}, vl

# pandas on .xpt: upper-case names of at most 8 characters, .A/.B missing, SAS dates.
x = pandas.read_sas('t.xpt', format='xport', encoding='cp1252')
xnames = ['ID', 'NAME', 'SEX', 'SMOKER', 'WEIGHT', 'COUNT', 'BORN', 'VISIT', 'YMD', 'LONGNAME', 'LONGNAM1']
assert list(x.columns) == xnames, list(x.columns)
sas0 = datetime.date(1960, 1, 1)
for i, exp in enumerate(rows):
    for n, xn, e in zip(names, xnames, exp):
        g = x[xn].iloc[i]
        w = want(n, e)
        if n == 'SEX' and e in ('9', '8'): w = None
        if isinstance(w, datetime.date) and not missing(g):
            g = g.date() if hasattr(g, 'date') else sas0 + datetime.timedelta(days=float(g))
        same(g, w, f'pandas xpt row {i} {n}')

# openpyxl on .xlsx: a header row, typed cells, date formats.
wb = openpyxl.load_workbook('t.xlsx')
ws = wb.active
cells = list(ws.iter_rows(values_only=True))
assert list(cells[0]) == names, cells[0]
assert len(cells) == len(rows) + 1
for i, exp in enumerate(rows):
    for j, (n, e) in enumerate(zip(names, exp)):
        g = cells[i + 1][j]
        if n == 'SMOKER':
            assert g == (None if e == '' else e == 'Y') and (g is None or isinstance(g, bool)), f'xlsx row {i} {n} {g!r}'
            continue
        if n == 'NAME': assert g == (e or None), f'xlsx row {i} NAME {g!r}'; continue
        w = want(n, e)
        if isinstance(w, float): assert isinstance(g, (int, float)) and not isinstance(g, bool), f'xlsx row {i} {n} {g!r}'
        same(g, w, f'xlsx row {i} {n}')
assert ws.cell(row=2, column=names.index('BORN') + 1).number_format == 'dd/mm/yyyy'
assert ws.cell(row=2, column=names.index('VISIT') + 1).number_format == 'mm/dd/yyyy'
assert ws.cell(row=2, column=names.index('WEIGHT') + 1).number_format == '0.00'
PY

# Round trip through our import: dump equal, labels and missing values in the check file.
for f in sav dta118; do
  ext=$f; [ $f = dta118 ] && ext=dta
  expect 0 "import $f" -- "$cli" import $f t.$ext back_$f.rec
  contains err.txt "4 records imported" "import $f message"
  expect 0 "dump import $f" -- "$cli" dump back_$f.rec
  cmp -s out.txt dump.txt || { fail "round trip of $f: dump differs"; diff dump.txt out.txt; }
  contains back_$f.chk "MISSINGVALUE 9 8" "$f missing values"
  contains back_$f.chk '2  "Female person"' "$f value label"
  contains back_$f.not "Data file created by importing" "$f notes"
done

# A character that Windows-1252 cannot hold stops the import: nothing is written.
"$py" - <<'PY' || fail "writing a .dta 118 with Chinese text"
import pandas
pandas.DataFrame({'name': ['ok', '\u4e2d\u6587'], 'n': [1.0, 2.0]}).to_stata('cjk.dta', version=118, write_index=False)
PY
expect 2 "import of a text Windows-1252 cannot hold" -- "$cli" import dta118 cjk.dta cjk.rec
contains err.txt "Windows-1252 cannot hold" "unconvertible text message"
contains err.txt "Record 2, field NAME" "unconvertible text place"
[ -e cjk.rec ] && fail "unconvertible import left cjk.rec"

# A corrupt .sav: a clear message, exit 2, no data file, an existing one kept.
head -c 300 t.sav >cut.sav
expect 2 "truncated .sav" -- "$cli" import sav cut.sav cut.rec
contains err.txt "could not be imported" "truncated .sav message"
[ -e cut.rec ] && fail "truncated .sav left cut.rec"
printf 'garbage' >junk.sav
cp back_sav.rec keep.rec
expect 2 "not a .sav" -- "$cli" --yes import sav junk.sav keep.rec
cmp -s keep.rec back_sav.rec || fail "a failed import changed an existing data file"

# Values at the edges: every spelling of yes and no, 30 December 1899 (day 0
# of the day count), numbers of 18 digits (held as the nearest double, and
# said so), a text field filled with letters of two UTF-8 bytes, and labels
# outside ASCII (the header of a transport file is ASCII).
printf 'Edge values\r\nOk <Y>\r\nDay <dd/mm/yyyy>\r\nYmd <yyyy/mm/dd>\r\nBig ##################\r\nCity __________\r\nSize Gr\xf6\xdfe ##\r\n' >e.qes
expect 0 "make edge values" -- "$cli" make e.qes e.rec
expect 0 "label edge values" -- "$cli" label --yes e.rec "Größe in Zürich"
append_records e.rec '[
    (["Y", "30/12/1899", "1899/12/30", "123456789012345678", "\u00c6\u00c6\u00c6\u00c6\u00c6\u00c6\u00c6\u00c6\u00c6\u00c6", "1"], False),
    (["1", "31/12/1899", "1899/12/31", "987654321098765432", "Z\u00fcrich", "2"], False),
    (["y", "", "", "123456789012345", "", ""], False),
    (["N", "", "", "", "", ""], False),
    (["n", "", "", "", "", ""], False),
    (["0", "", "", "", "", ""], False),
    (["", "", "", "", "", ""], False),
]'
for f in sav dta118 xpt; do
  ext=$f; [ $f = dta118 ] && ext=dta
  what=SPSS; [ $f = dta118 ] && what=Stata; [ $f = xpt ] && what="SAS transport"
  expect 0 "export $f of edge values" -- "$cli" export $f e.rec e.$ext
  contains err.txt "Numbers of more than 15 digits were rounded in the $what file: BIG (2 values)." "$f rounding note"
done
contains err.txt "became the nearest ASCII letters in the data file label, the label of SIZEGRE." "xpt ASCII header note"
printf 'GET FILE="e.sav".\nDISPLAY DICTIONARY.\nLIST.\n' >e.sps
pspp -O format=csv -o e_pspp.csv e.sps >e_pspp.log 2>&1 || fail "pspp reads the edge .sav"
grep -qi "warning\|error" e_pspp.csv e_pspp.log && { fail "pspp warns about the edge .sav"; cat e_pspp.log; }
"$py" - <<'PY' || fail "real readers see the edge values"
import datetime, math
import pandas
yes = [1, 1, 1, 0, 0, 0, None]
day0, day1 = datetime.date(1899, 12, 30), datetime.date(1899, 12, 31)
big = [123456789012345680, 987654321098765440, 123456789012345, None, None, None, None]
def missing(x):
    return x is None or (isinstance(x, float) and math.isnan(x)) or x is pandas.NaT
def check(where, got, want):
    for i, (g, w) in enumerate(zip(got, want)):
        if w is None: assert missing(g), f'{where} row {i}: {g!r} is not missing'
        elif isinstance(w, datetime.date): assert g == w, f'{where} row {i}: {g!r} != {w!r}'
        else: assert not missing(g) and int(g) == w, f'{where} row {i}: {g!r} != {w!r}'

# pspp: the text variable's print format is as wide as its bytes; the listing.
p = open('e_pspp.csv', encoding='utf-8').read()
for text in ('CITY,5,City,Nominal,Input,10,Left,A20,A20', '1,30.12.1899,1899/12/30,123456789012345680,' + '\u00c6' * 10,
             '1,31.12.1899,1899/12/31,987654321098765440,Z\u00fcrich', '1,.,.,123456789012345,', '0,.,.,.,', '.,.,.,.,'):
    assert text in p, f'pspp: {text!r} not in\n{p}'

# pandas on .dta 118.
d = pandas.read_stata('e.dta', convert_categoricals=False)
check('dta ok', list(d['ok']), yes)
check('dta day', [x.date() if not missing(x) else None for x in d['day']], [day0, day1] + [None] * 5)
check('dta ymd', [x.date() if not missing(x) else None for x in d['ymd']], [day0, day1] + [None] * 5)
check('dta big', list(d['big']), big)
assert list(d['city'])[:2] == ['\u00c6' * 10, 'Z\u00fcrich'], list(d['city'])

# pandas on .xpt: the header reads with any encoding, its labels in ASCII.
x = pandas.read_sas('e.xpt', format='xport', encoding='cp1252')
sas0 = datetime.date(1960, 1, 1)
check('xpt ok', list(x['OK']), yes)
as_date = lambda v: None if missing(v) else (v.date() if hasattr(v, 'date') else sas0 + datetime.timedelta(days=float(v)))
check('xpt day', [as_date(v) for v in x['DAY']], [day0, day1] + [None] * 5)
check('xpt big', list(x['BIG']), big)
assert list(x['CITY'])[:2] == ['\u00c6' * 10, 'Z\u00fcrich'], list(x['CITY'])
r = pandas.read_sas('e.xpt', format='xport', encoding='cp1252', iterator=True)
labels = {f['name'].decode(): f['label'] for f in r.fields}
assert labels['SIZEGRE'] == b'Size Grosse', labels
assert r.member_info['label'] == 'Grosse in Zurich', r.member_info
PY
# readstat on the .sav: the same Booleans and days.
readstat e.sav e_rs.csv >/dev/null 2>&1 || fail "readstat reads the edge .sav"
"$py" - <<'PY' || fail "readstat sees the edge values"
import csv
rows = list(csv.reader(open('e_rs.csv', encoding='utf-8', newline='')))
assert rows[0][:4] == ['OK', 'DAY', 'YMD', 'BIG'], rows[0]
number = lambda t: float(t) if t else None
day0 = 115859 * 86400  # 30 December 1899 in seconds from 14 October 1582
want = [[1, day0, day0, 123456789012345680], [1, day0 + 86400, day0 + 86400, 987654321098765440],
        [1, None, None, 123456789012345], [0, None, None, None], [0, None, None, None], [0, None, None, None],
        [None, None, None, None]]
assert [[number(t) for t in r[:4]] for r in rows[1:]] == want, rows
PY

# Usage errors.
expect 2 "wrong input extension" -- "$cli" import sav t.dta x.rec
expect 2 "--stata-version for dta118" -- "$cli" export dta118 t.rec v.dta --stata-version 8
expect 2 "existing output without --yes" -- "$cli" export sav t.rec t.sav

[ "$failures" -eq 0 ] && echo "native_exports: all passed"
exit $((failures > 0))
