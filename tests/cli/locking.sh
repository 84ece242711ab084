#!/usr/bin/env bash
# Two programs on one data file: a holder process takes the lock data entry
# (exclusive) or a reader (shared) takes, and quendra-cli beside it must exit
# 2 naming the file and change nothing, or work where sharing is safe. A
# SIGKILLed holder frees the file.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill -9 "$holder" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
# hold MODE FILE: a program holding an open-file-description lock (read or write) until killed.
hold() {
  rm -f held
  "$py" - "$1" "$2" <<'PY' &
import fcntl, os, struct, sys, time
mode, path = sys.argv[1], sys.argv[2]
fd = os.open(path, os.O_RDWR)
kind = fcntl.F_WRLCK if mode == "write" else fcntl.F_RDLCK
fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi4x", kind, 0, 0, 0, 0))
open("held", "w").close()
while True:
    time.sleep(60)
PY
  holder=$!
  for _ in $(seq 100); do [ -e held ] && return; sleep 0.05; done
  fail "the holder did not get its lock"
}
release() { kill -9 "$holder"; wait "$holder" 2>/dev/null; holder=; }

printf 'Visits\r\nName ________\r\nAge ##\r\n' >v.qes
expect 0 "make" -- "$cli" make v.qes v.rec
printf 'Hansen  42!\r\nOlsen   37!\r\n' >>v.rec
cp v.rec before.rec

# Entry holds the file: readers, rewriters and a second writer are refused.
hold write v.rec
for cmd in "export text v.rec e.txt" "dump v.rec" "pack v.rec" "reindex v.rec" "make v.qes v.rec"; do
  # shellcheck disable=SC2086
  expect 2 "$cmd beside entry" -- "$cli" $cmd --yes
  contains err.txt "v.rec" "$cmd beside entry names the file"
  contains err.txt "used by another program" "$cmd beside entry says why"
done
printf 'Visits\r\nName ________\r\n' >r.qes
expect 2 "revise beside entry" -- "$cli" revise r.qes v.rec --yes
contains err.txt "v.rec" "revise beside entry names the file"
cmp -s v.rec before.rec || fail "the held file changed"
[ -e v.old.rec ] && fail "revise beside entry kept an old file"
ls ./*.tmp ./*.re\$ 2>/dev/null && fail "work files left beside the held file"

# A reader (an export) holds it: other readers go on, rewriters wait their turn.
release
hold read v.rec
expect 0 "export beside a reader" -- "$cli" export text v.rec e.txt
expect 2 "revise beside a reader" -- "$cli" revise r.qes v.rec --yes
cmp -s v.rec before.rec || fail "revise beside a reader changed the file"

# The holder is killed: the file is free again.
release
expect 0 "revise after the holder was killed" -- "$cli" revise r.qes v.rec --yes
[ -e v.old.rec ] || fail "revise kept no old file"

[ "$failures" -eq 0 ] && echo "all locking checks passed"
exit $((failures > 0))
