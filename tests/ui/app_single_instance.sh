#!/usr/bin/env bash
# Starts on one data folder against the private development stack: the first, signed in, runs;
# a later one, started with a pairing link or with nothing, hands its arguments over and exits
# before it restores the session or calls any service; the first keeps its session and takes
# the link, and a stop request closes it as its window would. A start on a folder where nothing
# can be written says so.
# Usage: app_single_instance.sh ZUVELO_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$1" "" "$2" "$3"  # no pictures to check
export XDG_RUNTIME_DIR=$app_home/run ZUVELO_INSTANCE=handover
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
log=$out/single_instance_first.log
export second_log=$out/single_instance_second.log third_log=$out/single_instance_third.log

store_demo_session handover
refresh_token=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["refresh_token"])' <<< "$session_reply")

in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "Session restored"
  wait_for "route: /home|Navigating to home|/home" 60 || true
  status=0
  timeout 30 "$app" "zuvelo://tv-pair?code=HANDED" > "$second_log" 2>&1 || status=$?
  echo "$status" > "$second_log.status"
  wait_for "TV pairing link received" 20
  status=0
  timeout 30 "$app" > "$third_log" 2>&1 || status=$?
  echo "$status" > "$third_log.status"
  # An instance with a data folder of its own runs beside it, without its session.
  status=0
  ZUVELO_INSTANCE=beside timeout 8 "$app" > "$third_log.beside" 2>&1 || status=$?
  echo "$status" > "$third_log.beside.status"
  # A stop request (what a desktop logout sends) closes the app as its window would, and ends
  # the activity session it started.
  wait_for "✅ Session started:"
  kill -TERM $pid
  status=0
  wait $pid || status=$?
  echo "$status" > "$log.status"
  # A data folder where nothing can be written (a file where it should be, as unwritable as a
  # full disk): the start says so in a window, which Return closes.
  : > "$HOME/blocked"
  XDG_DATA_HOME=$HOME/blocked/data ZUVELO_INSTANCE=blocked "$app" > "$third_log.blocked" 2>&1 & blocked=$!
  log=$third_log.blocked wait_for "Start-up failed" 20
  front $blocked
  log=$third_log.blocked wait_keys quitButton 20
  shot single_instance_blocked.png
  xdotool key Return
  status=0
  timeout 10 tail --pid=$blocked -f /dev/null || status=$?
  echo "$status" > "$third_log.blocked.status"
  kill $blocked 2>/dev/null || true
'

fail() { echo "$1"; echo "--- first:"; tail -20 "$log"; echo "--- later:"; cat "$second_log" "$third_log"; exit 1; }
for later in "$second_log" "$third_log"; do
  [[ $(cat "$later.status") == 0 ]] || fail "a later start did not exit cleanly"
  # Nothing of the session, the store or the services in a later start.
  if grep -qiE "session|🌐|🔄|activity|storage|country" "$later"; then
    fail "a later start touched what belongs to the running instance"
  fi
done
grep -q "TV pairing link received" "$log" || fail "the running instance did not get the link"
[[ $(cat "$third_log.beside.status") == 124 ]] || fail "an instance with its own data folder did not keep running"
grep -q "No stored session" "$third_log.beside" || fail "an instance with its own data folder saw another's session"
[[ $(cat "$log.status") == 0 ]] || fail "a stop request killed the running instance ($(cat "$log.status"))"
grep -q "Session ended successfully" "$log" || fail "a stop request did not end the activity session"
[[ ! -e $XDG_DATA_HOME/Zuvelo/Zuvelo-handover/instance.lock ]] || fail "a stop request left the instance lock"
grep -q "cannot write to its data folder" "$third_log.blocked" ||
  fail "a start on a folder that cannot be written did not say so"
if grep -qiE "instance runs|does not answer|storage|session" "$third_log.blocked"; then
  fail "a start on a folder that cannot be written took it for another instance or went on"
fi
[[ $(cat "$third_log.blocked.status") == 0 ]] || fail "Return did not close the start-up failure window"
if grep -qE "Signing out|Session ended by the server" "$log"; then
  fail "the running instance lost its session"
fi
# The server still knows the session the running instance restored.
code=$(curl -s -o /dev/null -w '%{http_code}' -X POST "$BACKEND_URL/auth/v1/token?grant_type=refresh_token" \
  -H "apikey: $ANON_KEY" -H 'Content-Type: application/json' -d "{\"refresh_token\":\"$refresh_token\"}")
[[ $code == 200 ]] || fail "the running instance's session is gone on the server ($code)"
echo "later starts handed their arguments over and left the session alone"
