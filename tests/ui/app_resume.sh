#!/usr/bin/env bash
# A restart while a live channel plays, in the running app, against a private
# development stack: a channel watched past five minutes and left by its back arrow stores where
# it was; it plays again and the app is killed under it. The next start reopens the channel in the player, with no
# page beneath it; Escape then leads to the home, on the Live TV tab the user was on.
# Usage: app_resume.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
source "$(dirname "$0")/app_library.sh"
export first_log=$out/resume_first.log
log=$out/resume_restart.log
clear_demo_library
trap 'clear_demo_library; rm -rf "$app_home"' EXIT
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  log=$first_log
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "MenuItem 0 gained focus" 60; sleep 1
  xdotool key Down; sleep 0.3; xdotool key Down                # the Live TV entry
  wait_for "LiveTVTab: Got [1-9]" 60; sleep 2
  xdotool key Right; sleep 0.5; xdotool key Right; sleep 0.5; xdotool key Down; sleep 0.5
  xdotool key Return                                         # the first channel card
  wait_for "Stream opened" 60
  # Only a position five minutes in is resumed. The pointer wakes the controls; their back arrow
  # leaves, storing where the channel was.
  sleep 305
  shown=$(log_count "Controls shown")
  xdotool mousemove 640 400; sleep 0.3; xdotool mousemove 650 410
  wait_count "Controls shown" $((shown + 1)); sleep 1
  xdotool mousemove 37 42 click 1
  wait_for "Player state saved: .* at [5-9]m"
  wait_for "Video player disposed"
  sleep 1
  xdotool key Return                                         # the same channel again
  wait_count "Stream opened" 2 60
  sleep 2
  kill -KILL $pid; wait $pid 2>/dev/null || true

  log=$out/resume_restart.log
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "Restoring player state: .* at [5-9]m" 60
  wait_for "Player controls ready: live" 60
  focus_window
  sleep 1
  shot resume_player.png
  xdotool key Escape
  wait_for "Video player disposed"
  wait_for "MenuItem 2 gained focus|LiveTVTab: Got [1-9]"
  sleep 2
  shot resume_home.png
  kill $pid; wait $pid 2>/dev/null || true
'
# The home is drawn where the player was.
QT_QPA_PLATFORM=offscreen "$checker" "$out/resume_home.png" 200 --differs "$out/resume_player.png" 5000
