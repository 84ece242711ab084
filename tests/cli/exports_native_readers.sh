#!/usr/bin/env bash
# export dbase, excel, spss and sas read by their real consumers: dbfread
# reads the .dbf (types, widths, values, deleted rows), pspp runs the .sps
# with its data file (values, variable labels, value labels), xlrd reads the
# .xls (numbers, dates as dates, texts, Booleans); import dbase brings the
# table back; bad input leaves nothing behind.
set -uo pipefail
cli=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
command -v pspp >/dev/null || { echo "pspp is missing (scripts/install-deps installs it)"; exit 1; }
"$py" -c 'import dbfread, xlrd' || { echo "python3-dbfread or python3-xlrd is missing (scripts/install-deps)"; exit 1; }

# A data file of every exported type; record 3 is deleted.
printf 'Native readers\r\nId <IDNUM>\r\nName of person ____________\r\nSex #\r\nSmoker <Y>\r\nWeight ###.##\r\nBorn <dd/mm/yyyy>\r\nVisit <mm/dd/yyyy>\r\nShort <dd/mm/yy>\r\nPlace <yyyy/mm/dd>\r\n' >t.qes
expect 0 "make" -- "$cli" make t.qes t.rec
expect 0 "label" -- "$cli" label --yes t.rec "Native readers"
"$py" - t.rec <<'PY' || fail "writing the records"
import sys
path = sys.argv[1]
lines = open(path, 'rb').read().split(b'\r\n')
count = int(lines[0].split()[0])
fields = [(int(l[32:36]), int(l[36:40])) for l in lines[1:1 + count] if int(l[36:40])]
rows = [
    (["1", "Hansen", "1", "Y", "70.50", "01/02/1960", "01/31/2004", "05/06/49", "2004/01/31"], False),
    (["2", "Alder", "2", "N", "", "31/12/1959", "", "05/06/50", ""], False),
    (["3", "Gone", "1", "Y", "1.00", "", "", "", ""], True),
    (["4", "\u00c6r\u00f8", "", "", "-2.25", "29/02/2000", "02/29/2000", "", "1999/12/31"], False),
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
printf 'LABELBLOCK\r\n  LABEL sexes\r\n    1 Male\r\n    2 "Female person"\r\n  END\r\nEND\r\n\r\nSEX\r\n  COMMENT LEGAL USE sexes\r\nEND\r\n' >t.chk

# dBase: dbfread sees the types, widths, decimals, values and the deleted row.
expect 0 "export dbase" -- "$cli" export dbase t.rec t.dbf --include-deleted
"$py" - <<'PY' >dbf.txt 2>&1 || { fail "dbfread"; cat dbf.txt; }
import dbfread, datetime
t = dbfread.DBF('t.dbf', encoding='cp1252', load=True)
fields = [(f.name, f.type, f.length, f.decimal_count) for f in t.fields]
assert fields == [('ID', 'N', 5, 0), ('NAMEPERSON', 'C', 12, 0), ('SEX', 'N', 1, 0), ('SMOKER', 'L', 1, 0),
                  ('WEIGHT', 'N', 6, 2), ('BORN', 'D', 8, 0), ('VISIT', 'D', 8, 0), ('SHORT', 'D', 8, 0),
                  ('PLACE', 'D', 8, 0)], fields
d = datetime.date
rows = [list(r.values()) for r in t.records]
assert rows == [
    [1, 'Hansen', 1, True, 70.5, d(1960, 2, 1), d(2004, 1, 31), d(2049, 6, 5), d(2004, 1, 31)],
    [2, 'Alder', 2, False, None, d(1959, 12, 31), None, d(1950, 6, 5), None],
    [4, '\u00c6r\u00f8', None, None, -2.25, d(2000, 2, 29), d(2000, 2, 29), None, d(1999, 12, 31)],
], rows
deleted = [list(r.values()) for r in t.deleted]
assert deleted == [[3, 'Gone', 1, True, 1.0, None, None, None, None]], deleted
PY
expect 0 "export dbase without deleted" -- "$cli" export dbase t.rec t2.dbf
"$py" -c "import dbfread; t = dbfread.DBF('t2.dbf', load=True); assert len(t.records) == 3 and not t.deleted" ||
  fail "the record count of a table without the deleted record"

# dBase import of our own table: the same values, the deleted record still deleted.
expect 0 "import dbase" -- "$cli" import dbase t.dbf back.rec
contains err.txt "4 records were imported" "import message"
expect 0 "dump back" -- "$cli" dump back.rec
contains out.txt $'1\tHansen\t1\tY\t70.50\t01/02/1960\t31/01/2004\t05/06/2049\t31/01/2004' "imported record 1"
expect 0 "dump back without deleted" -- "$cli" dump --no-deleted back.rec
grep -q Gone out.txt && fail "the deleted record came back undeleted"
expect 0 "import dbase ymd" -- "$cli" import dbase t.dbf back2.rec --dates reverse
expect 0 "dump back2" -- "$cli" dump back2.rec
contains out.txt "1960/02/01" "reverse dates"

# Bad tables: a clear message, exit 2, nothing under the name.
printf 'old' >bad.rec
head -c 200 t.dbf >short.dbf
expect 2 "truncated table" -- "$cli" import dbase short.dbf bad.rec --yes
contains err.txt "damaged" "truncated table message"
printf '0garbage' >zero.dbf
expect 2 "not a table" -- "$cli" import dbase zero.dbf bad.rec --yes
contains err.txt "is not a dBase III or IV file." "not a table message"
[ "$(cat bad.rec)" = old ] || fail "a failed import touched the existing data file"

# SPSS: pspp runs the command file and lists the data and the dictionary.
expect 0 "export spss" -- "$cli" export spss t.rec t.sps
printf 'INCLUDE FILE="t.sps".\nLIST.\nDISPLAY LABELS.\nDISPLAY DICTIONARY.\nDISPLAY FILE LABEL.\n' >run.sps
pspp -O format=csv -o pspp.csv run.sps >pspp.log 2>&1 || { fail "pspp ran with errors"; cat pspp.log; }
grep -qi "error" pspp.csv && { fail "pspp reported errors"; cat pspp.csv; }
contains pspp.csv "1,Hansen,1,Y,70.50,01.02.1960,01/31/2004,05.06.2049,01/31/2004" "pspp record 1"
contains pspp.csv "2,Alder,2,N,." "pspp record 2"
contains pspp.csv "4,$(printf '\xc6r\xf8' | iconv -f cp1252 -t utf-8)" "pspp record 4"
grep -q "Gone" pspp.csv && fail "pspp listed the deleted record"
contains pspp.csv "SEX,1,Male" "pspp value label 1"
contains pspp.csv ",2,Female person" "pspp value label 2"
contains pspp.csv "Native readers" "pspp file label"
contains pspp.csv "NAMEPERS,2,Name of person" "pspp variable label"

# SAS: the data file matches the INPUT columns (no SAS here; the text is tested in the unit tests).
expect 0 "export sas" -- "$cli" export sas t.rec t.sas --yes
contains t.sas "  INFILE \"t.txt\";" "sas infile"
contains t.sas "VALUE SEXES" "sas value labels"

# Excel: xlrd reads the 2.x sheet; dates are dates.
expect 0 "export excel" -- "$cli" export excel t.rec t.xls
"$py" - <<'PY' >xls.txt 2>&1 || { fail "xlrd"; cat xls.txt; }
import xlrd
b = xlrd.open_workbook('t.xls')
s = b.sheet_by_index(0)
assert b.biff_version == 20, b.biff_version
assert (s.nrows, s.ncols) == (4, 9), (s.nrows, s.ncols)
assert s.row_values(0) == ['ID', 'NAMEPERSON', 'SEX', 'SMOKER', 'WEIGHT', 'BORN', 'VISIT', 'SHORT', 'PLACE']
D, N, T, B, E = xlrd.XL_CELL_DATE, xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_TEXT, xlrd.XL_CELL_BOOLEAN, xlrd.XL_CELL_EMPTY
assert [c.ctype for c in s.row(1)] == [N, T, N, B, N, D, D, D, D], s.row(1)
def day(v): return xlrd.xldate_as_tuple(v, b.datemode)[:3]
r = s.row_values(1)
assert r[:5] == [1.0, 'Hansen', 1.0, 1, 70.5], r
assert [day(v) for v in r[5:]] == [(1960, 2, 1), (2004, 1, 31), (2049, 6, 5), (2004, 1, 31)], r
assert [c.ctype for c in s.row(2)] == [N, T, N, B, E, D, E, D, E], s.row(2)
assert s.cell_value(2, 3) == 0
r = s.row_values(3)
assert r[0] == 4.0 and r[1] == '\u00c6r\u00f8' and r[4] == -2.25, r
assert s.cell_type(3, 2) == E and s.cell_type(3, 3) == E and day(r[5]) == (2000, 2, 29)
PY

# 30 December 1899 (day 0 of the day count) is a date like any other in the
# SPSS data file, which writes year-first dates month first.
printf 'Day zero\r\nPlace <yyyy/mm/dd>\r\n' >z.qes
expect 0 "make day zero" -- "$cli" make z.qes z.rec
printf '1899/12/30!\r\n1899/12/31!\r\n' >>z.rec
expect 0 "export spss of day zero" -- "$cli" export spss z.rec z.sps
printf 'INCLUDE FILE="z.sps".\nLIST.\n' >z_run.sps
pspp -O format=csv -o z.csv z_run.sps >z.log 2>&1 || { fail "pspp ran the day zero file with errors"; cat z.log; }
contains z.csv "12/30/1899" "pspp reads 30 December 1899"
contains z.csv "12/31/1899" "pspp reads 31 December 1899"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "all native reader checks passed"
