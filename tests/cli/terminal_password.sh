#!/usr/bin/env bash
# Passwords at a terminal: without --password-stdin, quendra-cli asks at the
# terminal without echo (a new password twice, until both agree) for archives
# and data files; Ctrl+D cancels; without a terminal it still refuses clearly.
# A pseudo-terminal (python3's pty module) stands for the user.
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

# at_terminal STATUS DESCRIPTION PROMPT=ANSWER... -- command...: runs the
# command on a pseudo-terminal, answers each prompt (a text it waits for) in
# turn (ANSWER "^D" is end of input), checks the exit status and that no
# answer was echoed; the terminal's output is left in term.txt.
at_terminal() {
  local want=$1 what=$2
  shift 2
  if "$py" - "$want" "$@" <<'PY' >term.txt 2>&1; then return; fi
import os, pty, select, sys, time
want = int(sys.argv[1])
args = sys.argv[2:]
split = args.index("--")
answers = [a.split("=", 1) for a in args[:split]]
command = args[split + 1:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(command[0], command)
seen = b""  # output not yet matched to a prompt
log = b""   # all output
def read_until(text, limit=20):
    global seen, log
    end = time.time() + limit
    while text.encode() not in seen:
        if time.time() > end:
            return False
        if select.select([fd], [], [], 0.2)[0]:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                return False
            if not chunk:
                return False
            seen += chunk
            log += chunk
    return True
ok = True
for prompt, answer in answers:
    if not read_until(prompt):
        print("no prompt %r in %r" % (prompt, seen)); ok = False; break
    seen = seen[seen.index(prompt.encode()) + len(prompt):]
    os.write(fd, b"\x04" if answer == "^D" else answer.encode() + b"\r")
rest = b""
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    rest += chunk
log += rest
_, status = os.waitpid(pid, 0)
code = os.waitstatus_to_exitcode(status)
sys.stdout.write(log.decode("utf-8", "replace"))
for _, answer in answers:
    if len(answer) > 2 and answer.encode() in log:
        print("echoed: %r" % answer); ok = False
if code != want:
    print("exit %d, expected %d" % (code, want)); ok = False
sys.exit(0 if ok else 1)
PY
  fail "$what"
  cat term.txt
}

mkdir -p study
printf 'rec\r\n' >study/a.rec

# A new archive password is asked twice; entries that differ are asked again.
at_terminal 0 "archive create at a terminal" "New password=Secret77" "again=Other777" \
  "New password=Secret77" "again=Secret77" -- "$cli" archive create --encrypt study enc.zip
grep -qF "The passwords are not identical" term.txt || fail "differing entries are named"
[ -s enc.zip.key ] || fail "no encrypted archive made"
echo "Secret77" | "$cli" --password-stdin archive restore enc.zip.key piped >/dev/null 2>&1 ||
  fail "the password typed at the terminal does not open the archive"
at_terminal 0 "archive restore at a terminal" "Password for=Secret77" -- "$cli" archive restore enc.zip.key typed
cmp -s study/a.rec typed/a.rec || fail "restore at a terminal"
at_terminal 2 "Ctrl+D cancels" "New password=^D" -- "$cli" archive create --encrypt study gone.zip
[ ! -e gone.zip.key ] || fail "a cancelled password made an archive"

# Data files: a new password twice, an existing one once.
printf '{Num} ###\r\n{Sec} <E1234>\r\n' >enc.qes
at_terminal 0 "make with an encrypted field" "New password=Secret99" "again=Secret99" -- "$cli" make enc.qes enc.rec
at_terminal 0 "dump asks the password" "Password for=Secret99" -- "$cli" dump enc.rec
grep -qF "Encrypted fields are shown as stored" term.txt && fail "dump did not use the typed password"

# Without a terminal the refusal stays, naming both ways.
"$cli" archive create --encrypt study nopw.zip </dev/null >out.txt 2>err.txt
[ $? -eq 2 ] || fail "no terminal, no --password-stdin: exit 2 expected"
grep -qF "type it at a terminal, or give it on standard input with --password-stdin" err.txt ||
  { fail "refusal message"; cat err.txt; }
[ ! -e nopw.zip.key ] || fail "a refused password made an archive"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "terminal passwords: all passed"
