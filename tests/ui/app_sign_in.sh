#!/usr/bin/env bash
# The sign-in screen in the running app, with the keys alone, against a private development
# stack: a wrong password shows the red message; the right one signs in.
# Usage: app_sign_in.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
log=$out/sign_in.log
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  open_sign_in
  xdotool type --delay 15 -- "$DEMO_EMAIL"; xdotool key Tab
  wait_keys passwordField
  xdotool type --delay 15 -- "not-the-password"
  film_start 10                 # the red snack bar shows for 4 s: filmed, not photographed
  xdotool key Return
  wait_for "Login failed|Invalid"; film_end wrong_password.png 24 --colour FF5252 2000
  wait_keys passwordField                                   # still in the field after the message
  xdotool key ctrl+a; xdotool type --delay 15 -- "$DEMO_PASSWORD"; xdotool key Return
  # The checks below say what is missing if the home never shows.
  wait_for "Login successful" || true
  wait_for "Screen ready: adaptiveNavigationScreen" 60 || true
  shot_until signed_in.png 200
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/wrong_password.png" 24 --colour FF5252 2000
grep -q "Login failed\|Invalid" "$log" || grep -q "✅ Signed in" "$log"
grep -q "✅ Signed in" "$log" || { echo "the right password did not sign in"; tail -20 "$log"; exit 1; }
grep -q "Login successful! Navigating to home" "$log" || { echo "the signed-in user did not reach the home"; exit 1; }
if grep -q "Failed to fetch country from API" "$log"; then
  echo "the country lookup missed the private stack"; grep "Failed to fetch country" "$log"; exit 1
fi
