#!/usr/bin/env bash
# Movies, series and search in the running app, with the keys alone, against a private
# development stack: the demo account's films by genre, its grouped series, and a film found by
# part of its name on the search keyboard and played (its stream opens).
# Usage: app_tv_tabs.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
log=$out/tv_tabs.log
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "Auth guard checking route: /home"
  wait_for "MenuItem 0 gained focus"
  xdotool key Down; wait_for "MenuItem 1 gained focus"
  xdotool key Down; wait_for "MenuItem 2 gained focus"
  xdotool key Down; wait_for "MenuItem 3 gained focus"          # Movies
  wait_for "MoviesTab: Loaded [1-9]" 60
  xdotool key Right
  shot_until "tv_movies.png" 200
  xdotool key Left; wait_for "Returning to sidebar"
  xdotool key Down; wait_for "MenuItem 4 gained focus"          # Series
  wait_for "SeriesTabTV: Showing [1-9]" 60
  xdotool key Right
  shot_until "tv_series.png" 200
  xdotool key Escape; wait_for "Returning to sidebar"
  for i in 4 3 2; do xdotool key Up; done
  wait_for "MenuItem 1 gained focus"                            # Search
  xdotool key Right
  # "the" on the on-screen keyboard, from "1": T, H, E.
  for k in Down Right Right Right Right Return Down Right Return Up Left Left Left Return; do
    xdotool key $k
  done
  wait_for "SearchTV: [1-9][0-9]* results" 30
  for k in Right Right Right Right Right Right Right Right; do xdotool key $k; done   # into the results
  shot_until "tv_search.png" 200
  xdotool key Return
  wait_for "opening the player for" 30
  wait_for "Stream opened" 60
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_movies.png" 200
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_series.png" 200
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_search.png" 200
grep -q "Stream opened" "$log"
