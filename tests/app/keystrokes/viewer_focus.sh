#!/usr/bin/env bash
# The data viewer takes the keyboard focus when it opens: Ctrl+Alt+V, Enter
# (the most recent data file is proposed), then F10 closes it without a click.
#   usage: viewer_focus.sh QUENDRA_BINARY SOURCE_DIR
source "$(dirname "$0")/keystrokes.sh"
ks_start "$1"
cp "$2/tests/fixtures/reports/survey.rec" "$2/tests/fixtures/reports/survey.chk" "$KS_WORK/"
ks_settings WelcomeWin=0 "Recent1=$KS_WORK/survey.rec"
ks_quendra

ks_key ctrl+alt+v
ks_wait_title 'View data'
ks_key Return
ks_wait_title 'survey\.rec'
ks_shot opened
ks_key F10
ks_wait_title '^Quendra[^[]*$' 10
