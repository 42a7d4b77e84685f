#!/usr/bin/env bash
# A restart during playback, in the running app, against a stack of its own whose films last
# longer than the five minutes a resume needs: a film from the Movies tab, moved past five minutes
# along its seek bar, stores where it is as it plays, and the app is killed under it. The next
# start reopens the film in the player at that place, with no page beneath it; Escape then leads
# to the home, on the Movies tab the user was on.
# Usage: app_resume.sh ZUVELO_BINARY CHECKER_BINARY GATEWAY_BINARY OUT_DIR
set -euo pipefail
here=$(dirname "$0")
gateway=$3
stack=$(mktemp -d)
stop_stack() { "$here/../integration/devstack_fixture.sh" stop "$stack" >/dev/null || true; rm -rf "$stack"; }
trap stop_stack EXIT
DEVSTACK_MOVIE_SECONDS=400 "$here/../integration/devstack_fixture.sh" start "$stack" "$gateway" >/dev/null
source "$here/app_env.sh" "$1" "$2" "$stack/stack.env" "$4"
trap 'rm -rf "$app_home"; stop_stack' EXIT
export first_log=$out/resume_first.log
log=$out/resume_restart.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  log=$first_log
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "MenuItem 0 gained focus" 60; sleep 1
  for i in 1 2 3; do xdotool key Down; sleep 0.3; done          # the Movies entry
  wait_for "MoviesTab: Loaded [1-9]" 60; sleep 1
  xdotool key Right; sleep 0.5; xdotool key Right; sleep 0.5    # the filters, the search field
  xdotool key Down; sleep 0.5; xdotool key Return               # the first film
  wait_for "Stream opened" 60
  wait_for "Player controls ready"; sleep 1
  # Up to the seek bar; each Right moves ten seconds on. The player stores the place as it plays.
  xdotool key Up; sleep 0.3
  for i in $(seq 1 33); do xdotool key Right; sleep 0.1; done
  wait_for "Player state saved: .* at [5-9]m" 60
  sleep 1
  kill -KILL $pid; wait $pid 2>/dev/null || true

  log=$out/resume_restart.log
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "Restoring player state: .* at [5-9]m" 60
  wait_for "Opening stream [3-9][0-9][0-9] s"
  wait_for "Player controls ready: on demand" 60
  focus_window
  sleep 1
  shot resume_player.png
  xdotool key Escape
  wait_for "Video player disposed"
  wait_for "MenuItem 3 gained focus|MoviesTab: Loaded [1-9]"
  sleep 2
  shot resume_home.png
  kill $pid; wait $pid 2>/dev/null || true
'
# The home is drawn where the player was.
QT_QPA_PLATFORM=offscreen "$checker" "$out/resume_home.png" 200 --differs "$out/resume_player.png" 5000
