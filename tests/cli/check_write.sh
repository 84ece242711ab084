#!/usr/bin/env bash
# quendra-cli check --write: the example's checks written back through the
# check writer, repeatable byte for byte, never over a file without --force,
# never from a check file with errors.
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
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

expect 0 "make" -- "$cli" make clinic.qes clinic.rec
expect 0 "write the checks" -- "$cli" check clinic.rec --write first.chk
[ -s first.chk ] || fail "first.chk written"
grep -q $'\r$' first.chk || fail "lines end with CR LF"
expect 2 "no overwrite without --force" -- "$cli" check clinic.rec --write first.chk
expect 0 "write to stdout" -- "$cli" check clinic.rec --write -
cmp -s out.txt first.chk || fail "stdout gives the same text"

# Normalising in place keeps the previous file as .bak; a second pass changes nothing.
cp clinic.chk original.chk
expect 0 "rewrite in place" -- "$cli" check clinic.rec --write clinic.chk --force
cmp -s clinic.bak original.chk || fail "previous check file kept as clinic.bak"
cmp -s clinic.chk first.chk || fail "rewritten file equals the written one"
expect 0 "the rewritten file reads without errors" -- "$cli" check clinic.rec
expect 0 "second rewrite" -- "$cli" check clinic.rec --write second.chk
cmp -s second.chk first.chk || fail "writing again gives the same bytes"

# A LET of the missing value alone keeps its form: written twice to the same bytes.
printf 'AGE\r\n  AFTER ENTRY\r\n    LET AGE = _M\r\n  END\r\nEND\r\n' >clinic.chk
expect 0 "write a LET of _M" -- "$cli" check clinic.rec --write let1.chk
grep -q '^    LET AGE=_M'$'\r''$' let1.chk || fail "LET of _M written as LET AGE=_M"
cp let1.chk clinic.chk
expect 0 "write it again" -- "$cli" check clinic.rec --write let2.chk
cmp -s let1.chk let2.chk || fail "a LET of _M is written the same way twice"

# A check file with errors is listed and nothing is written.
printf 'AGE\r\n  RANGE 1\r\nEND\r\n' >clinic.chk
expect 1 "errors are findings" -- "$cli" check clinic.rec --write bad.chk
[ -e bad.chk ] && fail "nothing written from a check file with errors"

rm -f clinic.chk
expect 2 "no check file" -- "$cli" check clinic.rec --write none.chk

[ "$failures" -eq 0 ] || exit 1
echo "check --write: all passed"
