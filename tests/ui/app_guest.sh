#!/usr/bin/env bash
# Guest mode in the running app, with the keys alone, against a private development stack: the
# first start shows the welcome pager, whose "Explore" marks it as seen; the next start opens the
# guest home with the stand-in's free catalogue, a free film plays, and "Sign In" leads to the
# sign-in screen. Then the onboarding questionnaire is answered and leads home.
# Usage: app_guest.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
in_xvfb '
  log=$out/guest_first_start.log
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "Allowing access to public route: /welcome"
  wait_for "Welcome pager ready"
  focus_window; wait_keys skipButton
  shot_until welcome_pager.png 24
  xdotool key Return                                  # "Skip"
  wait_for "Welcome page: 2"; wait_keys pagerGetStarted
  shot_until welcome_choice.png 24 --differs "$out/welcome_pager.png" 5000
  xdotool key Right; wait_keys pagerExplore
  xdotool key Return                                  # "Explore"
  wait_for "Allowing access to public route: /explore"
  # The feed holds the players of the page shown and the next; leaving it closes them all at
  # once, and the welcome pager answers the keys again.
  wait_count "Stream opened" 2 60
  xdotool key Down; wait_count "Stream opened" 3 60
  xdotool key Escape
  wait_count "Screen ready: welcomePagerScreen" 2 60
  wait_keys pagerExplore                              # the pager has the keys again, on "Explore"
  xdotool key Left; wait_keys pagerGetStarted
  xdotool key Left                                    # back from the last welcome page
  wait_for "Welcome page: 1" 20
  kill $pid; wait $pid 2>/dev/null || true

  log=$out/guest_next_start.log
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "Allowing access to public route: /guest"
  wait_for "Guest content loaded: [1-9][0-9]* channels, [1-9]"
  focus_window; wait_keys heroPlay                    # "Play" has the first focus
  shot_until guest_home.png 200 --colour 00829B 50
  xdotool key Return
  wait_for "Stream opened" 60
  wait_for "Player controls ready: on demand"
  shot guest_player_1.png
  shot_until guest_player_2.png 200 --differs "$out/guest_player_1.png" 500
  xdotool key Escape
  wait_count "Guest home shown" 2 40                  # shown again once the player closed
  wait_keys heroPlay
  xdotool key Up; wait_keys signIn
  xdotool key Return                                  # "Sign In"
  wait_for "Allowing access to public route: /login"
  shot_until guest_sign_in.png 24 --colour 00829B 200
  kill $pid; wait $pid 2>/dev/null || true
'
# The questionnaire (no page leads there: a development build opens it first), answered with the
# keys: on each page Return picks the first choice and Shift+Tab goes round to "Continue"; the
# last page stores the answers and goes home (the guest home, signed out).
in_xvfb '
  log=$out/guest_onboarding.log
  ZUVELO_FIRST_PAGE=/onboarding "$app" > "$log" 2>&1 & pid=$!
  wait_for "Screen ready: onboardingScreen"
  focus_window; wait_keys continueButton             # "Continue" has the first focus
  xdotool key Return
  for page in 2 3 4 5; do
    wait_for "Onboarding page: $page"
    wait_keys "(language|type|genre|region)_.*"       # the first choice takes the focus
    xdotool key Return
    [ $page = 5 ] && shot onboarding_last.png
    xdotool key shift+Tab; wait_keys continueButton   # round the focus chain to "Continue"
    xdotool key Return
  done
  wait_for "Auth guard checking route: /home"
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/onboarding_last.png" 24
first=$out/guest_first_start.log next=$out/guest_next_start.log
QT_QPA_PLATFORM=offscreen "$checker" "$out/welcome_pager.png" 24
QT_QPA_PLATFORM=offscreen "$checker" "$out/welcome_choice.png" 24 --differs "$out/welcome_pager.png" 5000
# The guest home: the catalogue's posters and the accent of the focused "Play" and indicators.
QT_QPA_PLATFORM=offscreen "$checker" "$out/guest_home.png" 200 --colour 00829B 50
# The film's picture (a colour-bar clip with a small moving part) under the player controls.
QT_QPA_PLATFORM=offscreen "$checker" "$out/guest_player_1.png" 200 --differs "$out/guest_player_2.png" 500
grep -q "Stream opened" "$next"
grep -q "Navigating to welcome screen" "$first"
grep -q "Navigating to guest mode" "$next" || { echo "the second start did not open the guest home"; exit 1; }
grep -q "Guest Screen: Desktop/Mobile user signing in -> Email login" "$next"
# A guest's viewing goes to a guest activity session.
grep -q "Guest session started" "$next" || { echo "the guest's viewing opened no guest session"; exit 1; }
