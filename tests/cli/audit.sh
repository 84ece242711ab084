#!/usr/bin/env bash
# quendra-cli audit: switching the trail on, verify finding a changed,
# removed and inserted line, a trail cut short and a data file changed behind
# the trail's back; list and its filters; one entry per tool run (pack,
# rename-fields, compress, recode) with the hashes before and after; backup
# copies the trail; a file without a trail is left alone.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
sha() { sha256sum "$1" | cut -d' ' -f1; }
# member FILE LINE KEY: a member of one line of the trail, as JSON text.
member() { "$py" -c 'import json,sys; print(json.dumps(json.loads(open(sys.argv[1]).read().split("\n")[int(sys.argv[2])-1])[sys.argv[3]]))' "$@"; }

expect 0 "audit --help" -- "$cli" audit --help
contains out.txt "doc/AUDIT.md" "help names the format description"

"$cli" sample 50 s.rec >/dev/null 2>&1 || fail "sample"
cp s.rec plain.rec
expect 2 "verify without a trail" -- "$cli" audit verify s.rec
contains err.txt "not switched on" "verify says there is no trail"

expect 0 "enable" -- "$cli" audit enable s.rec
[ -f s.audit ] || fail "no s.audit"
[ "$(wc -l <s.audit)" -eq 1 ] || fail "enable wrote more than one line"
[ "$(member s.audit 1 action)" = '"enable"' ] || fail "first line is not the enabling"
[ "$(member s.audit 1 sha256)" = "\"$(sha s.rec)\"" ] || fail "enable logs another SHA-256 than the data file's"
cp s.audit first.audit
expect 1 "enable twice" -- "$cli" audit enable s.rec
contains err.txt "already switched on" "second enable refused"
cmp -s s.audit first.audit || fail "a second enable changed the trail"
expect 0 "verify a fresh trail" -- "$cli" audit verify s.rec
contains out.txt "chain intact, 1 line(s)" "fresh chain"

# Tool runs: one line each, with the hashes around the run.
before=$(sha s.rec)
expect 0 "pack with a trail" -- "$cli" --yes pack s.rec
[ "$(member s.audit 2 command)" = '"pack"' ] || fail "pack logged no run"
[ "$(member s.audit 2 before)" = "\"$before\"" ] || fail "pack: SHA-256 before"
[ "$(member s.audit 2 after)" = "\"$(sha s.rec)\"" ] || fail "pack: SHA-256 after"
expect 0 "rename-fields with a trail" -- "$cli" --yes rename-fields s.rec NAME=RENAMED
[ "$(member s.audit 3 command)" = '"rename-fields"' ] || { fail "rename-fields logged no run"; cat s.audit; }
contains s.audit "NAME=RENAMED" "rename-fields logs its renames"
expect 0 "compress with a trail" -- "$cli" --yes compress s.rec
[ "$(member s.audit 4 command)" = '"compress"' ] || fail "compress logged no run"
expect 0 "label with a trail" -- "$cli" --yes label s.rec "New label"
[ "$(member s.audit 5 command)" = '"label"' ] || fail "a new label logged no run"
expect 0 "verify after the runs" -- "$cli" audit verify s.rec
contains out.txt "chain intact, 5 line(s)" "chain after the runs"
expect 0 "plain file packs as before" -- "$cli" --yes pack plain.rec
[ ! -e plain.audit ] || fail "a file without a trail got one"

expect 0 "list" -- "$cli" audit list s.rec
contains out.txt ": enable s.rec" "list shows the enabling"
contains out.txt ": tool pack" "list shows the pack"
[ "$(grep -c '^#' out.txt)" -eq 5 ] || fail "list shows $(grep -c '^#' out.txt) entries, not 5"
expect 0 "list --user" -- "$cli" audit list s.rec --user nobody-at-all
[ ! -s out.txt ] || fail "--user kept entries of others"
expect 0 "list --since" -- "$cli" audit list s.rec --since 2999-01-01
[ ! -s out.txt ] || fail "--since kept older entries"
expect 0 "list --record" -- "$cli" audit list s.rec --record 3
[ ! -s out.txt ] || fail "--record kept tool runs"
expect 2 "list --record takes a number" -- "$cli" audit list s.rec --record x

# Repair: the new file carries the damaged file's trail on, with the run at its end.
"$cli" sample 20 d.rec >/dev/null 2>&1 || fail "sample d"
"$cli" audit enable d.rec >/dev/null 2>&1 || fail "enable d"
truncate -s -30 d.rec
cp d.audit d.orig.audit
expect 1 "repair a damaged file with a trail" -- "$cli" repair d.rec d-new.rec
cmp -s d.audit d.orig.audit || fail "repair changed the damaged file's trail"
[ "$(member d-new.audit 2 command)" = '"repair"' ] || fail "the new file's trail does not end in the repair"
[ "$(member d-new.audit 2 records)" = 1 ] || fail "repair: records left out"
[ "$(member d-new.audit 2 after)" = "\"$(sha d-new.rec)\"" ] || fail "repair: SHA-256 of the new file"
expect 0 "the repaired file's trail verifies" -- "$cli" audit verify d-new.rec

# Appending into a file that keeps a trail replaces it: a run on it.
"$cli" sample 5 a.rec >/dev/null 2>&1 && "$cli" sample 5 b.rec >/dev/null 2>&1 || fail "samples a, b"
cp a.rec c.rec
"$cli" audit enable c.rec >/dev/null 2>&1 || fail "enable c"
before=$(sha c.rec)
expect 0 "append into a file with a trail" -- "$cli" --yes append a.rec b.rec c.rec --label joined
[ "$(member c.audit 2 command)" = '"append"' ] || fail "append logged no run"
[ "$(member c.audit 2 records)" = 10 ] || fail "append: records written"
[ "$(member c.audit 2 before)" = "\"$before\"" ] || fail "append: SHA-256 before"
expect 0 "the appended file's trail verifies" -- "$cli" audit verify c.rec

# Backup takes the trail along.
mkdir bak
expect 0 "backup" -- "$cli" backup s.rec bak
cmp -s s.audit bak/s.audit || fail "backup did not copy the trail"

# Tampering: each found at its line, each on a copy of the good trail.
cp s.audit good.audit
tamper() {  # tamper DESCRIPTION EXPECTED-TEXT python-statement-on-lines
  cp good.audit s.audit
  "$py" -c "import sys; l=open('s.audit').read().split('\n')[:-1]; $3; open('s.audit','w').write('\n'.join(l)+'\n')"
  expect 1 "verify finds: $1" -- "$cli" audit verify s.rec
  contains out.txt "$2" "$1"
}
tamper "a changed line" "line 2: changed" "l[1]=l[1].replace('\"records\":','\"records\":1')"
tamper "a removed line" "line 3: removed" "del l[2]"
tamper "an inserted line" "line 4: inserted" "l.insert(3, l[2])"
cp good.audit s.audit
printf '%s' "$(cat good.audit)" >s.audit  # the last line end is lost
expect 1 "verify finds a trail cut short" -- "$cli" audit verify s.rec
contains out.txt "line 5: cut short" "cut short named"
expect 2 "pack refuses with a trail cut short" -- "$cli" --yes pack s.rec
contains err.txt "cannot be written" "the refusal names the trail"

# The data file changed behind the trail's back.
cp good.audit s.audit
printf ' ' >>s.rec
expect 1 "verify finds the data file changed" -- "$cli" audit verify s.rec
contains out.txt "differs from the trail's last SHA-256" "replay mismatch named"

exit $((failures > 0))
