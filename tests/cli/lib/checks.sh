# Shared by the whole-command scripts: the Python with the readers, a
# failure count, and checks of a command's exit status and output.
#   source "$(dirname "$0")/lib/checks.sh"   (after cd into the work folder)
py=/usr/bin/python3
[ -x "$py" ] || py=python3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() {  # expect STATUS DESCRIPTION -- command...: never reads the script's own input
  local want=$1 what=$2
  shift 3
  "$@" >out.txt 2>err.txt </dev/null
  local got=$?
  if [ "$got" -ne "$want" ]; then fail "$what: exit $got, expected $want"; cat err.txt; fi
}
contains() {  # contains FILE TEXT DESCRIPTION
  grep -qF -- "$2" "$1" || { fail "$3: '$2' not in $1"; cat "$1"; }
}
