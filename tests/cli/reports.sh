#!/usr/bin/env bash
# validate, count and codebook from the command line: exit statuses, the
# reports' key lines, and the codebook's statistics against pandas.
set -uo pipefail
cli=$1
src=$2
fix=$src/tests/fixtures/reports
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

expect 0 "validate of a file against itself" -- "$cli" validate "$fix/visits1.rec" "$fix/visits1.rec" --key ID
contains out.txt "The data in the two data files are the same, given the selected options" "same files"
expect 1 "validate by key finds the differences" -- "$cli" validate "$fix/visits1.rec" "$fix/visits2.rec" --key id
contains out.txt "   AGE = 41                            |   AGE = 14" "changed value"
contains out.txt "Records missing in data file 1:           1" "record missing in file 1"
contains out.txt "Records missing in data file 2:           1" "record missing in file 2"
contains out.txt "1 out of 3 records had errors (33.33 pct.)" "summary"
expect 1 "validate by order" -- "$cli" validate "$fix/visits1.rec" "$fix/visits2.rec"
contains out.txt "4 out of 4 records had errors" "by order every record differs"
expect 2 "validate stops at a duplicate key" -- "$cli" validate "$fix/visits1.rec" "$fix/visits3.rec" --key ID
contains err.txt "Key(s) in record 2 are the same as record 1" "duplicate key message"
expect 2 "validate of an empty file" -- "$cli" validate "$fix/visits1.rec" "$fix/empty.rec"
contains err.txt "is empty." "empty file message"
expect 2 "validate with an unknown key" -- "$cli" validate "$fix/visits1.rec" "$fix/visits2.rec" --key NOPE
expect 2 "validate of a missing file" -- "$cli" validate "$fix/visits1.rec" nothere.rec

expect 0 "count over two files" -- "$cli" count SITE "$fix/sites_a.rec" "$fix/sites_b.rec"
contains out.txt "3 different values for SITE found" "count distinct values"
contains out.txt "3             .    1 " "count shows . for zero"
expect 2 "count of a field not in every file" -- "$cli" count NAME "$fix/sites_a.rec" "$fix/sites_b.rec"

cp "$fix/survey.rec" "$fix/survey.chk" "$fix/empty.rec" .
expect 0 "codebook" -- "$cli" codebook survey.rec
cp out.txt survey.txt
contains survey.txt "(999: 2)" "missing value hits"
contains survey.txt "(999.9: 1)" "missing value hits of a float field"
contains survey.txt "           value labels:  sexlabels" "value label set"
expect 0 "codebook of an empty file" -- "$cli" codebook empty.rec
cp out.txt empty.txt
contains empty.txt "Used in codebook:         0 records" "empty file"
expect 0 "codebook with all checks" -- "$cli" codebook survey.rec --all-checks
contains out.txt "                 checks:  AGE" "check block"

py=/usr/bin/python3
[ -x "$py" ] || py=python3
if "$py" -c 'import pandas' 2>/dev/null; then
  for f in survey empty; do
    "$py" "$src/tests/cli/codebook_stats.py" "$f.rec" "$f.txt" AGE=999 WEIGHT=999.9 || failures=$((failures + 1))
  done
else
  echo "FAIL: python3-pandas is needed (scripts/install-deps)"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
