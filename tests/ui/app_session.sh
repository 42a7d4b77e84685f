#!/usr/bin/env bash
# A session in the running app, with the keys alone, against a private development stack:
# 1. two instances of the demo account: the first removes the second from its device list, and
#    the second, at its next heartbeat, lands on the sign-in screen with the reason;
# 2. signed in, the stack stops under the running app: the offline banner comes, and a favourite
#    saved meanwhile reaches the account once the stack is back; the app quits, the stack stops
#    and the app starts again: the home shows the cached catalogue under the offline banner and a
#    cached film's page opens; the stack starts again: the banner goes and the user is still
#    signed in;
# 3. the server takes every connection and answers nothing: the window and the splash come at
#    once, the home with the cached catalogue soon after, under the offline banner; the server
#    answers again: the banner goes and the device's activity session starts after all.
# Usage: app_session.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
stack_control
export laptop_log=$out/session_laptop.log tv_log=$out/session_tv.log

# 1. The removed device. The TV signs in first and beats every 3 s, so it stays the most recently
# active device, the first in the laptop's list; the laptop's own beat never comes in the walk.
in_xvfb '
  log=$tv_log
  ZUVELO_INSTANCE=tv ZUVELO_HEARTBEAT_SECONDS=3 "$app" > "$tv_log" 2>&1 & tv=$!
  sign_in
  wait_for "MenuItem 0 gained focus" 60
  wait_for "Heartbeat sent" 20
  front $tv 1280

  log=$laptop_log
  ZUVELO_INSTANCE=laptop ZUVELO_HEARTBEAT_SECONDS=3600 "$app" > "$laptop_log" 2>&1 & laptop=$!
  wait_for "Allowing access to public route: /welcome"
  front $laptop 0
  welcome_to_sign_in
  xdotool type --delay 15 -- "$SIGN_IN_EMAIL"; xdotool key Tab
  xdotool type --delay 15 -- "$SIGN_IN_PASSWORD"; xdotool key Return
  open_settings
  to_row myDevicesRow
  xdotool key Return
  remove_first_device session_devices.png session_remove.png  # the first device: the TV

  log=$tv_log
  wait_for "Session ended by the server" 20
  wait_for "Screen ready: loginScreen"
  right_shot session_tv_removed.png
  sleep 4                                      # the laptop beats on? its session is untouched
  kill $tv $laptop; wait $tv $laptop 2>/dev/null || true
' 2560x720

fail() { echo "$1"; for f in "$@"; do [[ -f "$f" ]] && { echo "--- $f"; tail -25 "$f"; }; done; exit 1; }
QT_QPA_PLATFORM=offscreen "$checker" "$out/session_devices.png" 200 || fail "the device list is empty"
QT_QPA_PLATFORM=offscreen "$checker" "$out/session_tv_removed.png" 24 --colour FF5252 2000 ||
  fail "the removed device shows no reason" "$tv_log"
grep -q "Heartbeat failed: 401" "$tv_log" || fail "the removed device was not refused at its heartbeat" "$tv_log"
if grep -qE "Session ended by the server|Signing out" "$laptop_log"; then
  fail "the laptop lost its session" "$laptop_log"
fi

# 2. The offline start, in a home of its own.
rm -rf "${app_home:?}/data" "$app_home/config" "$app_home/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
export online_log=$out/session_online.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  eval "$stack_function"
  log=$online_log
  "$app" > "$log" 2>&1 & pid=$!
  sign_in_to_settled_home
  stack stop                                   # the server goes away mid-session
  xdotool key Right; wait_for "Focused hero play button"
  xdotool key Right Return                     # "More Info" of the hero'"'"'s film
  wait_for "Screen ready: movieDetail"
  xdotool key Right Return                     # "Save", which cannot reach the server
  wait_for "Failed to add to favorites"
  wait_for "No internet connection" 20
  wait_for "Snack bar shown"                   # the red "could not update" notice, until it goes
  wait_newest "Snack bar " hidden 20
  wait_for "Connectivity banner shown" 20
  shot_until midsession_offline.png 200 --colour FF5252 4000
  stack start                                  # the next check finds it back
  wait_for "Server reachable again" 40
  wait_for "Added to favorites" 20
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/midsession_offline.png" 200 --colour FF5252 4000 ||
  fail "no offline banner when the server went away mid-session" "$online_log"
stack stop
export offline_log=$out/session_offline.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  eval "$stack_function"
  log=$offline_log
  "$app" > "$log" 2>&1 & pid=$!
  focus_window
  wait_for "MenuItem 0 gained focus" 60
  home_settled
  shot_until offline_home.png 200 --colour FF5252 4000
  xdotool key Right; wait_for "Focused hero play button"
  xdotool key Right Return                     # "More Info" of the hero'"'"'s film
  wait_for "Screen ready: movieDetail"
  shot_until offline_movie.png 200 --colour 00829B 1500  # "Play Now" with its ring
  stack start
  wait_for "Internet connection available" 40
  wait_newest "Connectivity banner " hidden 20  # "Back online", then no banner
  shot online_movie.png
  xdotool key Escape                           # the home, then the sidebar and the settings
  repeat_until "Returning to sidebar" key Left
  open_settings
  shot_until online_settings.png 200
  kill $pid; wait $pid 2>/dev/null || true
'
grep -q "using the one read last" "$offline_log" || fail "the offline start did not use the kept account" "$offline_log"
grep -q "CACHE HIT" "$offline_log" || fail "the offline start did not show the cached catalogue" "$offline_log"
if grep -qE "Session ended by the server|Signing out|Screen ready: loginScreen" "$offline_log"; then
  fail "the offline start signed the user out" "$offline_log"
fi
QT_QPA_PLATFORM=offscreen "$checker" "$out/offline_home.png" 200 --colour FF5252 4000 || fail "no offline banner on the home"
QT_QPA_PLATFORM=offscreen "$checker" "$out/offline_movie.png" 200 --colour 00829B 1500 || fail "the film page is empty"
QT_QPA_PLATFORM=offscreen "$checker" "$out/offline_movie.png" 200 --colour FF5252 4000 || fail "no offline banner on the film page"
QT_QPA_PLATFORM=offscreen "$checker" "$out/online_settings.png" 200 || fail "the settings are empty"

# 3. The silent server, in the same home: what the online start left is on disk.
silent_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export silent_flag=$app_home/silent
touch "$silent_flag"
python3 "$(dirname "$0")/silent_server.py" "$silent_port" "${BACKEND_URL##*:}" "$silent_flag" & silent=$!
trap 'kill $silent 2>/dev/null || true; stack start || true; rm -rf "$app_home"' EXIT
export silent_log=$out/session_silent.log silent_url=http://127.0.0.1:$silent_port
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  log=$silent_log
  since() { echo $((($(date +%s%N) - started) / 1000000)); }
  started=$(date +%s%N)
  ZUVELO_BACKEND_URL=$silent_url ZUVELO_API_URL=$silent_url/api ZUVELO_CONNECTIVITY_PROBES=$silent_url/health \
    "$app" > "$log" 2>&1 & pid=$!
  focus_window
  echo "window after $(since) ms" > "$log.timing"
  wait_for "Splash: Animation started" 30
  echo "splash after $(since) ms" >> "$log.timing"
  wait_for "Screen ready: adaptiveNavigationScreen" 150  # on the tab the last run left: the settings
  echo "home after $(since) ms" >> "$log.timing"
  shot_until silent_home.png 200 --colour FF5252 4000
  rm "$silent_flag"                            # the server answers again
  wait_for "Internet connection available" 40
  wait_for "Session started" 20
  kill $pid; wait $pid 2>/dev/null || true
'
kill $silent 2>/dev/null || true
cat "$silent_log.timing"
under() { local took; took=$(sed -n "s/^$1 after \([0-9]*\) ms/\1/p" "$silent_log.timing"); ((took < $2)); }
under window 5000 || fail "the window waited on the silent server" "$silent_log"
under splash 6000 || fail "the splash waited on the silent server" "$silent_log"
under home 20000 || fail "the home waited out the silent server's time-outs" "$silent_log"
grep -q "CACHE HIT" "$silent_log" || fail "the silent start did not show the cached catalogue" "$silent_log"
if grep -qE "Session ended by the server|Signing out|Screen ready: loginScreen" "$silent_log"; then
  fail "the silent start signed the user out" "$silent_log"
fi
QT_QPA_PLATFORM=offscreen "$checker" "$out/silent_home.png" 200 --colour FF5252 4000 || fail "no offline banner on the silent home"

# Nothing secret reached the logs.
if grep -qF "$DEMO_PASSWORD" "$out"/session_*.log; then echo "the password reached a log"; exit 1; fi
