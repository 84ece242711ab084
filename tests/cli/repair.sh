#!/usr/bin/env bash
# quendra-cli repair and the refusals of damaged data files: a sample file
# cut short, zeroed, spliced and with a broken header; the refusal of info,
# verify and dump names the first damaged place and the repair command;
# repair's exit codes, its report, the new file that verifies, the .damaged
# file that holds exactly the bytes left out, and the files it never touches.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
field() { "$cli" info "$1" 2>/dev/null | awk -F'\t' -v k="$2" '$1 == k {print $2 + 0}'; }

expect 0 "repair --help" -- "$cli" repair --help
contains out.txt "extension .damaged" "help names the side file"

"$cli" sample 200 s.rec >/dev/null 2>&1 || fail "sample"
head=$(field s.rec "Header:")
len=$(field s.rec "Record length:")
[ "$head" -gt 0 ] && [ "$len" -eq 144 ] || fail "sample layout: header $head, record $len"
at() { echo $((head + ($1 - 1) * len + ${2:-0})); }  # at RECORD [BYTE]: offset in the file

expect 0 "an intact file is copied" -- "$cli" repair s.rec copy.rec
cmp -s s.rec copy.rec || fail "the copy of an intact file differs"
[ ! -e copy.damaged ] || fail "a side file was written for an intact file"

# Cut in the middle of record 151 (power lost while saving).
cp s.rec cut.rec
truncate -s "$(at 151 40)" cut.rec
cp cut.rec cut.orig
for cmd in info verify dump; do
  expect 2 "$cmd refuses the cut file" -- "$cli" $cmd cut.rec
  contains err.txt "One or more records are corrupted." "$cmd: the numbered text"
  contains err.txt "record 151, byte offset $(at 151): the record is cut short" "$cmd names the place"
  contains err.txt "quendra-cli repair cut.rec" "$cmd points to the repair"
done
expect 1 "repair of the cut file" -- "$cli" repair cut.rec cut-new.rec
contains err.txt "First damaged place: record 151" "repair names the place"
contains err.txt "Kept: records 1 to 150 (bytes $head to $(at 151))." "report: kept records"
contains err.txt "Not kept: records 151 to 151" "report: the cut record"
expect 0 "the repaired file verifies" -- "$cli" verify cut-new.rec
[ "$(field cut-new.rec "Records:")" = 150 ] || fail "the repaired file does not hold 150 records"
cmp -s <(head -c "$(at 151)" s.rec) cut-new.rec || fail "the kept records differ from the original's"
cmp -s <(tail -c +"$(($(at 151) + 1))" cut.rec) cut-new.damaged || fail "the side file does not hold the cut record"
cmp -s cut.rec cut.orig || fail "repair changed the damaged file"

# A block of zeros over records 20 and 21, then a lost line end in record 60.
cp s.rec z.rec
dd if=/dev/zero of=z.rec bs=1 seek="$(at 20 100)" count=150 conv=notrunc 2>/dev/null
{ head -c "$(at 60 79)" z.rec; tail -c +"$(($(at 60 81) + 1))" z.rec; } >zl.rec
expect 2 "info refuses the spliced file" -- "$cli" info zl.rec
contains err.txt "record 20, byte offset $(at 20 100): bytes that cannot be in a data file" "the zero block is named first"
expect 1 "repair around two damaged places" -- "$cli" repair zl.rec zl-new.rec --report report.txt
grep -q "Not kept" err.txt && fail "--report still wrote the report to stderr"
contains report.txt "Not kept: records 20 to 21 (bytes $(at 20) to $(at 22))" "report: the zeroed records"
contains report.txt "Not kept: records 60 to 60" "report: the record without its line end"
contains report.txt "a line end (CR LF) is missing" "report: why record 60"
expect 0 "the file repaired around two places verifies" -- "$cli" verify zl-new.rec
[ "$(field zl-new.rec "Records:")" = 197 ] || fail "the repaired file does not hold 197 records"
cmp -s <(head -c $((2 * len)) zl-new.damaged) <(tail -c +"$(($(at 20) + 1))" zl.rec | head -c $((2 * len))) ||
  fail "the side file does not begin with the zeroed records"
[ "$(stat -c %s zl-new.damaged)" -eq $((3 * len - 2)) ] || fail "the side file holds more than the damaged bytes"

# A new file is never written over an existing one or over the damaged file.
expect 2 "an existing new file is kept" -- "$cli" repair cut.rec cut-new.rec
contains err.txt "--force" "the refusal names --force"
expect 1 "--force replaces it" -- "$cli" repair cut.rec cut-new.rec --force
expect 2 "the damaged file itself is refused" -- "$cli" repair cut.rec ./cut.rec --force
cmp -s cut.rec cut.orig || fail "repair onto itself changed the damaged file"
cp cut.rec side.damaged
expect 2 "a side file named like the damaged file is refused" -- "$cli" repair side.damaged side.rec --force
cmp -s side.damaged cut.orig || fail "the damaged file was overwritten as a side file"

# A damaged header: nothing recoverable; the message says how to go on.
cp s.rec h.rec
printf '\0\0\0\0' | dd of=h.rec bs=1 seek=0 conv=notrunc 2>/dev/null
expect 2 "repair of a damaged header" -- "$cli" repair h.rec h-new.rec
contains err.txt "questionnaire" "the message suggests rebuilding the header"
contains err.txt "--header-from" "the message names the option"
[ ! -e h-new.rec ] && [ ! -e h-new.damaged ] || fail "files written for an unreadable header"
# ... rebuilt from another data file with the same fields: every record back.
cp s.rec second.rec
expect 1 "repair with the header of another data file" -- "$cli" repair h.rec h-new.rec --header-from second.rec
contains err.txt "the header of second.rec was put in its place" "the message says whose header was used"
contains err.txt "Not kept: the header (bytes 0 to $head), replaced by the header of second.rec" "report: the old header"
cmp -s s.rec h-new.rec || fail "the rebuilt file differs from the intact original"
cmp -s <(head -c "$head" h.rec) h-new.damaged || fail "the side file does not hold the old header"
expect 2 "the damaged file cannot give its own header" -- "$cli" repair h.rec h2.rec --header-from ./h.rec
expect 0 "a readable header is kept" -- "$cli" repair s.rec s-copy.rec --header-from h-new.rec
contains err.txt "h-new.rec was not used" "the donor left unused is named"

# With an index, the new file gets one on the same keys; the original's stays.
"$cli" sample 50 k.rec --keys >/dev/null 2>&1 || fail "sample --keys"
truncate -s -10 k.rec
cp k.eix k.eix.orig
expect 1 "repair of a file with an index" -- "$cli" repair k.rec k-new.rec
[ -s k-new.eix ] || fail "the new file has no index"
cmp -s k.eix k.eix.orig || fail "the original index was changed"

[ "$failures" -eq 0 ] && echo "repair: all passed"
exit $((failures > 0))
