#!/usr/bin/env bash
# Writes the COMMANDS section of quendra-cli's man page as a help2man include
# file, from the program's own help: the command names from `quendra-cli
# --help`, then for each command its `quendra-cli COMMAND --help` (usage,
# summary and details).
# Usage: quendra-cli-commands.sh QUENDRA_CLI OUT.h2m
set -euo pipefail
program=$1
out=$2

# Text as roff: backslashes and minus signs escaped, no line taken for a request.
roff() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^[.']/\\\\\&&/"; }

names=$("$program" --help | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$names" ] || { echo "quendra-cli-commands.sh: no commands in $program --help" >&2; exit 2; }

{
  echo "[COMMANDS]"
  for name in $names; do
    help=$("$program" "$name" --help)
    # Usage lines up to the first blank line, then the summary, then the details.
    usage=$(printf '%s\n' "$help" | sed -n '1,/^$/p' | sed -e '/^$/d' -e 's/^Usage: //' -e 's/^ *quendra-cli //')
    summary=$(printf '%s\n' "$help" | awk 'blank == 1 && NF { print; exit } !NF { blank++ }')
    details=$(printf '%s\n' "$help" | awk 'blank >= 2 { print } !NF { blank++ }')
    # The first usage line is the tag; further ones (other forms) start the text.
    echo ".TP"
    while IFS= read -r line; do
      printf '.B "%s"\n' "$(printf '%s' "$line" | roff | sed 's/"/\\(dq/g')"
      echo ".br"
    done <<<"$usage"
    printf '%s\n' "$summary" | roff
    if [ -n "$details" ]; then
      echo ".IP"
      echo ".nf"
      printf '%s\n' "$details" | sed 's/^  //' | roff
      echo ".fi"
    fi
  done
} >"$out"
