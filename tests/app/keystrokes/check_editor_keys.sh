#!/usr/bin/env bash
# The check editor at the keyboard alone: it follows the form from the first
# Tab (Ctrl+E toggles the field the form shows), a refused range is told once
# and the caret comes back to the box for mending, Alt+S saves and Alt+C
# closes the editor rather than opening the main window's Checks menu.
#   usage: check_editor_keys.sh QUENDRA_BINARY SOURCE_DIR
source "$(dirname "$0")/keystrokes.sh"
ks_start "$1"
cp "$2/tests/fixtures/app/form/form.rec" "$2/tests/fixtures/app/form/form.chk" "$KS_WORK/"
chmod u+w "$KS_WORK"/form.*
ks_settings WelcomeWin=0 "Recent1=$KS_WORK/form.rec"
ks_quendra

ks_key alt+c a
ks_wait_title 'Select data file for checks'
ks_key Return
ks_wait_title 'Add / revise checks'
sleep 1
ks_shot opened
# ID, then NAME, then AGE (RANGE 0 120, MUSTENTER): Ctrl+E takes MUSTENTER off.
ks_key Tab Tab ctrl+e
ks_key ctrl+l ctrl+a
ks_type '1-6x'
ks_key Return
ks_wait_title '^Error|^Quendra$' 10
ks_shot refused
ks_key Return
sleep 1
ks_shot mended
# The box has the caret again: the x goes, and the range is taken.
ks_key BackSpace Return
sleep 0.5
ks_key alt+s
ks_wait "the check file to be saved" 10 grep -q 'RANGE 1 6' "$KS_WORK/form.chk"
block=$(tr -d '\r' < "$KS_WORK/form.chk" | awk '/^AGE$/,/^END$/')
[[ "$block" == *'RANGE 1 6'* && "$block" != *MUSTENTER* ]] || ks_fail "AGE was saved as: $block"
ks_key alt+c
ks_wait_title '^Quendra[^[]*$' 10
ks_shot closed
