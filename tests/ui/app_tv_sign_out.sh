#!/usr/bin/env bash
# The TV sidebar's sign-out question with the keys alone, in an offline start with a saved
# session (the stack stopped, the offline banner up): Logout opens it on Cancel, Right and Left
# move between its buttons, Escape closes it; opened again, Right and Return sign out.
# Usage: app_tv_sign_out.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
stack_control
export ZUVELO_INSTANCE=signout
store_demo_session signout
# Online first, so that the offline start has the account and the catalogue it kept.
log=$out/tv_sign_out_online.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  "$app" > "$log" 2>&1 & pid=$!
  focus_window
  wait_for "MenuItem 0 gained focus" 60
  wait_for "Progressive download complete: [1-9][0-9]* items" 60
  home_settled
  kill $pid; wait $pid 2>/dev/null || true
'
stack stop
log=$out/tv_sign_out.log
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  focus_window
  wait_for "MenuItem 0 gained focus" 60
  wait_for "No internet connection" 30
  shot_until tv_sign_out_offline.png 24 --colour FF5252 4000    # the offline banner
  xdotool key Escape Up; wait_for "MenuItem 6 gained focus"       # "Logout"
  xdotool key Return
  wait_count "Dialog signOutDialog: keys on signOutCancel" 1
  shot tv_sign_out_question.png
  xdotool key Right; wait_count "Dialog signOutDialog: keys on signOutConfirm" 1
  xdotool key Left; wait_count "Dialog signOutDialog: keys on signOutCancel" 2
  xdotool key Escape; wait_count "Dialog signOutDialog closed" 1
  wait_count "MenuItem 6 gained focus" 2                          # the keys are back on Logout
  xdotool key Return
  wait_count "Dialog signOutDialog: keys on signOutCancel" 3
  xdotool key Right; wait_count "Dialog signOutDialog: keys on signOutConfirm" 2
  xdotool key Return
  wait_for "User signed out"
  wait_for "Screen ready: loginScreen"
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_sign_out_offline.png" 24 --colour FF5252 4000
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_sign_out_question.png" 24
