#!/usr/bin/env bash
# quendra-cli archive create/restore against the common zip tools: our zips
# pass `unzip -t` and `7z t` and unpack with them; zips written by `zip` and
# `7z` restore with us; encrypted archives made by an independent Python
# implementation restore, and ours decrypt with it; restores stay inside
# their folder and keep existing files unless asked.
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
same_tree() {  # same_tree A B DESCRIPTION
  diff -r "$1" "$2" >/dev/null || fail "$3: $1 and $2 differ"
}
sevenzip=$(command -v 7z || command -v 7zz || true)
[ -n "$sevenzip" ] || fail "7-Zip is not installed (scripts/install-deps)"
vectors="$src/tests/fixtures/archive/make_vectors.py"

# A study folder: program files, others, a subfolder, a name with blanks, binary data.
mkdir -p study/sub/deep "study/with blank"
printf 'rec\r\n' >study/a.rec
printf 'qes\r\n' >study/a.qes
printf 'chk\r\n' >study/sub/b.CHK
printf 'log\r\n' >study/sub/deep/c.log
printf 'doc' >"study/with blank/d e.doc"
head -c 300000 /dev/urandom >study/sub/random.bin
: >study/empty.not

# Our plain zip, checked and unpacked by the common tools.
expect 0 "create" -- "$cli" archive create study plain.zip
expect 0 "unzip -t of ours" -- unzip -t plain.zip
expect 0 "7z t of ours" -- "$sevenzip" t plain.zip
mkdir by-unzip && (cd by-unzip && unzip -q ../plain.zip) || fail "unzip of ours"
same_tree study by-unzip "unzip restores our archive"
mkdir by-7z && "$sevenzip" x -oby-7z plain.zip >/dev/null || fail "7z x of ours"
same_tree study by-7z "7z restores our archive"

# Only the program's own files, in any letter case.
expect 0 "create --program-files" -- "$cli" archive create --program-files study prog.zip
names=$(unzip -Z1 prog.zip | sort | tr '\n' ' ')
[ "$names" = "a.qes a.rec empty.not sub/b.CHK sub/deep/c.log " ] || fail "program files: $names"
expect 0 "create --no-subfolders" -- "$cli" archive create --no-subfolders --program-files study top.zip
names=$(unzip -Z1 top.zip | sort | tr '\n' ' ')
[ "$names" = "a.qes a.rec empty.not " ] || fail "no subfolders: $names"

# Zips written by zip and 7z restore with us.
(cd study && zip -qr ../by-zip.zip .) || fail "zip"
expect 0 "restore a zip made by zip" -- "$cli" archive restore by-zip.zip from-zip
same_tree study from-zip "our restore of zip's archive"
(cd study && "$sevenzip" a -tzip ../by-7z.zip . >/dev/null) || fail "7z a"
expect 0 "restore a zip made by 7z" -- "$cli" archive restore by-7z.zip from-7z
same_tree study from-7z "our restore of 7z's archive"

# Encrypted: ours is 32 bytes longer than the plain zip and decrypts with the
# independent implementation to a zip that unzip accepts.
expect 0 "create --encrypt" -- bash -c "echo ' Secret7 ' | '$cli' --password-stdin archive create --encrypt study enc.zip"
[ -f enc.zip.key ] && [ ! -e enc.zip ] || fail "encrypted archive written as enc.zip.key only"
python3 - "$work/enc.zip.key" "$work/enc-python.zip" <<'PY' || fail "independent decryption"
import hashlib, sys
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
data = open(sys.argv[1], "rb").read()
key = hashlib.sha1(b"Secret7").digest() + bytes(12)
ecb = lambda b: (lambda e: e.update(b) + e.finalize())(Cipher(algorithms.AES(key), modes.ECB()).encryptor())
iv = ecb(bytes(16))
body = data[32:]
whole = len(body) - len(body) % 16
d = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
plain = d.update(body[:whole]) + d.finalize()
chain = body[whole - 16:whole] if whole else iv
plain += bytes(a ^ b for a, b in zip(body[whole:], ecb(chain)))
open(sys.argv[2], "wb").write(plain)
PY
expect 0 "unzip -t of the decrypted archive" -- unzip -t enc-python.zip
[ $(($(stat -c %s enc.zip.key) - 32)) -eq "$(stat -c %s enc-python.zip)" ] || fail ".key is 32 bytes longer"

# Restore: the password is trimmed as on create; wrong passwords write nothing.
printf 'not mine to lose' >enc.zip
expect 2 "wrong password" -- bash -c "echo 'secret7' | '$cli' --password-stdin archive restore enc.zip.key wrong"
grep -qF "Incorrect password entered" err.txt || fail "wrong password message"
[ "$(cat enc.zip)" = "not mine to lose" ] || fail "a file with the decrypted name was touched"
[ -z "$(ls -A wrong)" ] || fail "wrong password wrote into the folder"
expect 0 "restore encrypted" -- bash -c "echo '  Secret7' | '$cli' --password-stdin archive restore enc.zip.key from-key"
same_tree study from-key "restore of our encrypted archive"
[ "$(cat enc.zip)" = "not mine to lose" ] || fail "restore replaced enc.zip"

# A .key file made by the independent implementation from zip's archive.
python3 "$vectors" "outside pw" by-zip.zip py.zip.key || fail "independent encryption"
expect 0 "restore the independent .key" -- bash -c "echo 'outside pw' | '$cli' --password-stdin archive restore py.zip.key from-py"
same_tree study from-py "restore of the independent .key"
expect 0 "decrypt only" -- bash -c "echo 'outside pw' | '$cli' --password-stdin archive restore --decrypt-only py.zip.key"
cmp -s py.zip by-zip.zip || fail "decrypt-only gives the archive back byte for byte"
expect 2 "decrypt only does not replace without --yes" -- bash -c "echo 'outside pw' | '$cli' --password-stdin archive restore --decrypt-only py.zip.key"

# Existing files are kept (exit 1, listed) unless --replace.
printf 'edited' >from-zip/a.rec
expect 1 "restore over existing files" -- "$cli" archive restore by-zip.zip from-zip
grep -qF "a.rec" err.txt || fail "kept file listed"
[ "$(cat from-zip/a.rec)" = "edited" ] || fail "existing file replaced without --replace"
expect 0 "restore --replace" -- "$cli" archive restore --replace by-zip.zip from-zip
same_tree study from-zip "--replace restores the archived bytes"

# Hostile entries: nothing lands outside the folder.
mkdir -p jail/inner
expect 1 "hostile archive" -- "$cli" archive restore "$src/tests/fixtures/archive/hostile.zip" jail/inner
[ ! -e jail/outside.txt ] && [ ! -e outside.txt ] && [ ! -e up.txt ] && [ ! -e /tmp/absolute.txt ] ||
  fail "an entry was written outside the folder"
[ ! -L jail/inner/link ] || fail "a link entry was made"
[ "$(tr -d '\r' <jail/inner/ok.txt)" = "fine" ] || fail "ordinary entries of a hostile archive"

# Refusals.
expect 2 "existing archive is not replaced without --yes" -- "$cli" archive create study plain.zip
expect 0 "existing archive replaced with --yes" -- "$cli" --yes archive create study plain.zip
expect 2 "missing folder" -- "$cli" archive create nowhere x.zip
expect 2 "a .key name needs --encrypt" -- "$cli" archive create study x.key
expect 2 "short password" -- bash -c "echo '12345' | '$cli' --password-stdin archive create --encrypt study short.zip"
[ ! -e short.zip.key ] || fail "short password wrote an archive"
expect 2 "password outside Windows-1252" -- bash -c "echo 'пароль123' | '$cli' --password-stdin archive create --encrypt study cyr.zip"
[ ! -e cyr.zip.key ] || fail "a password that would lose characters wrote an archive"
expect 0 "password with Western letters" -- bash -c "echo 'Größe-ä1' | '$cli' --password-stdin archive create --encrypt study west.zip"
expect 0 "restore with Western letters" -- bash -c "echo 'Größe-ä1' | '$cli' --password-stdin archive restore west.zip.key from-west"
expect 2 "no password source" -- "$cli" archive create --encrypt study nopw.zip </dev/null
expect 2 "not a zip" -- "$cli" archive restore --no-decrypt "$src/tests/fixtures/archive/vec_100.key" notzip

# No work files anywhere.
leftovers=$(find . -name '.qnd-*' | head -3)
[ -z "$leftovers" ] || fail "work files left: $leftovers"

[ "$failures" -eq 0 ] && echo "archive tools: all passed"
exit $((failures > 0))
