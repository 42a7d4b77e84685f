#!/usr/bin/env bash
# The pages of one item in the running app, with the keys alone, against a private development
# stack: from the home's hero a film's detail page, its "Save" stored, "Play Now" played a while,
# then left and played again from where it stopped after the resume question; then from the series
# tab a series' page with its seasons, the second season chosen and an episode of it played.
# Usage: app_details.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
source "$(dirname "$0")/app_library.sh"
log=$out/details.log
clear_demo_library
trap 'clear_demo_library; rm -rf "$app_home"' EXIT
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  "$app" > "$log" 2>&1 & pid=$!
  sign_in_to_settled_home
  xdotool key Right; wait_for "Focused hero play button"
  xdotool key Right Return                              # "More Info" of the hero'"'"'s film
  wait_for "HomeTabTV: Info "
  wait_for "Screen ready: movieDetail"; wait_keys playNowButton
  shot_until tv_movie.png 200 --colour 00829B 1500      # "Play Now" with its ring
  xdotool key Right Return                              # "Save"
  wait_for "Added to favorites: "
  shot_until tv_movie_saved.png 200 --differs "$out/tv_movie.png" 3000
  xdotool key Left Return                               # "Play Now", nothing saved yet
  wait_for "Detail: playing .* from QVariant\(Invalid\)"
  watch_a_while
  shot tv_movie_playing.png
  xdotool key Escape                                    # back on the page, "Play Now" again
  wait_count "Screen ready: movieDetail" 2; wait_keys playNowButton
  xdotool key Return
  wait_for "Resume asked at [1-9][0-9]* of [1-9][0-9]* s"; wait_keys resumeButton
  shot_until tv_movie_resume.png 200 --colour 00829B 800
  xdotool key Return                                    # "Resume", which holds the focus
  wait_for "Detail: playing .* from QVariant\(int, [1-9][0-9]*\)"
  wait_for "Opening stream [1-9][0-9]* s"
  start_playing
  shot tv_movie_resumed.png                             # the bar at the stored position
  xdotool key Escape; wait_count "Screen ready: movieDetail" 3; wait_keys playNowButton
  xdotool key Escape                                    # the home again, then the sidebar
  repeat_until "Returning to sidebar" key Left
  # The series tab: its genres, then the grid; the second series has four seasons.
  wait_keys menuItem_home
  key_to Down menuItem_series 5
  wait_for "SeriesTabTV: Showing [1-9]" 60
  xdotool key Right; wait_keys "seriesGenre_[0-9]+"
  xdotool key Right; wait_keys "seriesGrid|seriesCard"
  xdotool key Right Return
  wait_for "TV: opening the series "
  wait_for "Screen ready: seriesDetail"
  wait_for "Series page: [2-9] seasons" 30; wait_keys playNowButton
  shot_until tv_series_page.png 200 --colour 00829B 1500
  xdotool key Down; wait_keys seasonChip_0              # the seasons
  xdotool key Right; wait_keys seasonChip_1             # the second
  xdotool key Return Down; wait_keys "episodeList|episodeCard_[0-9]+"  # its episodes
  shot_until tv_series_season.png 200 --differs "$out/tv_series_page.png" 3000
  xdotool key Return
  wait_for "Series page: playing .* S02 E01 from"
  start_playing
  shot tv_episode_playing.png
  xdotool key Escape
  wait_count "Screen ready: seriesDetail" 2
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_movie.png" 200 --colour 00829B 1500
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_movie_resume.png" 200 --colour 00829B 800
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_series_page.png" 200 --colour 00829B 1500
QT_QPA_PLATFORM=offscreen "$checker" "$out/tv_series_season.png" 200 --differs "$out/tv_series_page.png" 3000
