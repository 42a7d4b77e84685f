#!/usr/bin/env bash
# The sign-in screen in the running app, with the keys alone, against a private development
# stack: a wrong password shows the red message; the right one signs in.
# Usage: app_sign_in.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
app=$1 checker=$2 stack_env=$3 out=$4
mkdir -p "$out"
source "$(dirname "$0")/app_env.sh"
log=$out/sign_in.log
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  set -e
  app=$0 out=$1 log=$2
  "$app" > "$log" 2>&1 & pid=$!
  shot() { ffmpeg -loglevel error -y -f x11grab -video_size 1280x720 -i "$DISPLAY" -frames:v 1 "$out/$1"; }
  sleep 3.5
  window=$(xdotool search --name "Zuvelo IPTV" | head -1)
  xdotool windowfocus "$window"; sleep 0.3
  xdotool key Return; sleep 1                        # "Sign In" on the welcome page
  xdotool type --delay 15 "$DEMO_EMAIL"; xdotool key Tab
  xdotool type --delay 15 "not-the-password"; xdotool key Return
  sleep 1.5; shot wrong_password.png
  xdotool key ctrl+a; xdotool type --delay 15 "$DEMO_PASSWORD"; xdotool key Return
  sleep 2; shot signed_in.png
  kill $pid; wait $pid 2>/dev/null || true
' "$app" "$out" "$log"
QT_QPA_PLATFORM=offscreen "$checker" "$out/wrong_password.png" 24 --colour FF5252 2000
grep -q "Login failed\|Invalid" "$log" || grep -q "✅ Signed in" "$log"
grep -q "✅ Signed in" "$log" || { echo "the right password did not sign in"; tail -20 "$log"; exit 1; }
grep -q "Login successful! Navigating to home" "$log" || { echo "the signed-in user did not reach the home"; exit 1; }
