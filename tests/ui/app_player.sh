#!/usr/bin/env bash
# The player in the running app against a private development stack. With the keys alone on the
# TV layout: a film from the home's hero plays ten seconds, Up brings its hidden controls back
# and the film plays on; its settings menu opens and Escape closes the menu, not the film. An
# episode played twenty seconds from its series page is left; the page then asks to resume at
# the second the player stored, and "Resume" starts there. Started again on the touch layout,
# the watch history plays the same episode.
# Usage: app_player.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
source "$(dirname "$0")/app_library.sh"
log=$out/player.log
clear_demo_library
trap 'clear_demo_library; rm -rf "$app_home"' EXIT
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  "$app" > "$log" 2>&1 & pid=$!
  sign_in_to_settled_home
  wait_keys menuItem_home
  xdotool key Right; wait_for "Focused hero play button"
  xdotool key Return
  wait_for "HomeTabTV: Play "
  start_playing
  # Eight seconds on the controls hide; then Up shows them and does nothing else.
  wait_for "Controls hidden" 30
  shot_until film_hidden.png 24
  paused=$(log_count "Playback paused")
  xdotool key Up
  wait_for "Controls shown"
  shot_until film_controls.png 200 --differs "$out/film_hidden.png" 5000
  # The settings menu from the keys: Up to the seek bar, Up to back, Right to settings, Return.
  wait_keys playPauseButton
  press_to Up seekBar backButton
  press_to Right settingsButton
  xdotool key Return
  wait_for "Player settings opened"
  shot_until film_settings.png 200 --differs "$out/film_controls.png" 5000
  xdotool key Escape
  wait_for "Player settings closed"
  saves=$(log_count "Watch position updated")
  wait_count "Watch position updated" $((saves + 1)) 30       # the film plays on
  (($(log_count "Playback paused") == paused)) || { echo "the film was paused" >&2; exit 1; }
  (($(log_count "Video player disposed") == 0)) || { echo "the film was left" >&2; exit 1; }
  shot film_after_settings.png
  xdotool key Escape
  wait_for "Video player disposed"
  # The series tab (its genres, then the grid), a series, "Play Now": its first episode.
  repeat_until "Returning to sidebar" key Left
  wait_keys menuItem_home
  press_to Down menuItem_search menuItem_live_tv menuItem_movies menuItem_series
  wait_for "SeriesTabTV: Showing [1-9]" 60
  press_to Right "seriesGenre_[0-9]+" seriesGrid
  xdotool key Right Return                              # the second series
  wait_for "TV: opening the series "
  wait_for "Screen ready: seriesDetail"
  wait_for "Series page: [1-9][0-9]* seasons" 30
  # The keys move on to "Play Now" once the episodes are in.
  wait_keys playNowButton
  xdotool key Return
  wait_for "Series page: playing .* from QVariant\(Invalid\)"
  saves=$(log_count "Watch position updated")
  start_playing
  wait_count "Watch position updated" $((saves + 2)) 40    # twenty seconds played
  shot episode_playing.png
  xdotool key Escape
  wait_count "Screen ready: seriesDetail" 2
  wait_keys playNowButton
  xdotool key Return                                    # "Play Now" again: the question
  wait_for "Resume asked at [1-9][0-9]* of [1-9][0-9]* s"
  second=$(grep -o "Resume asked at [0-9]* of" "$log" | tail -1 | grep -o "[0-9]*")
  ((second >= 15)) || { echo "resume offered at $second s" >&2; exit 1; }
  shot_until episode_resume.png 200 --colour 00829B 800
  wait_keys resumeButton
  xdotool key Return                                    # "Resume", which holds the focus
  wait_for "Series page: playing .* from QVariant\(int, $second\)"
  wait_for "Opening stream $second s"
  start_playing
  shot episode_resumed.png
  xdotool key Escape
  wait_count "Screen ready: seriesDetail" 3
  kill $pid; wait $pid 2>/dev/null || true
  echo "$second" > "$out/player_resumed_at"
'
second=$(cat "$out/player_resumed_at")
log=$out/player_touch.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  "$app" --touch-layout > "$log" 2>&1 & pid=$!
  wait_for "TouchHome: (content ready|lists updated): [1-9][0-9]* live, [1-9][0-9]* movies" 60
  focus_window
  # The shell comes back on the tab left last (the series): the home tab first.
  wait_for "MainNavigation: tab [1-9]"
  repeat_until "MainNavigation: tab 0" mousemove 160 690 click 1
  # The side menu, then the watch history; its newest entry, the episode, holds the keys.
  # The menu button, then the entry once the drawer has slid in and given it the keys.
  repeat_until "Keys on: drawerEntry_" mousemove 28 28 click 1
  xdotool mousemove 160 323 click 1
  wait_for "Screen ready: watchHistoryScreen"
  wait_keys "historyEntry_[0-9]+"
  shot_until touch_history.png 200 --colour 00829B 300
  xdotool key Return
  wait_for "Resume asked at [1-9][0-9]* of [1-9][0-9]* s"
  shot_until touch_history_resume.png 200 --colour 00829B 800
  wait_keys resumeButton
  xdotool key Return
  wait_for "Opening stream [1-9][0-9]* s"
  start_playing
  shot touch_history_playing.png
  kill $pid; wait $pid 2>/dev/null || true
'
again=$(grep -o "Resume asked at [0-9]* of" "$out/player_touch.log" | tail -1 | grep -o "[0-9]*")
((again >= second)) || { echo "the history resumes at $again s, before $second s" >&2; exit 1; }
grep -q "Opening stream $again s" "$out/player_touch.log"
QT_QPA_PLATFORM=offscreen "$checker" "$out/film_controls.png" 200 --differs "$out/film_hidden.png" 5000
QT_QPA_PLATFORM=offscreen "$checker" "$out/film_settings.png" 200 --differs "$out/film_controls.png" 5000
QT_QPA_PLATFORM=offscreen "$checker" "$out/episode_resume.png" 200 --colour 00829B 800
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_history_resume.png" 200 --colour 00829B 800
