#!/usr/bin/env bash
# export stata and import stata: every version's file laid out byte by byte
# as its format says (tests/cli/stata_layout.py, written from the format
# description), read by readstat and pandas where they read that format
# correctly (readstat: data of every version, labels of 110 and 113; Debian's
# pandas 1.5: data of 105, 108 and 113, value labels of 113) and compared with
# dump (values, Booleans in every spelling, variable labels, value labels,
# missing codes), imports of our own exports and of generated files in both
# byte orders, and bad input that must leave nothing behind.
set -uo pipefail
cli=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
gen="$src/tests/fixtures/stata/make_dta.py"
layout="$src/tests/cli/stata_layout.py"
if ! command -v readstat >/dev/null || ! command -v extract_metadata >/dev/null; then
  echo "readstat is missing (scripts/install-deps installs it)"; exit 1
fi

printf 'Stata test\r\nId <IDNUM>\r\nName ____________________\r\nSex #\r\nAnswer #\r\nSmoker <Y>\r\nWeight ###.##\r\nCount ####\r\nBig ##########\r\nBorn <dd/mm/yyyy>\r\nVisit <mm/dd/yyyy>\r\nSndx <S     >\r\n' >t.qes
expect 0 "make" -- "$cli" make t.qes t.rec
"$py" - t.rec <<'PY' || fail "writing the records"
import sys
path = sys.argv[1]
lines = open(path, 'rb').read().split(b'\r\n')
count = int(lines[0].split()[0])
fields = [(int(l[32:36]), int(l[36:40])) for l in lines[1:1 + count] if int(l[36:40])]
rows = [
    (["1", "Hansen", "1", "1", "Y", "70.50", "12", "1234567890", "01/01/1960", "02/01/2004", "H-525"], False),
    (["2", "Alder", "2", "2", "N", "", "-3", "", "31/12/1959", "", ""], False),
    (["3", "Gone", "1", "1", "Y", "1.00", "4", "5", "15/06/1990", "12/31/1970", "G-500"], True),
    (["4", "\u00c6r\u00f8", "9", "8", "1", "0.00", "9999", "-5", "", "02/29/2000", "-000"], False),
    (["5", "", "", "", "", "-2.25", "", "", "29/02/2000", "", ""], False),
    (["6", "Berg", "2", "1", "0", "", "", "", "", "", ""], False),
    (["7", "Dahl", "1", "2", "y", "", "", "", "", "", ""], False),
    (["8", "Eng", "2", "1", "n", "", "", "", "", "", ""], False),
]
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
# Labels: SEX and ANSWER share one set under two spellings; 9 and 8 are missing values.
printf 'LABELBLOCK\r\n  LABEL "yes no"\r\n    1 Male\r\n    2 "Female person"\r\n  END\r\nEND\r\n\r\nSEX\r\n  COMMENT LEGAL USE "yes no"\r\n  MISSINGVALUE 9 8\r\nEND\r\n\r\nANSWER\r\n  COMMENT LEGAL USE "YES NO"\r\n  MISSINGVALUE 9 8\r\nEND\r\n' >t.chk
expect 0 "dump" -- "$cli" dump --no-deleted t.rec
cp out.txt dump.txt

for v in 4 6 7 8; do
  expect 0 "export version $v" -- "$cli" export stata t.rec t$v.dta --stata-version $v
  [ "$v" = 4 ] && contains err.txt "truncated to 8 characters" "version 4 label warning"
  contains err.txt "7 records exported" "export $v message"
  "$py" "$layout" t$v.dta >layout$v.json || fail "version $v is not laid out as its format says"
  readstat t$v.dta readstat$v.csv >/dev/null 2>&1 || fail "readstat reads version $v"
  # readstat reads the 105 and 108 label tables in the later layout, and fails there.
  if [ "$v" -ge 7 ]; then
    extract_metadata t$v.dta meta$v.json >/dev/null 2>&1 || fail "readstat metadata of version $v"
  else
    echo '{}' >meta$v.json
  fi
  "$py" - "$v" dump.txt layout$v.json readstat$v.csv meta$v.json t$v.dta <<'PY' || fail "version $v read by the layout reader, readstat and pandas"
import csv, datetime, json, math, sys
import pandas
v, dump, layout, rcsv, meta, dta = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
rows = [l.split('\t') for l in open(dump, encoding='utf-8').read().split('\n') if l]
names = [n.lower() for n in rows[0]]
rows = rows[1:]
day0 = datetime.date(1960, 1, 1)
def days(text, order):
    if not text: return None
    a, b, y = text.split('/')
    d, m = (int(a), int(b)) if order == 'dmy' else (int(b), int(a))
    return (datetime.date(int(y), m, d) - day0).days
def want(name, text):
    """What a reader must see for a dump value: a number, a text or None (missing)."""
    if name in ('name', 'sndx'): return text
    if name == 'smoker': return None if text == '' else 1 if text in ('Y', 'y', '1') else 0 if text in ('N', 'n', '0') else 'bad'
    if name == 'born': return days(text, 'dmy')
    if name == 'visit': return days(text, 'mdy')
    if text == '': return None
    if v == 8 and name in ('sex', 'answer') and text in ('9', '8'): return None
    return float(text)
def same(got, exp, where):
    if exp is None:
        assert got is None or (isinstance(got, float) and math.isnan(got)) or got == '', f'{where}: {got!r} is not missing'
    elif isinstance(exp, str):
        assert got == exp, f'{where}: {got!r} != {exp!r}'
    else:
        assert got is not None and abs(float(got) - exp) < 1e-9, f'{where}: {got!r} != {exp!r}'
smokers = [want('smoker', r[names.index('smoker')]) for r in rows]
assert (smokers.count(None), smokers.count(0), smokers.count(1)) == (1, 3, 3), f'every spelling is in the data: {smokers}'
# The layout reader: every byte where the format puts it.
lay = json.load(open(layout))
assert lay['format'] == {4: 105, 6: 108, 7: 110, 8: 113}[v], lay['format']
assert lay['nobs'] == len(rows)
variables = {x['name']: x for x in lay['variables']}
assert [x['name'] for x in lay['variables']] == names
assert variables['sex']['type'] == 'byte' and variables['name']['type'] == 'str20' and variables['big']['type'] == 'double'
assert variables['smoker']['format'] == '%1.0f' and variables['weight']['label'] == 'Weight'
missing_texts = {'.'} if v < 8 else {'.', '.a', '.b', '.c'}
for r, (got, exp) in enumerate(zip(lay['rows'], rows)):
    for n, g, e in zip(names, got, exp):
        w = want(n, e)
        if v == 8 and n in ('sex', 'answer') and e in ('9', '8'):
            assert g == {'9': '.a', '8': '.b'}[e], f'layout v{v} row {r} {n}: {g!r}'
            continue
        if w is None and not isinstance(g, str):
            assert False, f'layout v{v} row {r} {n}: {g!r} is not missing'
        if n == 'smoker' and w is None:
            assert g == '.', f'layout v{v} row {r}: an empty Boolean is {g!r}, not "."'
        same(None if g in missing_texts else g, w, f'layout v{v} row {r} {n}')
set_name = 'qnd1' if v < 7 else 'YES_NO'
assert variables['sex']['value_labels'] == set_name and variables['answer']['value_labels'] == set_name
assert lay['value_labels'] == [{'name': set_name, 'entries': [[1, 'Male'], [2, 'Female p' if v == 4 else 'Female person']]}], lay['value_labels']
# readstat: the data of every version, the labels from 110 on.
with open(rcsv, encoding='utf-8', newline='') as f:
    rs = list(csv.reader(f))
assert [n for n in rs[0]] == names, rs[0]
assert len(rs) - 1 == len(rows), 'record count'
for r, (got, exp) in enumerate(zip(rs[1:], rows)):
    for n, g, e in zip(names, got, exp):
        w = want(n, e)
        same(None if g == '' and not isinstance(w, str) else g if isinstance(w, str) else float(g), w, f'readstat v{v} row {r} {n}')
if v >= 7:
    m = json.load(open(meta))
    labels = {x['name']: x.get('label') for x in m['variables']}
    assert labels['name'] == 'Name' and labels['weight'] == 'Weight', labels
    cats = {x['name']: x.get('categories') for x in m['variables']}
    exp_cats = [{'code': 1, 'label': 'Male'}, {'code': 2, 'label': 'Female person'}]
    assert cats['sex'] == exp_cats and cats['answer'] == exp_cats, cats
# pandas 1.5 reads no format 110 and no value labels before 113.
if v != 7:
    r = pandas.io.stata.StataReader(dta)
    df = r.read(convert_categoricals=False, convert_dates=False, convert_missing=(v == 8))
    assert list(df.columns) == names
    for i, exp in enumerate(rows):
        for n, e in zip(names, exp):
            g = df[n].iloc[i]
            w = want(n, e)
            if v == 8 and isinstance(g, pandas.io.stata.StataMissingValue):
                if n == 'smoker':
                    assert str(g) == '.', f'pandas v8 row {i}: an empty Boolean is {g}, not "."'
                g = None
            same(g if isinstance(w, str) or g is None else float(g), w, f'pandas v{v} row {i} {n}')
    assert r.variable_labels()['born'] == 'Born'
    if v == 8:
        assert r.value_labels() == {'YES_NO': {1: 'Male', 2: 'Female person'}}, r.value_labels()
        # the missing values arrive as the extended codes .a and .b
        sex = list(df['sex'])
        assert str(sex[2]) == '.a' and str(list(df['answer'])[2]) == '.b', (sex, list(df['answer']))
PY
done
# What our own import makes of each export.
for v in 4 6 7 8; do
  expect 0 "import version $v" -- "$cli" import stata t$v.dta back$v.rec
  contains err.txt "7 records imported" "import $v message"
  [ -f back$v.chk ] || fail "import $v: no check file"
  contains back$v.not "Data file created by importing Stata file t$v.dta" "import $v notes"
  expect 0 "dump import $v" -- "$cli" dump back$v.rec
  "$py" - dump.txt out.txt "$v" <<'PY' || fail "import of version $v gives the exported values"
import sys
a = [l.split('\t') for l in open(sys.argv[1], encoding='utf-8').read().split('\n') if l]
b = [l.split('\t') for l in open(sys.argv[2], encoding='utf-8').read().split('\n') if l]
v = int(sys.argv[3])
assert len(a) == len(b)
for ra, rb in zip(a[1:], b[1:]):
    d = dict(zip(a[0], ra)); e = dict(zip(b[0], rb))
    for k in ('ID', 'NAME', 'COUNT', 'BIG', 'BORN', 'SNDX'):
        assert d[k] == e[k], (k, d[k], e[k])
    assert (float(d['WEIGHT']) if d['WEIGHT'] else None) == (float(e['WEIGHT']) if e['WEIGHT'] else None)
    if v < 8 or d['SEX'] not in ('9', '8'):
        assert d['SEX'] == e['SEX'], (d['SEX'], e['SEX'])
    else:
        assert e['SEX'] in ('9999', '8888'), e['SEX']
PY
done
contains back7.chk "LABEL yes_no" "imported label set"
contains back4.chk "Female p" "version 4 label tables read back"
contains back6.chk "Female person" "version 6 label tables read back"
contains back8.chk "MISSINGVALUE 9999 8888 7777" "imported missing values"

# Generated files of every dialect in both byte orders.
for f in 105 108 110 111 113; do
  for o in big little; do
    "$py" "$gen" $f $o g.dta || fail "generating $f $o"
    rm -f g.rec g.chk g.not
    expect 0 "import $f $o" -- "$cli" import stata g.dta g.rec
    expect 0 "dump $f $o" -- "$cli" dump g.rec
    printf 'B\tI\tL\tD\tS\tDT\n1\t-300\t123456\t12.50\tOdense\t01/01/1960\n-5\t32000\t-7\t-0.25\tAarhus\t01/02/2004\n' >want.txt
    if [ $f = 113 ]; then printf '8888\t\t\t777777.77\t\t\n' >>want.txt; else printf '\t\t\t\t\t\n' >>want.txt; fi
    cmp -s out.txt want.txt || { fail "values of $f $o"; diff out.txt want.txt; }
    contains g.chk "LABEL yn" "$f $o labels"
    contains g.chk "-5  No" "$f $o label entry"
    expect 0 "info $f $o" -- "$cli" info g.rec
    contains out.txt "Small number" "$f $o variable label"
  done
done

# 105 and 108 files whose label tables have the later layout with a 33-byte
# name, as some programs write them.
for f in 105 108; do
  "$py" "$gen" $f little g.dta later-labels || fail "generating $f with later labels"
  rm -f g.rec g.chk g.not
  expect 0 "import $f with later labels" -- "$cli" import stata g.dta g.rec
  contains g.chk "-5  No" "$f later label entry"
done

# Bad input: a clear message, exit 2 and no data file.
"$py" "$gen" 113 big good.dta
size=$(stat -c %s good.dta)
for cut in 1 3 50 120 200 330 $((size - 30)) $((size - 3)); do
  "$py" "$gen" 113 big cut.dta truncate $cut
  rm -f cut.rec
  expect 2 "truncated at $cut" -- "$cli" import stata cut.dta cut.rec
  [ -e cut.rec ] && fail "truncated at $cut left cut.rec"
  grep -q "Stata file" err.txt || fail "truncated at $cut: no clear message"; 
done
"$py" - good.dta many.dta <<'PY'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
d[6:10] = (1000000).to_bytes(4, 'big')  # more records than the file holds
open(sys.argv[2], 'wb').write(d)
PY
expect 2 "record count beyond the bytes" -- "$cli" import stata many.dta many.rec
contains err.txt "declares 1000000 records" "record count message"
[ -e many.rec ] && fail "record count beyond the bytes left many.rec"
printf 'xyz' >junk.dta
expect 2 "not a Stata file" -- "$cli" import stata junk.dta junk.rec
contains err.txt "Unknown version of Stata file" "junk message"
cp t.rec keep.rec
expect 2 "existing data file" -- "$cli" import stata good.dta keep.rec
cmp -s t.rec keep.rec || fail "an existing data file was touched"
expect 2 "bad version" -- "$cli" export stata t.rec x.dta --stata-version 5x
expect 2 "stata option for text" -- "$cli" export text t.rec x.txt --stata-version 8
[ -e x.dta ] && fail "refused exports left x.dta"
# A command line takes any output name.
expect 0 "output not named .dta" -- "$cli" export stata t.rec x.txt
[ "$(head -c 1 x.txt | od -An -tu1 | tr -d ' ')" = 108 ] || fail "x.txt is no version 6 file"

# An illegal date stops the export and leaves no file.
sed 's/31\/12\/1959/31\/02\/1959/' t.rec >bad.rec
cp t.chk bad.chk
expect 2 "illegal date" -- "$cli" export stata bad.rec bad.dta
contains err.txt "Illegal date found in record # 2, field BORN" "illegal date message"
[ -e bad.dta ] && fail "illegal date left bad.dta"

# Name case.
expect 0 "upper names" -- "$cli" export stata t.rec up.dta --name-case upper --stata-version 8
"$py" -c "import pandas,sys; assert list(pandas.read_stata('up.dta').columns)[:2] == ['ID', 'NAME']" ||
  fail "upper-case names"

[ "$failures" -eq 0 ] && echo "all Stata tests passed"
exit $((failures > 0))
