#!/usr/bin/env bash
# The main road in the running app, with the keys alone, against a private development stack:
# sign in, open Live TV (channel cards from the IPTV provider), select a channel and watch it
# play (two frames differ, neither is black).
# Usage: app_live_tv.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR [ACCOUNT]
# ACCOUNT names the stack's account: DEMO (Xtream Codes, the default) or M3U_DEMO (a plain M3U
# playlist).
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
export account=${5:-DEMO}
email_var=${account}_EMAIL password_var=${account}_PASSWORD
export SIGN_IN_EMAIL=${!email_var} SIGN_IN_PASSWORD=${!password_var}
# The provider's clips last a few seconds; give this run's live stream time to be photographed.
media=$(dirname "$stack_env")/media
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=640x360:rate=25:duration=40" -f lavfi \
  -i "sine=frequency=440:duration=40" -c:v mpeg2video -q:v 6 -c:a mp2 -f mpegts "$out/live.ts.tmp"
mv "$out/live.ts.tmp" "$media/live.ts"

log=$out/live_tv_$account.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "Auth guard checking route: /home"
  wait_keys menuItem_home
  press_to Down menuItem_search menuItem_live_tv
  wait_for "LiveTVTab: Got [1-9]"
  shot_until "live_tv_$account.png" 200
  open_first_channel
  wait_for "Stream opened" 60
  wait_for "Player controls ready: live"
  shot_until "player_1_$account.png" 24
  shot_until "player_2_$account.png" 24 --differs "$out/player_1_$account.png" 5000
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/live_tv_$account.png" 200
# The video area: two frames of a moving pattern differ, and neither is black.
QT_QPA_PLATFORM=offscreen "$checker" "$out/player_1_$account.png" 24 --differs "$out/player_2_$account.png" 5000
QT_QPA_PLATFORM=offscreen "$checker" "$out/player_2_$account.png" 24
grep -q "Stream opened" "$log"
# Every service address follows the private stack: the country lookup reached it.
if grep -q "Failed to fetch country from API" "$log"; then
  echo "the country lookup missed the private stack"; grep "Failed to fetch country" "$log"; exit 1
fi
