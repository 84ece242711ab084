#!/usr/bin/env bash
# The audit trail from the keyboard alone: Tools > Audit Trail (Alt+T U) on
# the proposed data file, confirmed; the file opened for entry; a value
# changed and the record saved by moving to the next one (Ctrl+PgDn); back
# (Ctrl+PgUp) and Goto > Record History (Ctrl+Shift+H) shows the change in a
# window that has the focus; Escape closes it and the form has the focus again.
#   usage: record_history.sh QUENDRA_BINARY SOURCE_DIR
source "$(dirname "$0")/keystrokes.sh"
ks_start "$1"
cp "$2/tests/fixtures/reports/survey.rec" "$KS_WORK/"
ks_settings WelcomeWin=0 "Recent1=$KS_WORK/survey.rec"
ks_quendra

ks_key alt+t u
ks_wait_title '^Audit Trail$'
ks_shot audit-open
ks_key Return
ks_wait_title '^Confirm|^Warning'
ks_shot audit-confirm
ks_key shift+Tab Return  # Cancel has the focus; OK is before it
ks_wait_title '^Information$'
ks_key Return
ks_wait_file "$KS_WORK/survey.audit"
ks_wait_title '^Quendra[^[]*$'

# Enter Data (Alt+4) on the proposed file; the form starts on a new record.
ks_key alt+4
ks_wait_title '^Open|Enter'
ks_key Return
ks_wait_title 'survey\.rec'
ks_key ctrl+alt+Home
sleep 0.5
ks_key Tab
ks_key End BackSpace BackSpace BackSpace
ks_type 55
ks_key ctrl+Next
ks_wait_title '^Confirmation$'
ks_key Return  # Yes: save record to disk
ks_wait_title 'survey\.rec'
ks_wait "the change in the trail" 10 grep -q '"name":"AGE","old":"[0-9]*","new":"55"' "$KS_WORK/survey.audit"
ks_key ctrl+Prior
sleep 0.5
ks_key ctrl+shift+h
ks_wait_title '[Hh]istory'
ks_shot record-history
xdotool getactivewindow getwindowname | grep -q . || ks_fail "no window has the focus"
ks_key Escape
ks_wait_title 'survey\.rec'
