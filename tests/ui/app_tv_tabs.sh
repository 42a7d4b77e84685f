#!/usr/bin/env bash
# Movies, series and search in the running app, with the keys alone, against a private
# development stack: the demo account's films by genre, its grouped series, and a film whose
# title is typed on the computer's keyboard into the search and played (its stream opens).
# Usage: app_tv_tabs.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
log=$out/tv_tabs.log
# A film of the demo panel whose title the keyboard types as it is ("Golden River (1990)"), and
# the title as a pattern for the log.
title=$(curl -sf "$IPTV_URL/player_api.php?username=$XTREAM_USER&password=$XTREAM_PASSWORD&action=get_vod_streams" |
  jq -r '[.[].name | select(test("^[A-Za-z ]{8,} \\([0-9]{4}\\)$"))][0]')
[[ -n "$title" && "$title" != null ]] || { echo "no film title to type" >&2; exit 1; }
title_pattern=$(sed 's/[()]/\\&/g' <<< "$title")
export title title_pattern
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "Auth guard checking route: /home"
  wait_for "MenuItem 0 gained focus"
  key_to Down menuItem_movies 5                                 # Movies
  wait_for "MoviesTab: Loaded [1-9]" 60
  xdotool key Right; wait_keys "movieFilter_[0-9]+"               # its genres take the keys
  shot_until "tv_movies.png" 200
  xdotool key Left; wait_keys menuItem_movies
  xdotool key Down; wait_keys menuItem_series                   # Series
  wait_for "SeriesTabTV: Showing [1-9]" 60
  xdotool key Right; wait_keys "seriesGenre_[0-9]+"
  shot_until "tv_series.png" 200
  xdotool key Escape; wait_keys menuItem_series
  key_to Up menuItem_search 5                                   # Search
  xdotool key Right; wait_keys queryText
  # The title on the computer keyboard; the on-screen cursor stays on "1".
  xdotool type --delay 40 -- "$title"
  wait_for "SearchTV: [1-9][0-9]* results for ${#title} characters" 30  # for the whole title
  for i in $(seq 1 10); do xdotool key Right; done               # along the keys into the results
  shot_until "tv_search.png" 200
  xdotool key Return
  wait_for "opening the player for $title_pattern\$" 30
  wait_for "Stream opened" 60
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_movies.png" 200
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_series.png" 200
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_search.png" 200
grep -q "Stream opened" "$log"
