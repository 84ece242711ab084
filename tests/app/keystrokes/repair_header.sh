#!/usr/bin/env bash
# Tools > Repair Data File on a file whose header cannot be read, from the
# keyboard alone: Alt+T L, Return twice (the damaged file and the new name are
# proposed), Return on the refusal, Return for Yes to rebuild the header, the name of
# the second entry's data file typed in the open dialog, Return on the summary.
# The new file is the intact original; the old header is in the side file.
#   usage: repair_header.sh QUENDRA_BINARY SOURCE_DIR
source "$(dirname "$0")/keystrokes.sh"
ks_start "$1"
cp "$2/tests/fixtures/reports/survey.rec" "$KS_WORK/"
cp "$KS_WORK/survey.rec" "$KS_WORK/second.rec"
printf '\0\0' | dd of="$KS_WORK/survey.rec" bs=1 seek=1 conv=notrunc 2>/dev/null
ks_settings WelcomeWin=0 "Recent1=$KS_WORK/survey.rec"
ks_quendra

ks_key alt+t l
ks_wait_title 'damaged data file'
ks_key Return
ks_wait_title 'intact records'
ks_key Return
ks_wait_title '^Error$'
ks_key Return
ks_wait_title '^Confirm'
ks_shot repair-header-question
ks_key Return  # Yes has the focus
ks_wait_title 'same fields'
ks_type second.rec
ks_key Return
ks_wait_title '^Information$'
ks_shot repair-header-summary
ks_key Return
ks_wait_title 'Repair of .*survey\.rec'
ks_wait_file "$KS_WORK/survey-repaired.rec"
cmp -s "$KS_WORK/second.rec" "$KS_WORK/survey-repaired.rec" || ks_fail "the rebuilt file differs from the intact original"
[ -s "$KS_WORK/survey-repaired.damaged" ] || ks_fail "the old header was not kept"
