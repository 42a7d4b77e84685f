#!/usr/bin/env bash
# The plain-M3U demo account in the running app, with the keys alone, against a private
# development stack: signed in once (the playlist parsed and cached, its films and episodes sent
# to the notification sync, its series imported for the account), then a second start from the
# splash shows the cached catalogue, whose series tab lists the playlist's five series, and whose
# Live TV lists the live channels of the "Movies" groups (found by a word of their names).
# Usage: app_m3u_catalogue.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
export SIGN_IN_EMAIL=$M3U_DEMO_EMAIL SIGN_IN_PASSWORD=$M3U_DEMO_PASSWORD
log=$out/m3u_first_start.log
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "Auth guard checking route: /home"
  wait_for "Parsed playlist cached" 90
  # Behind the screen: the films and episodes to the notification sync, the series to the account.
  wait_for "Notification sync: stored" 60
  wait_for "Series import done in [0-9.]+ s: 5 imported, 0 failed" 60
  kill $pid; wait $pid 2>/dev/null || true
'
first=$log
log=$out/m3u_catalogue.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "CACHE HIT" 60
  focus_window
  wait_keys menuItem_home
  press_to Down menuItem_search menuItem_live_tv menuItem_movies menuItem_series
  wait_for "SeriesTabTV: Showing 5 series" 60
  press_to Right "seriesGenre_[0-9]+"
  shot_until "m3u_series.png" 200
  xdotool key Escape; wait_keys menuItem_series
  # The tab lists its channels each time it is shown (it may or may not have on the way down).
  lists=$(log_count "LiveTVTab: Got [1-9]")
  press_to Up menuItem_movies menuItem_live_tv
  wait_count "LiveTVTab: Got [1-9]" $((lists + 1))
  # The categories, then all channels and their search field.
  press_to Right "liveCategory_[0-9]+" liveTVSearch
  xdotool type --delay 40 -- "Cinema"
  shot_until "m3u_live_cinema.png" 200
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/m3u_series.png" 200
QT_QPA_PLATFORM=offscreen "$checker" "$out/m3u_live_cinema.png" 200
# The first start parsed every entry of the playlist: its episodes grouped into five series.
grep -q "M3U series grouping: 120 channels" "$first" || { echo "the playlist's episodes were not grouped"; exit 1; }
grep -q "SeriesTabTV: Showing 5 series" "$log"
# Every live channel of the playlist is listed as live, those of its "Movies" groups included.
grep -q "LiveTVTab: Got 300 channels" "$log" || { echo "Live TV lacks live channels"; exit 1; }
