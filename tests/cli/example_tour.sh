#!/usr/bin/env bash
# The README's tour of the example, command by command, with exit statuses and output checked.
set -uo pipefail
cli=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src"/examples/clinic.qes "$src"/examples/clinic.chk "$work"/
cd "$work" || exit 1
failures=0
expect() {  # expect STATUS DESCRIPTION -- command...
  local want=$1 what=$2
  shift 3
  "$@" >out.txt 2>err.txt
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat err.txt; failures=$((failures + 1))
  fi
}
contains() {  # contains FILE TEXT DESCRIPTION
  if ! grep -qF -- "$2" "$1"; then echo "FAIL: $3: '$2' not in output"; failures=$((failures + 1)); fi
}

expect 0 "make" -- "$cli" make clinic.qes clinic.rec --label "Clinic visits"
expect 2 "make refuses to replace without --force" -- "$cli" make clinic.qes clinic.rec
expect 0 "check of the example check file" -- "$cli" check clinic.rec
expect 0 "info" -- "$cli" info clinic.rec
contains out.txt "Clinic visits" "info shows the label"
contains out.txt "DIAGNOSIS" "info lists the fields"
expect 0 "sample" -- "$cli" sample 300 big.rec --keys --seed 7
expect 2 "sample refuses to overwrite" -- "$cli" sample 300 big.rec
expect 0 "verify of a sound file" -- "$cli" verify big.rec
expect 0 "reindex from the check file" -- "$cli" reindex clinic.rec
expect 0 "dump" -- "$cli" dump big.rec
[ "$(wc -l <out.txt)" -eq 301 ] || { echo "FAIL: dump gives a name line and 300 records"; failures=$((failures + 1)); }

# Records with an empty AGE: ISBLANK selects exactly those, as an IF would.
blanks=$(awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "AGE") c = i; next } $c == "" { n++ } END { print n + 0 }' out.txt)
expect 0 "eval --count ISBLANK" -- "$cli" eval --count big.rec "ISBLANK(AGE)"
[ "$(cat out.txt)" = "$blanks" ] || { echo "FAIL: ISBLANK(AGE) counted $(cat out.txt), dump shows $blanks"; failures=$((failures + 1)); }
[ "$blanks" -gt 0 ] || { echo "FAIL: the sample should have some empty AGE values"; failures=$((failures + 1)); }

# A damaged value is a finding (exit 1), not a failure: spoil the first date of the records.
expect 0 "info of the sample" -- "$cli" info big.rec
header=$(sed -n 's/^Header:[[:space:]]*\([0-9]*\) bytes.*/\1/p' out.txt)
reclen=$(sed -n 's/^Record length:[[:space:]]*\([0-9]*\) bytes.*/\1/p' out.txt)
python3 - "$header" <<'PY'
import sys
data = bytearray(open("big.rec", "rb").read())
at = data.index(b"/", int(sys.argv[1]))
data[at] = ord("x")
open("big.rec", "wb").write(data)
PY
expect 1 "verify reports a damaged date" -- "$cli" verify big.rec
contains out.txt "BIRTH" "verify names the field of the damaged value"
expect 2 "verify of a missing file" -- "$cli" verify nothing.rec

# Damaged line ends are findings; a record cut short is a failure.
python3 - "$header" "$reclen" <<'PY'
import sys
header, reclen = int(sys.argv[1]), int(sys.argv[2])
data = bytearray(open("big.rec", "rb").read())
data[header + 2 * reclen - 3] = ord("#")  # the "!" closing record 2
open("big.rec", "wb").write(data)
PY
expect 1 "verify reports a damaged line end" -- "$cli" verify big.rec
contains out.txt "2		damaged line end" "verify names the record with the damaged line end"
head -c -7 big.rec > cut.rec
expect 2 "verify of a record cut short" -- "$cli" verify cut.rec
contains err.txt "corrupted" "verify says the file is damaged"

# A sign after the digits is no number, and an encrypted value must be Base64:
# verify reports both; dump names the record and field of the damaged value.
printf '{Num} ###\r\n{Sec} <E1234>\r\n' > signs.qes
echo "secret99" | expect 0 "make with an encrypted field" -- "$cli" --password-stdin make signs.qes signs.rec
printf -- '-5-ABCDEFGH!\r\n 12abc     !\r\n' >> signs.rec
expect 1 "verify reports a trailing sign and a value that is not Base64" -- "$cli" verify signs.rec
contains out.txt "1	NUM	-5-" "verify names the number with a trailing sign"
contains out.txt "2	SEC	abc" "verify names the encrypted value that is not Base64"
echo "secret99" | expect 2 "dump of a damaged encrypted value" -- "$cli" --password-stdin dump signs.rec
contains err.txt "Record 2, field SEC" "dump names the record and field of the damaged value"

# sample --force over a file with an index leaves no old index behind.
expect 0 "sample with keys" -- "$cli" sample 50 keyed.rec --keys
expect 0 "sample --force without keys" -- "$cli" sample 20 keyed.rec --force
[ ! -e keyed.eix ] || { echo "FAIL: sample --force left the old index beside the new records"; failures=$((failures + 1)); }

# A revise that needs a new password names the data file, not its work file.
printf '{Num} ###\r\n' > plain.qes
expect 0 "make without encrypted fields" -- "$cli" make plain.qes r4.rec
printf '{Num} ###\r\n{Sec} <E1234>\r\n' > plain.qes
expect 2 "revise adding an encrypted field without a password" -- "$cli" revise plain.qes r4.rec </dev/null
contains err.txt "r4.rec needs a password" "revise asks the password for the data file"
if grep -qF 're$' err.txt; then echo "FAIL: revise names its work file"; failures=$((failures + 1)); fi

if [ "$failures" -eq 0 ]; then echo "example tour: all steps passed"; fi
exit $((failures > 0))
