#!/usr/bin/env bash
# Shared part of the key stroke scripts: the real program under Xvfb with a
# window manager (openbox), driven by xdotool as a person at the keyboard
# would, so the keyboard focus is whatever the windows themselves set.
#
# A script sources this file, then:
#   ks_start QUENDRA_BINARY        display, window manager, work folder $KS_WORK
#   ks_settings 'Key=Value' ...    lines of $KS_WORK/quendra.ini (before ks_quendra)
#   ks_quendra [ARGS...]           starts the program, waits for its main window
#   ks_key KEYS...                 xdotool key names (ctrl+alt+v, Return, F10, ...)
#   ks_type TEXT                   types TEXT
#   ks_wait_title REGEX [SECONDS]  waits until the active window's title matches
#   ks_wait_file PATH [SECONDS]    waits until PATH exists and is not empty
#   ks_wait DESCRIPTION SECONDS CMD...  waits until CMD succeeds
#   ks_shot NAME                   screenshot $KS_ARTIFACTS/NAME.png
#   ks_fail MESSAGE                screenshot, message, exit 1
# Everything started here is ended on exit. Screenshots go to $KS_ARTIFACTS
# (default: keystrokes-artifacts/<script name> under the current folder).
set -euo pipefail

KS_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)
KS_ARTIFACTS=${KS_ARTIFACTS:-$PWD/keystrokes-artifacts/$KS_NAME}
KS_TIMEOUT=${KS_TIMEOUT:-30}
KS_WORK=""
KS_PIDS=()
KS_APP_PID=""

ks_cleanup() {
  local pid
  for ((i = ${#KS_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${KS_PIDS[$i]}
    kill "$pid" 2> /dev/null || true
  done
  for pid in "${KS_PIDS[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2> /dev/null || true
  done
  if [ -n "$KS_WORK" ] && [ -z "${KS_KEEP:-}" ]; then rm -rf "$KS_WORK"; fi
}

ks_fail() {
  echo "FAIL ($KS_NAME): $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    ks_shot failure || true
    echo "active window: '$(ks_active_title)'; screenshot: $KS_ARTIFACTS/failure.png" >&2
  fi
  exit 1
}

# ks_wait DESCRIPTION SECONDS CMD...: polls CMD every tenth of a second.
ks_wait() {
  local what=$1 seconds=$2
  shift 2
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    if "$@" > /dev/null 2>&1; then return 0; fi
    if [ -n "$KS_APP_PID" ] && ! kill -0 "$KS_APP_PID" 2> /dev/null; then
      KS_APP_PID=""
      ks_fail "the program ended while waiting for $what"
    fi
    sleep 0.1
  done
  ks_fail "timed out after ${seconds}s waiting for $what"
}

ks_start() {
  local binary=${1:?quendra binary}
  [ -x "$binary" ] || { echo "no program at $binary" >&2; exit 1; }
  KS_QUENDRA=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
  for tool in Xvfb openbox xdotool xprop import; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
  done
  KS_WORK=$(mktemp -d "${TMPDIR:-/tmp}/keystrokes.XXXXXX")
  trap ks_cleanup EXIT
  trap 'exit 130' INT TERM
  mkdir -p "$KS_ARTIFACTS"
  rm -f "$KS_ARTIFACTS"/*.png
  # Xvfb picks a free display and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$KS_WORK/display" > "$KS_WORK/xvfb.log" 2>&1 &
  KS_PIDS+=($!)
  ks_wait "Xvfb to choose a display" 20 test -s "$KS_WORK/display"
  export DISPLAY=":$(head -n 1 "$KS_WORK/display")"
  export HOME="$KS_WORK" XDG_CONFIG_HOME="$KS_WORK/config" XDG_RUNTIME_DIR="$KS_WORK/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  openbox --sm-disable > "$KS_WORK/openbox.log" 2>&1 &
  KS_PIDS+=($!)
  ks_wait "the window manager" 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  : > "$KS_WORK/quendra.ini"
}

ks_settings() {
  local line
  for line in "$@"; do printf '%s\r\n' "$line" >> "$KS_WORK/quendra.ini"; done
}

ks_active_title() { xdotool getactivewindow getwindowname 2> /dev/null || true; }

ks_title_matches() { [[ "$(ks_active_title)" =~ $1 ]]; }

ks_wait_title() {
  ks_wait "the active window to be titled /$1/ (now '$(ks_active_title)')" "${2:-$KS_TIMEOUT}" ks_title_matches "$1"
}

ks_wait_file() { ks_wait "file $1" "${2:-$KS_TIMEOUT}" test -s "$1"; }

ks_quendra() {
  # The program's own sounds and the sanitizer's leak report at a kill are
  # not what these scripts look at.
  QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= ASAN_OPTIONS=detect_leaks=0 \
    "$KS_QUENDRA" "/INI=$KS_WORK/quendra.ini" "$@" > "$KS_WORK/quendra.log" 2>&1 &
  KS_APP_PID=$!
  KS_PIDS+=("$KS_APP_PID")
  ks_wait_title '^Quendra' 60
}

ks_key() { xdotool key --delay 60 "$@"; }

ks_type() { xdotool type --delay 40 -- "$1"; }

ks_shot() { import -window root "$KS_ARTIFACTS/$1.png"; }
