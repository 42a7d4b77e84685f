#!/usr/bin/env bash
# The pages of one item and the library pages on the touch layout (its development switch), with
# the mouse, against a private development stack: a film's detail page from the movies grid (a
# right click), saved and played; a series' page from the series grid, with its seasons, and an
# episode played; then from the home's side menu the favourites, holding the film, and the watch
# history, holding what was played; and from the home's country row a country and one of its
# categories as a grid.
# Usage: app_details_touch.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
source "$(dirname "$0")/app_library.sh"
log=$out/details_touch.log
clear_demo_library
trap 'clear_demo_library; rm -rf "$app_home"' EXIT
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  retry_action="mousemove 696 415 click 1"             # the error view'"'"'s "Retry"
  "$app" --touch-layout > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "TouchHome: (content ready|lists updated): [1-9][0-9]* live, [1-9][0-9]* movies" 60
  wait_for "Progressive download complete: [1-9][0-9]* items" 60
  # The movies grid (the window sits at the origin without a window manager); a right click on
  # the first film opens its page. A click that lands while the home is still sliding in is
  # dropped by the page stack, so the bar is clicked until the tab shows.
  wait_for "Screen ready: adaptiveNavigationScreen" 60
  repeat_until "MainNavigation: tab 2" mousemove 800 690 click 1
  wait_for "MoviesTab: [1-9][0-9]* of [1-9][0-9]* movies shown"
  # The page takes the keys as it is pushed, the moment the click is taken.
  repeat_until "Keys on: playNowButton" mousemove 218 230 click 3
  wait_for "Screen ready: movieDetail"
  shot_until touch_movie.png 200 --colour 00829B 1500
  # The first film has no rating line: its buttons sit right under its facts.
  xdotool mousemove 1057 549 click 1                    # "Save"
  wait_for "Added to favorites: "
  xdotool mousemove 428 549 click 1                     # "Play Now"
  wait_for "Detail: playing .* from QVariant\(Invalid\)"
  watch_a_while
  shot touch_movie_playing.png
  xdotool key Escape
  wait_count "Screen ready: movieDetail" 2
  # The page'"'"'s back arrow, then the series grid; the first series has four seasons.
  repeat_until "MainNavigation: tab 3" mousemove 33 28 click 1 mousemove 1120 690 click 1
  repeat_until "SeriesTab: opening " mousemove 208 330 click 1
  wait_for "Screen ready: seriesDetail"
  wait_for "Series page: [2-9] seasons" 30
  shot_until touch_series_page.png 200 --colour 00829B 1500
  xdotool mousemove 428 549 click 1                     # "Play Now": the first episode
  wait_for "Series page: playing .* S01 E01 from"
  start_playing
  shot touch_episode_playing.png
  xdotool key Escape
  wait_count "Screen ready: seriesDetail" 2
  for i in 1 2 3 4 5; do xdotool mousemove 640 400 click 5; done   # down to the seasons
  shot_until touch_series_seasons.png 200 --differs "$out/touch_series_page.png" 20000
  # The home'"'"'s side menu: the favourites, then the watch history.
  repeat_until "MainNavigation: tab 0" mousemove 33 28 click 1 mousemove 160 690 click 1
  # The menu button, then the entry once the drawer has slid in and given it the keys.
  repeat_until "Keys on: drawerEntry_" mousemove 28 28 click 1
  xdotool mousemove 160 265 click 1
  wait_for "Screen ready: favoritesScreen"
  shot_until touch_favorites.png 200
  homes=$(log_count "Screen ready: adaptiveNavigationScreen")
  xdotool key Escape
  wait_count "Screen ready: adaptiveNavigationScreen" $((homes + 1))
  repeat_until "Keys on: drawerEntry_" mousemove 28 28 click 1
  xdotool mousemove 160 323 click 1
  wait_for "Screen ready: watchHistoryScreen"
  # The list was read at sign-in, before anything was played: F5 reads it again.
  reads=$(log_count "GET /rest/v1/watch_history")
  xdotool key F5
  wait_count "GET /rest/v1/watch_history" $((reads + 1))
  shot_until touch_history.png 200 --colour 00829B 300
  xdotool key Escape
  # The country row at the foot of the home, a country, then its first category as a grid.
  for i in $(seq 30); do xdotool mousemove 640 400 click 5; done
  repeat_until "checking route: /country/" mousemove 60 505 click 1
  wait_for "Screen ready: countryDetailScreen"
  shot_until touch_country.png 200
  repeat_until "checking route: /category" mousemove 521 388 click 1   # "Live TV": the country'"'"'s channels
  wait_for "Screen ready: categoryScreen"
  shot_until touch_category.png 200 --differs "$out/touch_country.png" 20000
  kill $pid; wait $pid 2>/dev/null || true
'
for picture in touch_movie touch_series_page; do
  QT_QPA_PLATFORM=offscreen "$checker" "$out/$picture.png" 200 --colour 00829B 1500
done
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_history.png" 200 --colour 00829B 300
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_category.png" 200 --differs "$out/touch_country.png" 20000
