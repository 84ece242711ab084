#!/usr/bin/env bash
# quendra-cli import text: a text export of a data file imported back with the
# data file's own questionnaire gives the same records (delimited with and
# without quotes, fixed widths, each date order); refused lines name their
# line number, exit 1 and leave nothing under the output name.
set -uo pipefail
cli=$1
src=$2
fix="$src/tests/fixtures/import"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() {  # expect STATUS DESCRIPTION -- command...
  local want=$1 what=$2
  shift 3
  "$@" >out.txt 2>err.txt
  local got=$?
  if [ "$got" -ne "$want" ]; then
    fail "$what: exit $got, expected $want"; cat err.txt
  fi
}
same_dump() {  # same_dump A.rec B.rec DESCRIPTION
  "$cli" dump "$1" >a.dump 2>/dev/null
  "$cli" dump "$2" >b.dump 2>/dev/null
  [ -s a.dump ] && cmp -s a.dump b.dump || { fail "$3: $1 and $2 differ"; diff a.dump b.dump | head -5; }
}

# The fixture's dates are day-first; each order gets its questionnaire and text.
for order in dmy mdy ymd; do
  case $order in
    dmy) code='<dd/mm/yyyy>'; conv='\1/\2/\3' ;;
    mdy) code='<mm/dd/yyyy>'; conv='\2/\1/\3' ;;
    ymd) code='<yyyy/mm/dd>'; conv='\3/\2/\1' ;;
  esac
  sed "s#<dd/mm/yyyy>#$code#" "$fix/people.qes" >$order.qes
  sed "s#;\([0-9][0-9]\)/\([0-9][0-9]\)/\([0-9]\{4\}\);#;$conv;#" "$fix/people.txt" >$order.txt
  expect 0 "$order: first import" -- "$cli" import text $order.qes $order.txt $order.rec --skip-first-line --date-order $order
  grep -q "5 records were imported" err.txt || fail "$order: closing message"
  expect 0 "$order: to-qes" -- "$cli" to-qes $order.rec $order.back.qes

  # Delimited, text quoted, names in the first line.
  expect 0 "$order: export" -- "$cli" export text $order.rec $order.out.txt
  expect 0 "$order: import back" -- "$cli" import text $order.back.qes $order.out.txt $order.back.rec \
    --skip-first-line --date-order $order
  same_dump $order.rec $order.back.rec "$order: delimited, quoted"

  # Tab-separated, nothing quoted, no names (the export still quotes a value
  # holding a double quote, so that record is left out).
  expect 0 "$order: export tab" -- "$cli" export text $order.rec $order.tab.txt --separator tab --no-qualifier --no-names \
    --filter "PERSON<>3"
  expect 0 "$order: import tab" -- "$cli" import text $order.back.qes $order.tab.txt $order.tab.rec \
    --separator tab --quotes none --date-order $order
  "$cli" dump $order.rec | grep -v '^3' >a.dump
  "$cli" dump $order.tab.rec >b.dump
  cmp -s a.dump b.dump || fail "$order: tab, no quotes"

  # All values quoted.
  python3 - $order.out.txt >$order.all.txt <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='cp1252', newline=''), delimiter=';'))[1:]
for r in rows:
    sys.stdout.write(','.join('"' + v.replace('"', '""') + '"' for v in r) + '\r\n')
PY
  expect 0 "$order: import all quoted" -- "$cli" import text $order.back.qes $order.all.txt $order.all.rec \
    --separator , --quotes all --date-order $order
  same_dump $order.rec $order.all.rec "$order: all quoted"

  # Fixed widths (PERSON 5, NAME 30, SEX 1, BORN 10, WEIGHT 5, AGE 3, CODE 4).
  "$cli" dump $order.rec | python3 -c '
import sys
w = [5, 30, 1, 10, 5, 3, 4]
for line in sys.stdin.read().split("\n")[1:]:
    if line:
        sys.stdout.write("".join(v.ljust(n) for v, n in zip(line.split("\t"), w)) + "\r\n")
' >$order.fixed.txt
  expect 0 "$order: import fixed" -- "$cli" import text $order.back.qes $order.fixed.txt $order.fixed.rec \
    --fixed --date-order $order
  same_dump $order.rec $order.fixed.rec "$order: fixed"
done

# Dates without separator, two-digit years, no zero prefix.
printf '1;"A";Y;5062004;1;1;"A"\r\n2;"B";N;31122004;2;2;"B"\r\n' >nosep.txt
expect 0 "no separator" -- "$cli" import text "$fix/people.qes" nosep.txt nosep.rec --date-separator none --no-zero-prefix
"$cli" dump nosep.rec | grep -q '05/06/2004' || fail "no separator: 5062004 read as 05/06/2004"
printf '1;"A";Y;050604;1;1;"A"\r\n' >twodigit.txt
expect 0 "two-digit years" -- "$cli" import text "$fix/people.qes" twodigit.txt twodigit.rec --date-separator none --two-digit-years
"$cli" dump twodigit.rec | grep -q '05/06/2004' || fail "two-digit years: 050604 read as 05/06/2004"

# Lines ending in LF alone import like CR LF lines; a line with fewer values
# leaves the rest empty, one with more values ignores them.
printf '1;"A";Y\n2;"B";N;01/01/2001;1.5;3;"C";extra;values\n' >lf.txt
expect 0 "LF line ends" -- "$cli" import text "$fix/people.qes" lf.txt lf.rec
[ "$("$cli" dump lf.rec | wc -l)" = 3 ] || fail "LF line ends: two records"

# Refused lines: exit 1, the line number (the skipped first line counts), nothing written.
while IFS='|' read -r what text options message; do
  printf "$text" >bad.txt
  expect 1 "$what" -- "$cli" import text "$fix/people.qes" bad.txt bad.rec $options
  grep -q "$message" err.txt || { fail "$what: message '$message'"; cat err.txt; }
  [ -e bad.rec ] && fail "$what: bad.rec left behind"
  ls | grep -q '\.tmp$' && fail "$what: work file left behind"
  rm -f bad.rec
done <<'CASES'
integer refused|NAMES\r\n1;"A";Y\r\nx;"B";N\r\n|--skip-first-line|Error in line 3 in file bad.txt:
type message|1;"A";Y;01/01/2001;abc\r\n||Data ('abc') cannot be imported to field WEIGHT (Number) - incompatible type.
date refused|1;"A";Y;31/02/2001\r\n||Data ('31/02/2001') cannot be imported to field BORN
too wide|1;"A";Y;01/01/2001;1234.5\r\n||Data ('1234.5') too wide to fit field WEIGHT
missing start quote|1;A;Y\r\n||Missing start quote for the field NAME.
missing end quote|1;"A;Y\r\n2;"B";Y\r\n||Error in line 1 in file bad.txt:
fixed too short|    1Ann\r\n|--fixed|The data ('Ann') for field NAME is too short.
utf-8 beyond Windows-1252|1;"\xc3\xa9"\r\n2;"\xe2\x82\xac \xe2\x9c\x93"\r\n||Error in line 2 in file bad.txt:
CASES

# A UTF-8 file whose characters Windows-1252 holds is converted.
printf '1;"Ren\xc3\xa9e"\r\n' >utf8.txt
expect 0 "utf-8 text" -- "$cli" import text "$fix/people.qes" utf8.txt utf8.rec
"$cli" dump utf8.rec | grep -q 'Renée' || fail "utf-8 text: Renée"

# An existing data file is kept when the import fails, even with --yes, and
# only replaced with --yes.
cp dmy.rec keep.rec
expect 2 "existing without --yes" -- "$cli" import text dmy.back.qes dmy.out.txt keep.rec --skip-first-line
printf '1;x\r\n' >bad.txt
expect 1 "failing over existing" -- "$cli" --yes import text "$fix/people.qes" bad.txt keep.rec
cmp -s dmy.rec keep.rec || fail "failed import changed the existing file"
expect 0 "replace with --yes" -- "$cli" --yes import text "$fix/people.qes" nosep.txt keep.rec --date-separator none --no-zero-prefix
same_dump nosep.rec keep.rec "replaced with --yes"

[ "$failures" -eq 0 ] && echo "all import round trips passed"
exit $((failures > 0))
