#!/usr/bin/env bash
# A restart during playback, in the running app, against a stack of its own whose films last
# longer than the five minutes a resume needs: a film from the Movies tab, moved past five minutes
# along its seek bar, stores where it is as it plays, and the app is killed under it. The next
# start reopens the film in the player at that place, with no page beneath it. There the film plays
# on past its last periodic save, the backend stops answering, and the user closes the window: the
# app ends within a few seconds, and the start after reopens the film where it was at the close,
# not at the earlier save. Escape then leads to the home, on the Movies tab the user was on.
# Usage: app_resume.sh ZUVELO_BINARY CHECKER_BINARY GATEWAY_BINARY OUT_DIR
set -euo pipefail
here=$(dirname "$0")
gateway=$3
stack=$(mktemp -d)
stop_stack() {
  kill -CONT "$(cat "$stack/gateway.pid" 2>/dev/null)" 2>/dev/null || true  # a frozen gateway ignores the stop
  "$here/../integration/devstack_fixture.sh" stop "$stack" >/dev/null || true
  rm -rf "$stack"
}
trap stop_stack EXIT
DEVSTACK_MOVIE_SECONDS=400 "$here/../integration/devstack_fixture.sh" start "$stack" "$gateway" >/dev/null
source "$here/app_env.sh" "$1" "$2" "$stack/stack.env" "$4"
trap 'rm -rf "$app_home" || true; stop_stack' EXIT
export first_log=$out/resume_first.log restart_log=$out/resume_restart.log gateway_pid_file=$stack/gateway.pid
log=$restart_log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  log=$first_log
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_keys menuItem_home 60
  press_to Down menuItem_search menuItem_live_tv menuItem_movies
  wait_for "MoviesTab: Loaded [1-9]" 60
  press_to Right "movieFilter_[0-9]+" moviesSearch              # the filters, the search field
  # The grid may still be filling for the filter the field heads: Down keeps the keys in the
  # field until it has cards.
  repeat_until "Keys on: moviesGrid" key Down
  xdotool key Return                                            # the first film
  wait_for "Stream opened" 60
  wait_for "Player controls ready"
  # Up to the seek bar; each Right moves ten seconds on. The player stores the place as it plays.
  wait_keys playPauseButton
  press_to Up seekBar
  for i in $(seq 1 33); do xdotool key Right; sleep 0.1; done
  wait_for "Player state saved: .* at [5-9]m" 60
  kill -KILL $pid; wait $pid 2>/dev/null || true

  log=$restart_log
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "Restoring player state: .* at [5-9]m" 60
  wait_for "Opening stream [3-9][0-9][0-9] s"
  wait_for "Player controls ready: on demand" 60
  # A periodic save, then four seconds more of the film; the backend freezes, and the window closes.
  saves=$(grep -c "Watch position updated" "$log" || true)
  wait_count "Watch position updated" $((saves + 1)) 30
  saved=$(grep "Watch position updated" "$log" | tail -1 | sed "s/.*updated: \([0-9]*\) .*/\1/")
  sleep 4
  gateway=$(cat "$gateway_pid_file")
  kill -STOP "$gateway"
  closed=$(date +%s%N)
  close_window
  # Requests to the backend give up after 30 s: an exit that waited on the frozen one would take
  # that long, while a busy machine may stretch the 2 s exit wait and the teardown several times.
  (sleep 15; kill -KILL $pid 2>/dev/null) & limit=$!
  wait $pid 2>/dev/null || true
  took=$((($(date +%s%N) - closed) / 1000000))
  kill $limit 2>/dev/null || true
  kill -CONT "$gateway"
  echo "the app ended ${took} ms after its window closed" >&2
  ((took < 15000)) || { echo "the closed app waited on the frozen backend" >&2; exit 1; }

  log=$out/resume_closed.log
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "Restoring player state: .* at [5-9]m" 60
  wait_for "Opening stream [3-9][0-9][0-9] s"
  opened=$(grep "Opening stream" "$log" | tail -1 | sed "s/.*stream \([0-9]*\) s.*/\1/")
  if ((opened < saved + 3)); then
    echo "reopened at ${opened} s, not past the last periodic save at ${saved} s" >&2
    kill $pid; wait $pid 2>/dev/null || true
    exit 1
  fi
  wait_for "Player controls ready: on demand" 60
  focus_window
  wait_keys playPauseButton
  shot_until resume_player.png 24
  xdotool key Escape
  wait_for "Video player disposed"
  wait_for "MenuItem 3 gained focus|MoviesTab: Loaded [1-9]"
  shot_until resume_home.png 200 --differs "$out/resume_player.png" 5000
  kill $pid; wait $pid 2>/dev/null || true
'
# The home is drawn where the player was.
QT_QPA_PLATFORM=offscreen "$checker" "$out/resume_home.png" 200 --differs "$out/resume_player.png" 5000
