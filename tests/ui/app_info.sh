#!/usr/bin/env bash
# The information pages and the Arabic layout in the running app, with the keys alone, against a
# private development stack: contact, privacy and terms open signed out (as the first page, through
# the sign-in guard) and signed in (from the settings list, Escape back); the settings' language
# sheet switches to Arabic, which mirrors the window (the sidebar's keys with it) and stays chosen
# at the next start.
# Usage: app_info.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"

log=$out/info.log
in_xvfb '
  # Signed out: each page as the first one.
  for page in contact-us:contactUsScreen privacy-policy:privacyPolicyScreen terms-of-service:termsOfServiceScreen; do
    route=${page%%:*} screen=${page##*:}
    ZUVELO_FIRST_PAGE=/$route "$app" > "$log" 2>&1 & pid=$!
    wait_for "Screen ready: $screen"
    grep -q "Allowing access to public route: /$route" "$log"
    focus_window
    xdotool key Down; xdotool key Down
    shot_until "signed_out_$route.png" 200
    kill $pid; wait $pid 2>/dev/null || true
  done

  # Signed in: Settings from the sidebar, then each page from its row.
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  open_settings
  n=0
  for page in contactUsRow:contactUsScreen privacyPolicyRow:privacyPolicyScreen termsOfServiceRow:termsOfServiceScreen; do
    row=${page%%:*} screen=${page##*:}
    n=$((n + 1))
    to_row $row
    xdotool key Return
    wait_for "Screen ready: $screen"
    [ "$(grep -c "Screen ready: $screen" "$log")" -eq 1 ]
    shot_until "signed_in_$screen.png" 200
    xdotool key Escape
    wait_keys $row                                   # back on the list, on the row it left
  done

  # Arabic from the language sheet: the seventh language.
  to_row languageRow
  xdotool key Return; wait_keys language_en          # the sheet has opened on the language chosen
  xdotool key Down Down Down Down Down Down; wait_keys language_ar
  xdotool key Return; wait_keys languageRow          # chosen, and the sheet has closed
  shot_until settings_arabic.png 200
  # Mirrored, the sidebar is on the right: Right leads to it, Left enters the tab again.
  entered=$(grep -c "MenuItem 5: RIGHT/ENTER pressed" "$log")
  returned=$(grep -c "ModernTVNav: Returning to sidebar" "$log" || true)
  xdotool key Right
  wait_count "ModernTVNav: Returning to sidebar" $((returned + 1))
  wait_keys menuItem_settings
  shot_until shell_arabic.png 200
  xdotool key Left
  wait_count "MenuItem 5: RIGHT/ENTER pressed" $((entered + 1))
  to_row contactUsRow
  xdotool key Return
  wait_count "Screen ready: contactUsScreen" 2
  shot_until contact_arabic.png 200
  kill $pid; wait $pid 2>/dev/null || true

  # The next start keeps Arabic.
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "MenuItem [0-9] gained focus"  # the tab left last, restored
  shot_until home_arabic.png 200
  kill $pid; wait $pid 2>/dev/null || true
'

for picture in signed_out_contact-us signed_out_privacy-policy signed_out_terms-of-service \
               signed_in_contactUsScreen signed_in_privacyPolicyScreen signed_in_termsOfServiceScreen \
               settings_arabic shell_arabic contact_arabic home_arabic; do
  QT_QPA_PLATFORM=offscreen "$checker" "$out/$picture.png" 200
done
# The language stays chosen in the app's settings file.
grep -rqx "language=ar" "$XDG_CONFIG_HOME" || { echo "Arabic was not kept"; exit 1; }
if grep -qF "$DEMO_PASSWORD" "$log"; then echo "the password reached the log"; exit 1; fi
