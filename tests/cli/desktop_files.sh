#!/usr/bin/env bash
# The desktop entries and file types shipped in packaging/: valid for the
# desktop tools, and once installed into a private data folder each of
# .rec, .qes, .chk and .wbt (in either letter case) is known by its type.
set -uo pipefail
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for entry in quendra kaskader; do
  desktop-file-validate "$src/packaging/$entry.desktop" || fail "$entry.desktop does not validate"
done
xmllint --noout "$src/packaging/quendra-mime.xml" || fail "quendra-mime.xml is not well-formed"

mkdir -p "$work/mime/packages"
cp "$src/packaging/quendra-mime.xml" "$work/mime/packages/"
update-mime-database "$work/mime" 2>"$work/err.txt" || { fail "update-mime-database"; cat "$work/err.txt"; }
for pair in rec:application/x-quendra-data qes:text/x-quendra-questionnaire \
            chk:text/x-quendra-checks wbt:text/x-kaskader-batch; do
  ext=${pair%%:*} type=${pair#*:}
  grep -q "^50:$type:\*\.$ext" "$work/mime/globs2" 2>/dev/null ||
    grep -q "$type:\*\.$ext" "$work/mime/globs2" || fail "no glob *.$ext for $type"
  grep -q "MimeType=.*$type;" "$src/packaging/quendra.desktop" "$src/packaging/kaskader.desktop" ||
    fail "no desktop entry opens $type"
done

[ "$failures" -eq 0 ] && echo "desktop files: all passed"
exit $((failures > 0))
