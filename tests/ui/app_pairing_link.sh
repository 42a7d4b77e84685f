#!/usr/bin/env bash
# A pairing link opened on a first start, signed out: the app asks to sign in first (the
# sign-in page, with a note), and once the demo account has signed in with the keys it asks
# whether to pair the TV. Nothing is handed over without that answer.
# Usage: app_pairing_link.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
export XDG_RUNTIME_DIR=$app_home/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
log=$out/pairing_link.log
in_xvfb '
  "$app" "zuvelo://tv-pair?code=HJJGKARVINGB3AVMVGX5BSSDHA" > "$log" 2>&1 & pid=$!
  wait_for "TV pairing waits for a sign-in"
  wait_for "Screen ready: loginScreen" || { shot pairing_link_stuck.png; false; }
  focus_window
  shot_until pairing_link_sign_in.png 24 --colour 00829B 2000
  xdotool type --delay 15 -- "$SIGN_IN_EMAIL"; xdotool key Tab
  xdotool type --delay 15 -- "$SIGN_IN_PASSWORD"; xdotool key Return
  wait_for "TV pairing link taken up after the sign-in"
  wait_keys cancelPairButton                          # the question has opened, on "Cancel"
  shot_until pairing_link_confirm.png 100
  kill $pid; wait $pid 2>/dev/null || true
'
fail() { echo "$1"; tail -25 "$log"; exit 1; }
grep -q "✅ Signed in" "$log" || fail "the demo account did not sign in"
if grep -q "Confirming a TV pairing" "$log"; then
  fail "a pairing was confirmed without the user's answer"
fi
QT_QPA_PLATFORM=offscreen "$checker" "$out/pairing_link_confirm.png" 100 || fail "the confirmation is empty"
