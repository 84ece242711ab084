#!/usr/bin/env bash
# Tools > Repair Data File from the keyboard alone: Alt+T L, Return in the
# open dialog (the damaged file is proposed), Return in the save dialog (the
# new name is proposed beside it), Return on the summary; the report opens
# and the damaged file is left as it was.
#   usage: repair.sh QUENDRA_BINARY SOURCE_DIR
source "$(dirname "$0")/keystrokes.sh"
ks_start "$1"
cp "$2/tests/fixtures/reports/survey.rec" "$2/tests/fixtures/reports/survey.chk" "$KS_WORK/"
truncate -s -7 "$KS_WORK/survey.rec"  # the last record cut short
damaged=$(sha1sum < "$KS_WORK/survey.rec")
ks_settings WelcomeWin=0 "Recent1=$KS_WORK/survey.rec"
ks_quendra

ks_key alt+t l
ks_wait_title 'damaged data file'
ks_key Return
ks_wait_title 'intact records'
ks_key Return
ks_wait_title '^Information$'
ks_shot repair-summary
ks_key Return
ks_wait_title 'Repair of .*survey\.rec'
ks_shot repair-report
ks_wait_file "$KS_WORK/survey-repaired.rec"
[ "$(stat -c %s "$KS_WORK/survey-repaired.damaged")" = 36 ] || ks_fail "the side file does not hold the cut record"
[ "$(sha1sum < "$KS_WORK/survey.rec")" = "$damaged" ] || ks_fail "the damaged file was changed"
