#!/usr/bin/env bash
# A new user's roads in the running app, against a private development stack, by the keys and by
# the mouse: from the first start to the sign-in page and back out of it (to the guest home, not
# a dead end), browsing as a guest, signing in, signing out and back to the guest home again;
# and a new account made by an e-mail code from the sign-up form, which has no playlist yet: its
# home says so and offers to check again, and its settings sign it out. Screenshots of each stop
# are checked.
# Usage: app_first_run.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
run_id=$(date +%s%N | tail -c 9)
export NEW_EMAIL="first-$run_id@test.zuvelo.local" NEW_PASSWORD="First-Pass-1"

# Down the home's sidebar, from its first entry to the one with the id $1, a key at a time: each
# once the keys have reached the entry before, however long the tab behind it takes to load.
# The parts run in shells of their own: each takes the step along in its text.
sidebar_to() {
  local id
  for id in search live_tv movies series settings logout; do
    xdotool key Down; wait_keys "menuItem_$id"
    [[ $id == "$1" ]] && return 0
  done
  echo "no sidebar entry $1" >&2; return 1
}

# 1. The pager's "Get Started", the sign-up form's "Sign In" (which replaces the pages), and back:
# the guest home. Then a guest's browsing, the guest home's "Sign In", the home, the sidebar's
# sign-out (which opens the sign-in page again) and back by the mouse: the guest home again.
log=$out/first_run_round.log
in_xvfb "$(declare -f sidebar_to)"'
  "$app" > "$log" 2>&1 & pid=$!
  trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
  open_sign_in                                        # the pager, "Get Started", the form'"'"'s "Sign In"
  wait_for "Screen ready: loginScreen"
  shot_until first_sign_in.png 24 --colour 00829B 200
  xdotool key Escape                                  # nothing below it: the start of a guest
  wait_for "Allowing access to public route: /guest"
  wait_for "Guest content loaded: [1-9][0-9]* channels"
  wait_keys heroPlay                                  # the guest home'"'"'s first focus
  shot_until first_back_guest.png 200 --differs "$out/first_sign_in.png" 20000
  xdotool key Down; wait_keys channel_0               # along the guest rows
  xdotool key Right; wait_keys channel_1
  shot first_guest_browsing.png
  xdotool key Up; wait_keys heroPlay                  # up to the header'"'"'s "Sign In"
  xdotool key Up; wait_keys signIn
  xdotool key Return
  wait_count "Allowing access to public route: /login" 2
  wait_count "Screen ready: loginScreen" 2; wait_keys emailField
  xdotool type --delay 15 -- "$SIGN_IN_EMAIL"; xdotool key Tab
  xdotool type --delay 15 -- "$SIGN_IN_PASSWORD"; xdotool key Return
  wait_for "MenuItem 0 gained focus" 60
  sidebar_to logout                                   # the sidebar'"'"'s Sign Out
  # The question takes the keys once it has opened, which on a loaded machine, while the
  # settings tab the sidebar passed loads behind it, has taken over a second.
  xdotool key Return; wait_keys signOutCancel
  xdotool key Right; wait_keys signOutConfirm
  xdotool key Return                                  # the dialog'"'"'s "Sign Out"
  wait_count "Screen ready: loginScreen" 3; wait_keys emailField
  shot_until first_signed_out.png 24 --colour 00829B 200
  xdotool mousemove 24 26 click 1                     # the back arrow
  wait_count "Allowing access to public route: /guest" 2
  wait_count "Guest content loaded" 2; wait_keys heroPlay
  shot_until first_guest_again.png 200 --differs "$out/first_signed_out.png" 20000
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_sign_in.png" 24 --colour 00829B 200
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_back_guest.png" 200 --differs "$out/first_sign_in.png" 20000
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_guest_again.png" 200 --differs "$out/first_signed_out.png" 20000
grep -q "TV: sign-out failed" "$log" && { echo "the sign-out failed"; exit 1; }
# No image address was prefixed twice on the way.
if grep -q "QML Image: Error transferring" "$log"; then grep "QML Image: Error" "$log" | head -3; exit 1; fi

# 2. A new address: the sign-up form's e-mail link, the code from the stack's mailbox, a password,
# the welcome, the home of an account without a playlist, its settings and sign-out.
fresh_home
log=$out/first_run_email.log
in_xvfb "$(declare -f sidebar_to)"'
  "$app" > "$log" 2>&1 & pid=$!
  trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
  wait_for "Allowing access to public route: /welcome"
  focus_window
  xdotool mousemove 1279 719                          # the pointer out of the pictures
  wait_for "Welcome pager ready"; wait_keys skipButton
  xdotool key Return                                  # "Skip"
  wait_for "Welcome page: 2"; wait_keys pagerGetStarted
  xdotool key Return                                  # "Get Started"
  wait_for "Screen ready: unifiedSignupScreen"; wait_keys emailField
  xdotool key shift+Tab shift+Tab                     # from "Sign In" to the e-mail link
  wait_keys emailSignupLink
  shot_until first_signup_form.png 24
  xdotool key Return
  wait_for "Screen ready: modernAuthScreen"
  email_sign_up "$NEW_EMAIL" "$NEW_PASSWORD"
  wait_for "Screen ready: welcomeSuccessScreen"; wait_keys startWatchingButton
  xdotool key Return                                  # "Start Watching"
  wait_for "MenuItem 0 gained focus" 60
  wait_for "Account without an active playlist"
  xdotool key Right; wait_keys homeCheckAgain         # into the page: "Check again"
  shot_until first_no_playlist.png 24 --colour 00829B 1500
  xdotool key Return                                  # reads the account again
  wait_count "Account without an active playlist" 2; wait_keys homeCheckAgain
  xdotool key Left; wait_keys menuItem_home           # back to the sidebar
  sidebar_to settings
  xdotool key Return
  wait_for "Settings: account shown"
  shot_until first_no_playlist_settings.png 24 --differs "$out/first_no_playlist.png" 20000
  to_row signOutRow
  xdotool key Return; wait_keys settingsSignOutCancel  # once the question has opened
  xdotool key Right; wait_keys settingsSignOutConfirm
  xdotool key Return                                  # the dialog'"'"'s "Sign Out"
  wait_for "Screen ready: loginScreen"; wait_keys emailField
  shot_until first_new_signed_out.png 24 --colour 00829B 200
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_signup_form.png" 24
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_no_playlist.png" 24 --colour 00829B 1500
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_no_playlist_settings.png" 24 --differs "$out/first_no_playlist.png" 20000
grep -q "Allowing access to auth route: /auth/email-signup" "$log"
grep -q "Account created successfully" "$log" || { echo "no account was created"; exit 1; }
grep -q "Allowing access to public route: /login" "$log" || { echo "settings did not sign out"; exit 1; }
