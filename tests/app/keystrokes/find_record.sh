#!/usr/bin/env bash
# Find record from the keyboard alone: Ctrl+F, the criterion typed at once
# (the caret starts in row 1's criterion), Enter. Tab, Shift+Tab and the
# arrows at the ends of a cell's text move between cells as in a grid. The
# record found shows itself by a HELP box that its BEFORE RECORD commands
# raise, titled by the box's kind.
#   usage: find_record.sh QUENDRA_BINARY SOURCE_DIR
source "$(dirname "$0")/keystrokes.sh"
ks_start "$1"
cp "$2/tests/fixtures/reports/survey.rec" "$KS_WORK/"
printf '%s\r\n' 'BEFORE RECORD' \
  '  IF ID=7 THEN' '    HELP "Gus found" TYPE=WARNING' '  ENDIF' \
  '  IF NAME="Carl" THEN' '    HELP "Carl found: press C" KEYS="C" TYPE=CONFIRMATION' '  ENDIF' \
  'END' > "$KS_WORK/survey.chk"
ks_settings WelcomeWin=0
ks_quendra "$KS_WORK/survey.rec"
ks_wait_title 'survey\.rec'

# Row 1 holds the current field, ID; what is typed is its criterion.
ks_key ctrl+f
ks_wait_title '^Find record$'
ks_type 7
ks_key Return
ks_wait_title '^Warning$'
ks_key Return
ks_wait_title 'survey\.rec'

# Shift+Tab back to the field name, Tab on to the criterion.
ks_key ctrl+f
ks_wait_title '^Find record$'
ks_key shift+Tab
ks_type NAME
ks_key Tab
ks_type Carl
ks_key Return
ks_wait_title '^Confirmation$'
ks_key c
ks_wait_title 'survey\.rec'

# Left from the start of the criterion to the field name, Right from the
# end of the name back to the criterion.
ks_key ctrl+f
ks_wait_title '^Find record$'
ks_key Left
ks_type NAME
ks_key Right
ks_type Carl
ks_key Return
ks_wait_title '^Confirmation$'
ks_key Escape
ks_wait_title 'survey\.rec'
