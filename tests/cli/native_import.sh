#!/usr/bin/env bash
# import sav and import dta118 of files written by their own programs (pspp,
# pandas) and by our export: fields sized to their values, missing values and
# labelled codes, control characters, strL texts, missing codes kept through a
# .dta round trip, and refusals that name their cause. Every check file the
# import writes must read back without errors.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
imported() {  # imported FORMAT FILE REC DESCRIPTION: the import succeeds and its check file reads back
  expect 0 "$4: import" -- "$cli" --yes import "$1" "$2" "$3"
  cp err.txt "$3.msg"
  expect 0 "$4: dump" -- "$cli" dump "$3"
  cp out.txt "$3.dump"
  if [ -e "${3%.rec}.chk" ]; then
    expect 0 "$4: check file reads back" -- "$cli" check "$3"
  fi
}
command -v pspp >/dev/null || { echo "pspp is missing (scripts/install-deps installs it)"; exit 1; }
"$py" -c 'import pandas' || { echo "python3-pandas is missing"; exit 1; }

# A .sav whose missing value and labelled code are wider than the F2.0 format,
# a code the field's decimals cannot write, values wider than the format, and
# control characters (SOH, CR) in a text, a variable label and a value label.
printf '12ab\001c\rz\n99x\n' >d.txt
cat >wide.sps <<EOF
DATA LIST FIXED FILE='d.txt' /age 1-2 name 3-8 (A).
FORMATS age (F2.0).
COMPUTE big = age * 100.
FORMATS big (F2.0).
MISSING VALUES age (999).
VALUE LABELS age 1 'one' 100 'hundred' 2.5 'half' /name 'x' $(printf "'ex\001why'").
VARIABLE LABELS name $(printf "'two\013lines'").
SAVE OUTFILE='wide.sav'.
EOF
pspp wide.sps >/dev/null 2>&1 || fail "pspp writes wide.sav"
imported sav wide.sav wide.rec "sav wider than its formats"
contains wide.chk "MISSINGVALUE 999" "sav missing value"
contains wide.chk "100  hundred" "sav labelled code wider than F2.0"
contains wide.chk "ex why" "sav value label without its control character"
grep -q "half" wide.chk && fail "2.5 cannot be a code of a field without decimals"
contains wide.rec.msg "AGE 2.5" "the code left out is named"
"$py" - wide.rec wide.rec.dump <<'PY' || fail "sav: records and sizes"
import sys
rec = open(sys.argv[1], 'rb').read()
lines = rec.split(b'\r\n')
count = int(lines[0].split()[0])
fields = {l[1:11].strip().decode(): int(l[36:40]) for l in lines[1:1 + count]}
assert fields['AGE'] >= 3 and fields['BIG'] >= 4, fields
assert b'two lines' in rec, 'variable label with its control character blanked'
dump = open(sys.argv[2], encoding='utf-8').read().split('\n')
assert [l.split('\t') for l in dump if l] == [['AGE', 'NAME', 'BIG'], ['12', 'ab c z', '1200'], ['99', 'x', '9900']], dump
PY

# export -> .sav and .dta 118 -> import with a missing value for all fields
# wider than the field; .dta keeps the codes 99 and 98 of its .a and .b.
printf 'Age ##\r\nKids ##\r\nScore ###\r\nShare ##.#\r\nGroup #\r\n' >m.qes
printf '1;2;5;1.5;1\r\n99;98;98;99.9;2\r\n98;99;99;0.5;9\r\n;;;;\r\n' >m.txt
expect 0 "make the missing-value file" -- "$cli" import text m.qes m.txt m.rec
printf 'BEFORE FILE\r\n  MISSINGVALUE ALL 999\r\nEND\r\n\r\n' >m.chk
expect 0 "export sav, global missing value" -- "$cli" export sav m.rec m.sav
imported sav m.sav back_sav.rec "sav round trip of MISSINGVALUE ALL 999"
contains back_sav.chk "MISSINGVALUE 999" "sav global missing value"

cat >m.chk <<'EOF'
LABELBLOCK
  LABEL answers
    1  Yes
    2  No
    9  Unknown
  END
END

AGE
  MISSINGVALUE 99 98
END

KIDS
  MISSINGVALUE 98 99
END

SCORE
  MISSINGVALUE 99 98
END

SHARE
  MISSINGVALUE 99.9
END

GROUP
  COMMENT LEGAL USE answers
  MISSINGVALUE 9
END
EOF
sed -i 's/$/\r/' m.chk
expect 0 "export dta118" -- "$cli" export dta118 m.rec m.dta
"$py" - <<'PY' || fail "pandas sees .a and .b for the missing values"
import pandas
df = pandas.read_stata('m.dta', convert_missing=True, convert_categoricals=False)
assert str(df['age'][1]) == '.a' and str(df['age'][2]) == '.b', df['age'].tolist()
assert str(df['kids'][1]) == '.a' and str(df['kids'][2]) == '.b', df['kids'].tolist()
assert str(df['group'][2]) == '.a', df['group'].tolist()
r = pandas.io.stata.StataReader('m.dta')
r.read()
vl = r.value_labels()
assert vl['answers'][9] == 'Unknown' and vl['answers'][2147483622] == 'Unknown', vl
PY
imported dta118 m.dta back_dta.rec "dta round trip of missing codes"
expect 0 "dump the source" -- "$cli" dump m.rec
cmp -s out.txt back_dta.rec.dump || { fail "dta round trip: the codes changed"; diff out.txt back_dta.rec.dump; }
for block in $'AGE\r\n  MISSINGVALUE 99 98' $'KIDS\r\n  MISSINGVALUE 98 99' $'SCORE\r\n  MISSINGVALUE 99 98' \
  $'SHARE\r\n  MISSINGVALUE 99.9' $'  COMMENT LEGAL USE answers\r\n  MISSINGVALUE 9'; do
  "$py" -c 'import sys; sys.exit(sys.argv[2].encode() not in open(sys.argv[1], "rb").read())' back_dta.chk "$block" ||
    fail "dta round trip check file: '${block//$'\r\n'/ | }'"
done
grep -q "999" back_dta.chk && fail "dta round trip: no 9, 8, 7 pattern for a labelled code"

# pandas files: a double of 1e10 with %10.0g, decimals, a strL, control
# characters in a text, a variable label and a value label.
"$py" - <<'PY' || fail "pandas writes its .dta files"
import pandas as pd
df = pd.DataFrame({'big': [1e10, -2.0, 3.0], 'frac': [0.25, 1.5, float('nan')],
                   't': ['a\r\nb', 'tab\there', ''], 'long': ['short', 'x' * 80, 'y'],
                   'cat': pd.Categorical(['one\rtwo', 'three', 'one\rtwo'])})
df.to_stata('p.dta', version=118, write_index=False, convert_strl=['long'],
            variable_labels={'t': 'first\nsecond'})
pd.DataFrame({'s': ['ok', 'z' * 81]}).to_stata('toolong.dta', version=118, write_index=False, convert_strl=['s'])
pd.DataFrame({'n': [1e25]}).to_stata('huge.dta', version=118, write_index=False)
PY
imported dta118 p.dta p.rec "pandas .dta 118"
"$py" - p.rec p.rec.dump <<'PY' || fail "pandas .dta: values and labels"
import sys
rec = open(sys.argv[1], 'rb').read()
assert b'first second' in rec, 'variable label with its line break blanked'
dump = [l.split('\t') for l in open(sys.argv[2], encoding='utf-8').read().split('\n') if l]
names = dump[0]
rows = [dict(zip(names, r)) for r in dump[1:]]
assert len(rows) == 3, dump
assert [r['BIG'] for r in rows] == ['10000000000', '-2', '3'], rows
assert [r['FRAC'] for r in rows] == ['0.25', '1.50', ''], rows
assert [r['T'] for r in rows] == ['a  b', 'tab here', ''], rows
assert [r['LONG'] for r in rows] == ['short', 'x' * 80, 'y'], rows
PY
contains p.chk "one two" "dta value label without its control character"

while IFS='|' read -r what file message; do
  expect 2 "$what" -- "$cli" import dta118 $file.dta $file.rec
  contains err.txt "$message" "$what: message"
  [ -e $file.rec ] && fail "$what: $file.rec left behind"
done <<'CASES'
strL longer than a text field|toolong|Record 2, field S: the text is 81 characters long; a text field holds at most 80.
number wider than a number field|huge|Record 1, field N: the value 1e+25 needs 26 digits
CASES

# A text Windows-1252 cannot hold: named readably, "Nothing was imported." once.
printf 'DATA LIST LIST /n (A10).\nBEGIN DATA\n"\316\251mega"\nEND DATA.\nSAVE OUTFILE="omega.sav".\n' >omega.sps
pspp omega.sps >/dev/null 2>&1 || fail "pspp writes omega.sav"
expect 2 "text beyond Windows-1252" -- "$cli" import sav omega.sav omega.rec
contains err.txt "Record 1, field N holds characters that Windows-1252 cannot hold: <U+03A9>mega" "readable value"
[ "$(grep -c "Nothing was imported." err.txt)" = 1 ] || { fail "'Nothing was imported.' once"; cat err.txt; }

[ "$failures" -eq 0 ] && echo "native_import: all passed"
exit $((failures > 0))
