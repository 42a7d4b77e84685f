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

# 1. The pager's "Get Started", the sign-up form's "Sign In" (which replaces the pages), and back:
# the guest home. Then a guest's browsing, the guest home's "Sign In", the home, the sidebar's
# sign-out (which opens the sign-in page again) and back by the mouse: the guest home again.
log=$out/first_run_round.log
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
  open_sign_in                                        # the pager, "Get Started", the form'"'"'s "Sign In"
  wait_for "Screen ready: loginScreen"; sleep 0.5
  shot first_sign_in.png
  xdotool key Escape                                  # nothing below it: the start of a guest
  wait_for "Allowing access to public route: /guest"
  wait_for "Guest content loaded: [1-9][0-9]* channels"
  sleep 2; shot first_back_guest.png
  xdotool key Down; sleep 0.5; xdotool key Right; sleep 0.5   # along the guest rows
  shot first_guest_browsing.png
  xdotool key Up Up Up; sleep 0.5                     # up to the header'"'"'s "Sign In"
  for _ in 1 2 3; do xdotool key Up; sleep 0.2; done
  xdotool key Return
  wait_count "Allowing access to public route: /login" 2
  wait_count "Screen ready: loginScreen" 2; sleep 0.5
  xdotool type --delay 15 -- "$SIGN_IN_EMAIL"; xdotool key Tab
  xdotool type --delay 15 -- "$SIGN_IN_PASSWORD"; xdotool key Return
  wait_for "MenuItem 0 gained focus" 60; sleep 1
  for _ in 1 2 3 4 5 6; do xdotool key Down; sleep 0.2; done   # the sidebar'"'"'s Sign Out
  wait_for "MenuItem 6 gained focus"
  # The question takes the keys once it has opened: on two loaded cores, while the settings
  # tab the sidebar passed loads behind it, that has taken over half a second.
  xdotool key Return; sleep 1.5
  xdotool key Right Return                            # the dialog'"'"'s "Sign Out"
  wait_count "Screen ready: loginScreen" 3; sleep 1
  shot first_signed_out.png
  xdotool mousemove 24 26 click 1                     # the back arrow
  wait_count "Allowing access to public route: /guest" 2
  wait_count "Guest content loaded" 2; sleep 2
  shot first_guest_again.png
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
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
  wait_for "Allowing access to public route: /welcome"
  focus_window
  xdotool mousemove 1279 719                          # the pointer out of the pictures
  wait_for "Welcome pager ready"; sleep 1
  xdotool key Return                                  # "Skip"
  wait_for "Welcome page: 2"; sleep 1
  xdotool key Return                                  # "Get Started"
  wait_for "Screen ready: unifiedSignupScreen"; sleep 1
  xdotool key shift+Tab shift+Tab; sleep 0.3          # from "Sign In" to the e-mail link
  shot first_signup_form.png
  xdotool key Return
  wait_for "Screen ready: modernAuthScreen"; sleep 0.5
  email_sign_up "$NEW_EMAIL" "$NEW_PASSWORD"
  wait_for "Screen ready: welcomeSuccessScreen"; sleep 1
  xdotool key Return                                  # "Start Watching"
  wait_for "MenuItem 0 gained focus" 60
  wait_for "Account without an active playlist"; sleep 1
  xdotool key Right; sleep 0.5                        # into the page: "Check again"
  shot_until first_no_playlist.png 24 --colour 00829B 1500
  xdotool key Return                                  # reads the account again
  wait_count "Account without an active playlist" 2; sleep 0.5
  xdotool key Left; sleep 0.3                         # back to the sidebar
  for _ in 1 2 3 4 5; do xdotool key Down; sleep 0.2; done
  wait_for "MenuItem 5 gained focus"
  xdotool key Return
  wait_for "Settings: account shown"; sleep 1
  shot first_no_playlist_settings.png
  to_row signOutRow; xdotool key Return; sleep 1.5  # once the question has opened
  xdotool key Right Return                            # the dialog'"'"'s "Sign Out"
  wait_for "Screen ready: loginScreen"; sleep 1
  shot first_new_signed_out.png
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_signup_form.png" 24
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_no_playlist.png" 24 --colour 00829B 1500
QT_QPA_PLATFORM=offscreen "$checker" "$out/first_no_playlist_settings.png" 24 --differs "$out/first_no_playlist.png" 20000
grep -q "Allowing access to auth route: /auth/email-signup" "$log"
grep -q "Account created successfully" "$log" || { echo "no account was created"; exit 1; }
grep -q "Allowing access to public route: /login" "$log" || { echo "settings did not sign out"; exit 1; }
