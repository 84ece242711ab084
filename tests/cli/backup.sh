#!/usr/bin/env bash
# quendra-cli backup: a data file and its companions (found in any letter
# case) are copied into a folder and compare equal to the originals; existing
# copies are kept unless --yes; bad arguments fail.
set -uo pipefail
cli=$1
src=$2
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
mkdir data safe
cp "$src/tests/fixtures/entry/visits.rec" data/visits.rec
printf 'NAME\r\n  MUSTENTER\r\nEND\r\n' > data/VISITS.CHK
printf 'notes\r\n' > data/visits.not

expect 0 "backup into an empty folder" -- "$cli" backup data/visits.rec safe
cmp -s data/visits.rec safe/visits.rec || fail "the data file copy differs"
cmp -s data/VISITS.CHK safe/visits.chk || fail "the check file copy differs"
cmp -s data/visits.not safe/visits.not || fail "the notes copy differs"
[ ! -e safe/visits.qes ] || fail "a questionnaire that does not exist was copied"

echo changed >> data/visits.not
expect 1 "existing copies are kept without --yes" -- "$cli" backup data/visits.rec safe
cmp -s data/visits.not safe/visits.not && fail "an existing copy was replaced without --yes"
grep -q -- "--yes" err.txt || fail "the kept copies are not reported"
expect 0 "--yes replaces the copies" -- "$cli" --yes backup data/visits.rec safe
cmp -s data/visits.not safe/visits.not || fail "--yes did not replace the copy"

expect 2 "missing destination" -- "$cli" backup data/visits.rec nowhere
expect 2 "missing data file" -- "$cli" backup data/none.rec safe
expect 2 "one argument" -- "$cli" backup data/visits.rec
[ -z "$(ls -A safe | grep '^\.qnd-')" ] || fail "work files left in the destination"

[ "$failures" -eq 0 ] && echo "backup: all passed"
exit $(( failures > 0 ))
