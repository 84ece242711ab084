#!/usr/bin/env bash
# A report saved as a web page from the keyboard alone: Document > File
# Structure (Alt+O F, Return), then File > Save as Web Page (Ctrl+Shift+W), Return
# in the save dialog (the name is proposed beside the data file); the page is
# written and handed to the desktop's program for web pages (a stand-in here,
# found through the usual MIME defaults).
#   usage: report_document.sh QUENDRA_BINARY SOURCE_DIR
source "$(dirname "$0")/keystrokes.sh"
ks_start "$1"
cp "$2/tests/fixtures/reports/survey.rec" "$2/tests/fixtures/reports/survey.chk" "$KS_WORK/"
# The desktop's program for web pages and PDFs: notes what it was given.
export XDG_DATA_HOME="$KS_WORK/data"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '#!/bin/sh\necho "$1" > "%s/opened"\n' "$KS_WORK" > "$KS_WORK/viewer.sh"
chmod +x "$KS_WORK/viewer.sh"
printf '[Desktop Entry]\nType=Application\nName=Viewer\nExec=%s %%f\nMimeType=text/html;application/pdf;\n' \
  "$KS_WORK/viewer.sh" > "$XDG_DATA_HOME/applications/test-viewer.desktop"
printf '[Default Applications]\ntext/html=test-viewer.desktop\napplication/pdf=test-viewer.desktop\n' \
  > "$XDG_CONFIG_HOME/mimeapps.list"
ks_settings WelcomeWin=0 "Recent1=$KS_WORK/survey.rec"
ks_quendra

ks_key alt+o f
ks_wait_title '^Open$'
ks_key Return
ks_wait_title '^Quendra.*\['
ks_key ctrl+shift+w
ks_wait_title 'Save as Web Page'
ks_shot report-save-as-web-page
ks_key Return
ks_wait_file "$KS_WORK/opened"
[ "$(cat "$KS_WORK/opened")" = "$KS_WORK/survey-structure.html" ] ||
  ks_fail "the desktop was handed '$(cat "$KS_WORK/opened")'"
grep -q "sexlabels: 1 = Male; 2 = Female" "$KS_WORK/survey-structure.html" ||
  ks_fail "the page lacks the value labels"
