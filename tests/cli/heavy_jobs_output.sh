#!/usr/bin/env bash
# The heavy batch jobs (validate, codebook, merge, recode and the .sav, .dta
# 118 and .xpt exports) give byte for byte the output recorded in
# tests/fixtures/heavy_jobs/expected.sha256, on samples the program makes
# itself (the same seed gives the same bytes). Time stamps (report time, file
# date, the file headers' creation time) are blanked before hashing.
# HEAVY_JOBS_RECORD=1 rewrites the table instead: only when an output is
# meant to change, and say why in the commit.
set -uo pipefail
cli=$(realpath "$1")
src=$2
table=$src/tests/fixtures/heavy_jobs/expected.sha256
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

# Blanks the time stamps of a report or an exported file, in place.
mask() {
  "$py" - "$1" <<'PY'
import re, sys
p = sys.argv[1]
b = open(p, 'rb').read()
b = re.sub(rb'(Report generated|File date:) *[^\n]*', rb'\1 -', b)
b = re.sub(rb'\d\d [A-Z][a-z][a-z] \d\d\d\d:\d\d:\d\d', b'x' * 17, b)            # .sav
b = re.sub(rb'<timestamp>[^<]*</timestamp>', b'<timestamp>-</timestamp>', b)    # .dta
b = re.sub(rb'\d\d[A-Z]{3}\d\d:\d\d:\d\d:\d\d', b'x' * 16, b)                     # .xpt
open(p, 'wb').write(b)
PY
}
declare -A got
record() {  # record NAME FILE: the masked hash of FILE under NAME
  mask "$2"
  got[$1]=$(sha256sum "$2" | cut -d' ' -f1)
}
run() {  # run NAME STATUS -- command...: the masked hash of its standard output
  local name=$1 status=$2
  shift 3
  expect "$status" "$name" -- "$@"
  record "$name" out.txt
}

"$cli" sample 600 a.rec --seed 1 --keys >/dev/null 2>&1 || fail "sample a"
"$cli" sample 600 b.rec --seed 2 >/dev/null 2>&1 || fail "sample b"
# c: a with a few names changed, some cities in small letters, and a record missing.
printf 'RECODEBLOCK\r\n  IF SEX = "Y" THEN\r\n    LET NAME = "x" + NAME\r\n  ENDIF\r\n  IF CITY = "DELHI" THEN\r\n    LET CITY = LOWER(CITY)\r\n  ENDIF\r\nEND\r\n' >change.chk
cp a.rec c.rec
expect 0 "recode" -- "$cli" recode c.rec change.chk --yes
record recode c.rec
"$cli" export rec --to 590 c.rec c2.rec >/dev/null 2>&1 || fail "export rec of c"

run validate-key 1 -- "$cli" validate a.rec b.rec --key ID
run validate-order 1 -- "$cli" validate a.rec b.rec
run validate-case 1 -- "$cli" validate a.rec c2.rec --key ID --ignore-case --type-differences
run validate-two-keys 1 -- "$cli" validate a.rec c2.rec --key NAME --key ID --keep-deleted --ignore-missing-in-2
run validate-no-text 1 -- "$cli" validate c2.rec a.rec --ignore-text
run validate-same 0 -- "$cli" validate a.rec a.rec --key ID

run codebook 0 -- "$cli" codebook a.rec
run codebook-part 0 -- "$cli" codebook c.rec --field AGE --field CITY --field BIRTH --from 10 --to 400

"$cli" export rec --include-deleted --fields ID,SCORE,NOTE,REGION b.rec m.rec >/dev/null 2>&1 || fail "export rec of b"
"$cli" rename-fields m.rec SCORE=SCORE2 NOTE=NOTE2 >/dev/null 2>&1 || fail "rename-fields"
expect 0 "merge" -- "$cli" merge a.rec m.rec merged.rec --key ID
record merge merged.rec
expect 0 "merge all" -- "$cli" merge c2.rec m.rec merged2.rec --key ID --all-records --common-from b
record merge-all merged2.rec

for f in sav dta118 xpt; do
  expect 0 "export $f" -- "$cli" export $f a.rec out1.$f
  record export-$f out1.$f
  expect 0 "export $f filtered" -- "$cli" export $f a.rec out2.$f --filter "(SEX='N')" --fields ID,AGE,NAME,BIRTH
  record export-$f-filter out2.$f
  expect 0 "export $f deleted" -- "$cli" export $f a.rec out3.$f --include-deleted --from 5 --to 300
  record export-$f-range out3.$f
done

if [ "${HEAVY_JOBS_RECORD:-}" = 1 ]; then
  for name in "${!got[@]}"; do echo "${got[$name]}  $name"; done | sort -k2 >"$table"
  echo "wrote $table"
  exit "$failures"
fi
while read -r hash name; do
  [ -n "${got[$name]:-}" ] || { fail "$name: not produced"; continue; }
  [ "${got[$name]}" = "$hash" ] || fail "$name: output differs from the recorded one"
  unset "got[$name]"
done <"$table"
for name in "${!got[@]}"; do fail "$name: not in $table"; done
[ "$failures" -eq 0 ] && echo "all outputs as recorded"
exit "$failures"
