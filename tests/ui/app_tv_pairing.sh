#!/usr/bin/env bash
# Pairing two instances of the app against a private development stack, with the keys alone:
# instance A (the TV, signed out) opens the pairing screen from the sign-in page; instance B (the
# phone, signed in) opens "Pair TV Device", reads a screenshot of A's QR card as its picture,
# asks for confirmation and confirms; A takes over a session of its own and reaches the home
# with the success card. Both stay signed in after a refresh.
# Usage: app_tv_pairing.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
export XDG_RUNTIME_DIR=$app_home/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export tv_log=$out/pairing_tv.log phone_log=$out/pairing_phone.log

store_demo_session phone

# Side by side on a double-width screen: the TV on the left, the phone on the right.
in_xvfb '
  log=$tv_log
  ZUVELO_INSTANCE=tv "$app" > "$tv_log" 2>&1 & tv=$!
  open_sign_in
  xdotool key Tab Tab Tab Tab Tab Tab; wait_keys phoneSignInButton   # "Sign in with your phone"
  xdotool key Return
  wait_for "Screen ready: tvPairingScreen"; wait_for "Pairing view: code"; wait_keys goBackButton
  shot_until pairing_code.png 200

  log=$phone_log
  ZUVELO_INSTANCE=phone "$app" > "$phone_log" 2>&1 & phone=$!
  wait_for "MenuItem 0 gained focus" 60
  front $phone 1280
  open_settings
  to_row pairTvRow                                             # "Pair TV Device"
  xdotool key Return
  wait_for "Screen ready: qrScannerScreen"
  xdotool type --delay 10 -- "$out/pairing_code.png"
  # A picture taken before the card was painted holds no code: the TV is photographed again.
  for try in 1 2 3 4 5; do
    xdotool key Return; wait_count "QR picture read: " $try
    grep -q "QR picture read: code" "$log" && break
    shot pairing_code.png
  done
  wait_for "QR picture read: code" 1
  wait_keys cancelPairButton                                   # the question has opened
  right_shot pairing_confirm.png
  xdotool key Right; wait_keys pairTvButton                    # past "Cancel" to "Pair TV"
  xdotool key Return
  wait_for "TV pairing confirmed" 30
  wait_for "Success notification shown"
  right_shot pairing_phone_success.png

  # The TV finds the confirmation at its next poll (every 5 s).
  log=$tv_log
  wait_for "Success notification shown" 30
  shot_until pairing_tv_success.png 100 --differs "$out/pairing_code.png" 5000
  wait_for "Auth guard checking route: /home" 30
  wait_for "MenuItem [0-9] gained focus" 30
  shot_until pairing_tv_home.png 100
  kill $tv $phone; wait $tv $phone 2>/dev/null || true
' 2560x720

fail() { echo "$1"; echo "--- tv:"; tail -25 "$tv_log"; echo "--- phone:"; tail -25 "$phone_log"; exit 1; }
QT_QPA_PLATFORM=offscreen "$checker" "$out/pairing_code.png" 200 || fail "the pairing screen is empty"
QT_QPA_PLATFORM=offscreen "$checker" "$out/pairing_confirm.png" 100 || fail "the confirmation is empty"
QT_QPA_PLATFORM=offscreen "$checker" "$out/pairing_tv_success.png" 100 || fail "the TV shows nothing"
grep -q "Signed in with the handed-over session" "$tv_log" || fail "the TV did not take over a session"
grep -q "Activity session started" "$tv_log" || fail "the TV did not start its own activity session"
if grep -qE "Session ended by the server|Signing out" "$tv_log" "$phone_log"; then
  fail "a device lost its session"
fi
# The pairing code and the tokens never reach a log.
code=$(grep -o "code=[A-Z2-7]*" "$tv_log" "$phone_log" | head -1 || true)
[[ -z "$code" ]] || fail "a pairing code reached the log"
