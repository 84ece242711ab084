#!/usr/bin/env bash
# What Excel, dBase and SPSS readers make of the values that used to go
# wrong: every stored spelling of yes and no (Y y 1, N n 0), dates before
# 1 March 1900 (Excel counts a 29 February 1900), numbers of more than 15
# digits, and SPSS syntax words as field names. xlrd reads the .xls, openpyxl
# the .xlsx, dbfread the .dbf, pspp runs the .sps.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
command -v pspp >/dev/null || { echo "pspp is missing (scripts/install-deps installs it)"; exit 1; }
"$py" -c 'import dbfread, xlrd, openpyxl' || { echo "python3-dbfread, -xlrd or -openpyxl is missing"; exit 1; }

# write_records REC ROWS...: each row a |-separated list of values.
write_records() {
  "$py" - "$@" <<'PY' || fail "writing the records of $1"
import sys
path, rows = sys.argv[1], [r.split('|') for r in sys.argv[2:]]
lines = open(path, 'rb').read().split(b'\r\n')
count = int(lines[0].split()[0])
fields = [(int(l[32:36]), int(l[36:40])) for l in lines[1:1 + count] if int(l[36:40])]
out = bytearray()
for values in rows:
    text = b''
    for (kind, length), v in zip(fields, values):
        b = v.encode('cp1252')
        text += b.rjust(length) if kind in (0, 12) else b.ljust(length)
    chunks = [text[i:i + 78] for i in range(0, len(text), 78)]
    for c in chunks:
        out += c + b'!\r\n'
open(path, 'ab').write(out)
PY
}

printf 'Values\r\n{Id} ##################\r\n{Ok} <Y>\r\n{Born} <dd/mm/yyyy>\r\n{By} #\r\n{To} ___\r\n{With} <Y>\r\n' >v.qes
expect 0 "make" -- "$cli" make v.qes v.rec
write_records v.rec \
  "123456789012345678|Y|01/01/1900|1|abc|1" \
  "12345|y|28/02/1900|2|de|0" \
  "-1234567890123456|1|01/03/1900|||" \
  "|N|15/01/1900|3|f|y" \
  "7|n|31/12/2004|1|g|N" \
  "8|0||2||n" \
  "9||||Y|"
expect 0 "the test file is sound" -- "$cli" verify v.rec
digits_note="Numbers of more than 15 digits, which Excel would round, were written as text: ID (2 values)."

# .xls: Booleans by value, Excel's serials (one less before March 1900), long numbers as text.
expect 0 "export excel" -- "$cli" export excel v.rec v.xls
contains err.txt "$digits_note" "xls note on numbers written as text"
"$py" - <<'PY' >xls.txt 2>&1 || { fail "xlrd"; cat xls.txt; }
import xlrd
b = xlrd.open_workbook('v.xls')
s = b.sheet_by_index(0)
col = lambda c: [s.cell(r, c) for r in range(1, s.nrows)]
assert [c.value for c in col(1)] == [1, 1, 1, 0, 0, 0, ''], col(1)
assert all(c.ctype == xlrd.XL_CELL_BOOLEAN for c in col(1)[:6]), col(1)
assert [c.value for c in col(5)] == [1, 0, '', 1, 0, 0, ''], col(5)  # empty is no answer, not false
assert col(5)[2].ctype == xlrd.XL_CELL_EMPTY, col(5)
born = col(2)
assert [c.value for c in born] == [1, 59, 61, 15, 38352, '', ''], born
assert all(c.ctype == xlrd.XL_CELL_DATE for c in born[:5]), born
assert xlrd.xldate_as_tuple(61, b.datemode)[:3] == (1900, 3, 1)
ids = col(0)
assert [c.value for c in ids] == ['123456789012345678', 12345.0, '-1234567890123456', '', 7.0, 8.0, 9.0], ids
assert [c.ctype for c in ids[:2]] == [xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER], ids
PY

# .xlsx: the same through openpyxl, which reads the serials as dates.
expect 0 "export xlsx" -- "$cli" export xlsx v.rec v.xlsx
contains err.txt "$digits_note" "xlsx note on numbers written as text"
"$py" - <<'PY' >xlsx.txt 2>&1 || { fail "openpyxl"; cat xlsx.txt; }
import openpyxl, datetime
s = openpyxl.load_workbook('v.xlsx').active
rows = list(s.iter_rows(min_row=2, values_only=True))
assert [r[1] for r in rows] == [True, True, True, False, False, False, None], rows
assert [r[5] for r in rows] == [True, False, None, True, False, False, None], rows
d = datetime.datetime
assert [r[2] for r in rows] == [d(1900, 1, 1), d(1900, 2, 28), d(1900, 3, 1), d(1900, 1, 15), d(2004, 12, 31), None, None], rows
assert [r[0] for r in rows] == ['123456789012345678', 12345, '-1234567890123456', None, 7, 8, 9], rows
PY

# .dbf: logicals T, F and ? that dbfread takes.
expect 0 "export dbase" -- "$cli" export dbase v.rec v.dbf
"$py" - <<'PY' >dbf.txt 2>&1 || { fail "dbfread"; cat dbf.txt; }
import dbfread
t = dbfread.DBF('v.dbf', load=True)
assert [r['OK'] for r in t.records] == [True, True, True, False, False, False, None], t.records
assert [r['WITH'] for r in t.records] == [True, False, None, True, False, False, None], t.records
PY

# .sps: pspp runs it with BY, TO and WITH renamed, and the closing message says so.
expect 0 "export spss" -- "$cli" export spss v.rec v.sps
contains err.txt "Variable names SPSS cannot take were renamed: BY as BY_, TO as TO_, WITH as WITH_." "spss rename note"
printf 'INCLUDE FILE="v.sps".\nLIST.\n' >run.sps
pspp -O format=csv -o pspp.csv run.sps >pspp.log 2>&1 || { fail "pspp ran with errors"; cat pspp.log; }
grep -qi "error" pspp.csv && { fail "pspp reported errors"; cat pspp.csv; }
contains pspp.csv "ID,OK,BORN,BY_,TO_,WITH_" "pspp variables"
contains pspp.csv ",Y,01.01.1900,1,abc,Y" "pspp record 1"
contains pspp.csv "12345,Y,28.02.1900,2,de,N" "pspp record 2"
contains pspp.csv "8,N,.,2,,N" "pspp record 6"

# What Excel cannot show as a date stops both exports with the value named, leaving no file.
for bad in 31/12/1899 01/01/0100; do
  rm -f e.rec
  printf '{D} <dd/mm/yyyy>\r\n' >e.qes
  expect 0 "make e" -- "$cli" make e.qes e.rec
  write_records e.rec "01/01/2000" "$bad"
  for kind in excel:xls xlsx:xlsx; do
    expect 2 "export ${kind%:*} of $bad" -- "$cli" export "${kind%:*}" e.rec "e.${kind#*:}"
    contains err.txt "Value $bad in record # 2, field D is before 1 January 1900" "${kind%:*} message for $bad"
    [ ! -e "e.${kind#*:}" ] || fail "export ${kind%:*} of $bad left a file"
  done
done

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "yes/no, early dates, long numbers and SPSS names: all passed"
