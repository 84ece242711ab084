#!/usr/bin/env bash
# export, structure and list: text exports read back by real CSV readers
# (Python's csv module and pandas) against dump, the record selection, the
# copy to a new data file, bad input, and the two reports.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The system's Python, where the Debian packages (pandas) are installed.
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

# Every kind of stored value: each field type, empty values, a separator, a
# comma and a quote inside a text, a letter outside ASCII, a deleted record.
printf 'Export test\r\nId <IDNUM>\r\nName ____________________\r\nTown <A          >\r\nSmoker <Y>\r\nWeight ###.##\r\nCount ####\r\nBorn <dd/mm/yyyy>\r\nVisit <mm/dd/yyyy>\r\nEntered <yyyy/mm/dd>\r\nSndx <S     >\r\nRemark ______________________________________________________________________\r\n' >t.qes
expect 0 "make" -- "$cli" make t.qes t.rec
"$py" - t.rec <<'PY' || fail "writing the records"
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
lines = data.split(b'\r\n')
count = int(lines[0].split()[0])
fields = []
for line in lines[1:1 + count]:
    kind, length = int(line[32:36]), int(line[36:40])
    if length:
        fields.append((kind, length))
rows = [
    (["1", "Hansen", "AARHUS", "Y", "70.50", "12", "01/02/1980", "02/01/2004", "2004/02/01", "H-525", "first visit"], False),
    (["2", "Alder; Jr", "", "N", "", "-3", "", "", "", "", "a, comma"], False),
    (["3", 'Say "hi"', "ODENSE", "", "101.25", "", "15/06/1990", "06/15/1990", "1990/06/15", "S-000", '"quoted"'], False),
    (["4", "Gone", "VEJLE", "Y", "1.00", "4", "31/12/1970", "12/31/1970", "1970/12/31", "G-500", "deleted"], True),
    (["5", "\u00c6r\u00f8 ;\"x\"", "", "N", "0.00", "0", "29/02/2000", "02/29/2000", "2000/02/29", "-000", ""], False),
    (["6", "", "", "", "", "", "", "", "", "", ""], False),
]
out = bytearray()
for values, deleted in rows:
    text = b''
    for (kind, length), v in zip(fields, values):
        b = v.encode('cp1252')
        numeric = kind in (0, 12) or kind >= 100
        text += b.rjust(length) if numeric else b.ljust(length)
    chunks = [text[i:i + 78] for i in range(0, len(text), 78)]
    for i, c in enumerate(chunks):
        out += c + (b'?' if deleted and i == len(chunks) - 1 else b'!') + b'\r\n'
open(path, 'ab').write(out)
PY
expect 0 "the test file is sound" -- "$cli" verify t.rec
expect 0 "dump" -- "$cli" dump --no-deleted t.rec
cp out.txt dump.txt

# Read an export with a real CSV reader and compare with dump, value by value.
compare() {  # compare FILE SEPARATOR DESCRIPTION [pandas|pandas-raw]
  "$py" - "$1" "$2" dump.txt "${4:-csv}" <<'PY' || fail "$3"
import csv, sys
path, sep, dump, reader = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
sep = '\t' if sep == 'tab' else sep
want = [l.split('\t') for l in open(dump, encoding='utf-8').read().split('\n') if l != '']
raw = open(path, 'rb').read()
assert raw.endswith(b'\r\n') and b'\n' not in raw.replace(b'\r\n', b''), 'lines end in CR LF'
if reader.startswith('pandas'):
    import pandas
    # Without the qualifier a double quote is data: such a file is read without quote handling.
    quoting = csv.QUOTE_NONE if reader == 'pandas-raw' else csv.QUOTE_MINIMAL
    frame = pandas.read_csv(path, sep=sep, dtype=str, keep_default_na=False, encoding='cp1252', quoting=quoting)
    got = [list(frame.columns)] + frame.values.tolist()
else:
    got = list(csv.reader(open(path, encoding='cp1252', newline=''), delimiter=sep))
if got[0] != [n.upper() for n in want[0]]:
    sys.exit('names: %r' % got[0])
if got[1:] != want[1:]:
    for g, w in zip(got[1:], want[1:]):
        if g != w: print('got ', g, '\nwant', w)
    sys.exit('values differ (%d rows, %d expected)' % (len(got) - 1, len(want) - 1))
PY
}
expect 0 "export text" -- "$cli" export text t.rec t.txt
contains err.txt "5 records exported" "closing message"
contains err.txt "1 records skipped" "closing message counts the deleted record"
compare t.txt ';' "csv module reads the ; export as dump shows it"
compare t.txt ';' "pandas reads the ; export as dump shows it" pandas
expect 0 "export tab, no qualifier" -- "$cli" --yes export text t.rec tab.txt --separator tab --no-qualifier
compare tab.txt tab "pandas reads the tab export" pandas-raw
expect 0 "export comma" -- "$cli" export text t.rec comma.txt --separator ,
compare comma.txt ',' "csv module reads the comma export"
expect 0 "export without names" -- "$cli" export text t.rec nonames --no-names
[ -f nonames.TXT ] || fail "the extension is added to a name without one"
[ "$(wc -l <nonames.TXT)" -eq 5 ] || fail "no name line: 5 lines"

# Record selection, as the first column of the export shows it.
ids() { "$py" -c "import csv,sys; print(' '.join(r[0] for r in list(csv.reader(open(sys.argv[1], encoding='cp1252'), delimiter=';'))[1:]))" "$1"; }
sel() {  # sel "EXPECTED IDS" DESCRIPTION -- options...
  local want=$1 what=$2
  shift 3
  rm -f sel.txt
  expect 0 "$what" -- "$cli" export text t.rec sel.txt "$@"
  [ "$(ids sel.txt)" = "$want" ] || fail "$what: got '$(ids sel.txt)', expected '$want'"
}
sel "1 2 3 5 6" "all but the deleted record" --
sel "1 2 3 4 5 6" "--include-deleted" -- --include-deleted
sel "2 3" "--from 2 --to 4" -- --from 2 --to 4
sel "1 3 4" "filter on a text" -- --include-deleted --filter "(SMOKER='Y') OR (TOWN='ODENSE')"
sel "2 5 6" "ISBLANK guards an empty value" -- --filter "ISBLANK(TOWN)"
sel "5 6" "the fields chosen" -- --fields ID,NAME --filter "(ID > 4)"
[ "$(head -1 sel.txt)" = $'"ID";"NAME"\r' ] || fail "only the chosen fields are named"

# Bad input: a clear message, exit 2, nothing under OUT.
printf 'keep me' >old.txt
expect 2 "an existing OUT needs --yes" -- "$cli" export text t.rec old.txt
[ "$(cat old.txt)" = "keep me" ] || fail "the refused export changed old.txt"
expect 2 "a wrong extension where companion files follow the name" -- "$cli" export spss t.rec t.csv
contains err.txt "Export file must have the extension .SPS" "wrong extension message"
expect 2 "OR without brackets" -- "$cli" export text t.rec f.txt --filter "COLOR=1"
contains err.txt "Please use brackets" "bracket rule"
expect 2 "a filter that does not parse" -- "$cli" export text t.rec f.txt --filter "(COUNT >"
contains err.txt "is not a valid Boolean expression" "filter message"
expect 2 "a filter that fails on an empty value" -- "$cli" export text t.rec f.txt --filter "(COUNT > 1)"
expect 2 "an output folder that does not exist" -- "$cli" export text t.rec no/such/f.txt
contains err.txt "cannot be created" "unwritable output message"
expect 2 "an unknown field" -- "$cli" export text t.rec f.txt --fields ID,NOPE
printf 'COUNT\r\n  RANGE\r\nEND\r\n' >t.chk
expect 2 "a check file with errors" -- "$cli" export text t.rec f.txt
contains err.txt "Errors found in check file" "check file errors are listed"
rm t.chk
[ ! -e f.txt ] || fail "a failed export left f.txt"
leftovers=$(find . -name '.*part-*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "temporary files left behind"

# The copy to a new data file reads back sound, with its labels.
printf 'LABELBLOCK\r\n  LABEL yn\r\n    Y  "Smokes"\r\n    N  No\r\n  END\r\nEND\r\nSMOKER\r\n  COMMENT LEGAL USE yn\r\n  MUSTENTER\r\nEND\r\nNAME\r\n  KEY 1\r\nEND\r\n' >t.chk
expect 0 "export rec" -- "$cli" export rec t.rec --file-order copy.rec
expect 0 "export rec, default name" -- "$cli" export rec t.rec t.new.rec
expect 0 "the new data file verifies clean" -- "$cli" verify copy.rec
expect 0 "its check file reads without errors" -- "$cli" check copy.rec
contains copy.chk "COMMENT LEGAL USE yn" "labels carried over"
grep -q "MUSTENTER\|KEY" copy.chk && fail "other checks are not carried over"
expect 0 "dump of the copy" -- "$cli" dump copy.rec
cmp -s out.txt dump.txt || fail "the copy holds the records dump shows"
expect 0 "index order by NAME" -- "$cli" export text t.rec byname.txt --fields ID
[ "$(ids byname.txt)" = "6 2 1 3 5" ] || fail "index order: got '$(ids byname.txt)'"

# The reports.
expect 0 "structure" -- "$cli" structure t.rec
contains out.txt "Number of records:     6" "structure counts records"
contains out.txt "Checks applied:        Yes" "structure sees the check file"
contains out.txt "Key 1" "structure shows the key"
contains out.txt "yn" "structure shows the label set"
expect 0 "list" -- "$cli" list t.rec --fields NAME,SMOKER --labels --width 60 --columns 2
contains out.txt "Observation 1  (record # 6)" "list in index order"
contains out.txt "Smokes" "list shows labels"
expect 2 "list too narrow" -- "$cli" list t.rec --width 40 --columns 3
contains err.txt "Width of data columns is to narrow" "list dimensions"
expect 0 "export --help" -- "$cli" export --help

[ "$failures" -eq 0 ] && echo "export and reports: all passed"
exit $((failures > 0))
