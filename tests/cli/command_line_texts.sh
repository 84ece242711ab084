#!/usr/bin/env bash
# Texts typed on the command line (labels, filters, field names) reach the
# data files as Windows-1252 like the window's; a label naming a header mark
# stays a label; text export: any output name, UTF-8 for pandas on request,
# --no-qualifier values read back by import text --quotes none; a field
# exported twice is refused; an upper-case field is imported in upper case.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
header_is() {  # header_is REC PYTHON-BYTES DESCRIPTION
  "$py" -c "import sys; h = open(sys.argv[1], 'rb').readline().rstrip(b'\r\n'); sys.exit(h != $2)" "$1" ||
    { fail "$3: header $(head -1 "$1" | od -c | head -2)"; }
}
same_dump() {  # same_dump A.rec B.rec DESCRIPTION
  "$cli" dump "$1" >a.dump 2>/dev/null
  "$cli" dump "$2" >b.dump 2>/dev/null
  [ -s a.dump ] && cmp -s a.dump b.dump || { fail "$3: $1 and $2 differ"; diff a.dump b.dump | head -5; }
}
"$py" -c 'import pandas' || { echo "python3-pandas is missing (scripts/install-deps)"; exit 1; }

printf 'Id ###\r\nCity <A          >\r\nNote ____________________\r\n' >t.qes

# Labels: converted from the terminal's UTF-8, refused when Windows-1252 has no form for a letter.
expect 0 "make --label" -- "$cli" make --label "Zürich visits" t.qes t.rec
header_is t.rec "b'3 1 Filelabel: Z\xfcrich visits'" "make --label"
expect 0 "info" -- "$cli" info t.rec
contains out.txt "Label:	Zürich visits" "the label reads back"
expect 2 "make --label outside Windows-1252" -- "$cli" make --label "Ωmega" t.qes omega.rec
contains err.txt "Windows-1252" "the refusal names the character set"
[ ! -e omega.rec ] || fail "a refused label made a data file"
expect 2 "label over 50 characters" -- "$cli" make --label "$(printf 'é%.0s' {1..51})" t.qes long.rec
[ ! -e long.rec ] || fail "a label too long made a data file"

# A label holding the header's mark word keeps automatic names.
expect 0 "label naming VLAB" -- "$cli" label --yes t.rec "Wave VLAB 2"
expect 0 "info after label" -- "$cli" info t.rec
contains out.txt "Field names:	automatic" "a label naming VLAB"

# Text import: the label and an upper-case field; verify finds nothing.
printf '1\tparis\tHe said "hi"\r\n2\tZ\xc3\xbcrich\ta;b\r\n3\tnice\t"quoted" start\r\n' >in.txt
iconv -f utf-8 -t cp1252 in.txt >in1252.txt
expect 0 "import text --label" -- "$cli" import text t.qes in1252.txt s.rec --separator tab --quotes none --label "Café €"
header_is s.rec "b'3 1 Filelabel: Caf\xe9 \x80'" "import text --label"
expect 0 "verify the imported upper-case field" -- "$cli" verify s.rec
expect 0 "dump" -- "$cli" dump s.rec
contains out.txt "PARIS" "paris in upper case"
contains out.txt "ZüRICH" "only a to z change case, as in entry"

# Filters and field names are converted too.
expect 0 "filter with a letter outside ASCII" -- "$cli" export text s.rec f.txt --filter "CITY='ZüRICH'" --fields "ID,CITY" --no-names
[ "$(cat f.txt)" = "$(printf '2;"Z\xfcRICH"\r')" ] || { fail "filter on Windows-1252 values"; od -c f.txt | head; }

# A field named twice is refused by the export's validation, nothing written.
expect 2 "export --fields with a repeat" -- "$cli" export text s.rec twice.txt --fields ID,CITY,ID
contains err.txt "The field ID is selected more than once" "repeated field named"
[ ! -e twice.txt ] || fail "a repeated field wrote a file"
expect 2 "export rec with a repeat" -- "$cli" export rec s.rec twice.rec --fields NOTE,NOTE
[ ! -e twice.rec ] || fail "a repeated field wrote a data file"

# Any output name; Windows-1252 by default, UTF-8 with or without byte-order mark for pandas.
expect 0 "export text to .csv" -- "$cli" export text s.rec s1252.csv
expect 0 "export text utf-8" -- "$cli" export text s.rec s8.csv --encoding utf-8
expect 0 "export text utf-8 with mark" -- "$cli" export text s.rec s8bom.csv --encoding utf-8-bom
expect 2 "unknown encoding" -- "$cli" export text s.rec bad.csv --encoding latin9
expect 2 "encoding is for text" -- "$cli" export dbase s.rec bad.dbf --encoding utf-8
expect 2 "spss keeps its extension" -- "$cli" export spss s.rec s.txt
[ ! -e bad.csv ] && [ ! -e s.txt ] || fail "a refused export left a file"
"$py" - <<'PY' || fail "pandas reads the text exports"
import pandas as pd
want = {"ID": [1, 2, 3], "CITY": ["PARIS", "Z\u00fcRICH", "NICE"],
        "NOTE": ['He said "hi"', "a;b", '"quoted" start']}
for name, encoding in [("s1252.csv", "cp1252"), ("s8.csv", "utf-8"), ("s8bom.csv", "utf-8-sig")]:
    frame = pd.read_csv(name, sep=";", encoding=encoding)
    assert list(frame.columns) == list(want), (name, list(frame.columns))
    assert frame["ID"].tolist() == want["ID"], (name, frame["ID"].tolist())
    assert frame["CITY"].tolist() == want["CITY"], (name, frame["CITY"].tolist())
    assert frame["NOTE"].tolist() == want["NOTE"], (name, frame["NOTE"].tolist())
raw = open("s8.csv", "rb").read()
assert not raw.startswith(b"\xef\xbb\xbf") and "Z\u00fcRICH".encode() in raw
assert open("s8bom.csv", "rb").read() == b"\xef\xbb\xbf" + raw
assert b"Z\xfcRICH" in open("s1252.csv", "rb").read()
PY

# Without the qualifier a double quote is written as it is, so --quotes none reads it back.
expect 0 "export --no-qualifier, tab" -- "$cli" export text s.rec back.txt --no-qualifier --no-names --separator tab
contains back.txt 'He said "hi"' "a quote written as it is"
expect 0 "import --quotes none" -- "$cli" import text t.qes back.txt back.rec --separator tab --quotes none
same_dump s.rec back.rec "export --no-qualifier and import --quotes none"
# Only a value holding the separator is quoted, and the closing message says so.
expect 0 "export --no-qualifier, semicolon" -- "$cli" export text s.rec semi.txt --no-qualifier --no-names
"$py" -c 'import sys; sys.exit(open("semi.txt", "rb").read() != b"1;PARIS;He said \"hi\"\r\n2;Z\xfcRICH;\"a;b\"\r\n3;NICE;\"quoted\" start\r\n")' ||
  { fail "--no-qualifier bytes"; cat semi.txt; }
contains err.txt "put in double quotes all the same: NOTE (1 value)" "closing message"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "command-line texts: all passed"
