#!/usr/bin/env bash
# A report takes the keyboard focus when it opens: Document, File Structure,
# Enter in the open dialog (the most recent data file is proposed), and F10
# closes the report without a click, twice in a row.
#   usage: report_focus.sh QUENDRA_BINARY SOURCE_DIR
source "$(dirname "$0")/keystrokes.sh"
ks_start "$1"
cp "$2/tests/fixtures/reports/survey.rec" "$2/tests/fixtures/reports/survey.chk" "$KS_WORK/"
ks_settings WelcomeWin=0 "Recent1=$KS_WORK/survey.rec"
ks_quendra

for run in 1 2; do
  ks_key alt+o f
  ks_wait_title '^Open$'
  ks_key Return
  ks_wait_title '^Quendra.*\['
  ks_shot "report-$run"
  ks_key F10
  ks_wait_title '^Quendra[^[]*$' 10
done
