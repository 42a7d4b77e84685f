#!/usr/bin/env bash
# Settings in the running app, with the keys alone, against a private development stack: sign in,
# open Settings from the sidebar, edit the profile and see it read again, leave with Left, remove
# another device (whose sign-in then ends) and send feedback that lands in the stand-in's table,
# its thanks still shown over the settings once its page has closed.
# Usage: app_settings.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
export tag=settings-$$-$RANDOM

log=$out/settings.log
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  open_settings
  shot settings_list.png
  # Another device of the same account signs in now: its own sign-in and activity session, the
  # most recently active, so the first in the device list.
  other=$(curl -sf -H "apikey: $ANON_KEY" -H "Content-Type: application/json" \
    -d "{\"email\":\"$DEMO_EMAIL\",\"password\":\"$DEMO_PASSWORD\"}" "$BACKEND_URL/auth/v1/token?grant_type=password")
  other_token=$(jq -r .access_token <<<"$other"); other_user=$(jq -r .user.id <<<"$other")
  jq -r .refresh_token <<<"$other" > "$out/other_refresh"
  curl -sf -H "Authorization: Bearer $other_token" -H "Content-Type: application/json" \
    -d "{\"userId\":\"$other_user\",\"deviceFingerprint\":\"$tag\",\"deviceInfo\":{\"device_type\":\"phone\",\"manufacturer\":\"Pixel\",\"model\":\"8\",\"os\":\"android\"}}" \
    "$API_URL/activity/session/start" >/dev/null

  # The profile: down to "Edit Profile", change the country, save, see it read again.
  to_row accountRow_edit; xdotool key Return
  wait_keys editName                           # the dialog has opened
  xdotool key Down; wait_keys editPhone
  xdotool key Down; wait_keys editCountry
  xdotool key ctrl+a; xdotool type --delay 15 -- "Land $tag"
  shot settings_edit.png
  xdotool key Return
  wait_for "Profile updated"; wait_for "Settings: account shown.*2"
  wait_keys accountRow_edit                    # the row built anew takes the keys back
  shot_until settings_saved.png 200

  # Left leaves for the sidebar; Right comes back to the same row.
  xdotool key Left
  wait_for "ModernTVNav: Returning to sidebar"; wait_keys menuItem_settings
  xdotool key Right; wait_keys accountRow_edit

  # My Devices: the other device is listed; remove it with the keys.
  # Back on "Edit Profile": down to "My Devices".
  to_row myDevicesRow
  xdotool key Return
  remove_first_device devices_list.png devices_confirm.png
  wait_count "Devices: [0-9]+ listed" 2        # read again without it
  shot_until devices_removed.png 200
  xdotool key Escape; wait_keys myDevicesRow   # back to the settings tab

  # Feedback: from "My Devices" down to "Send Feedback".
  to_row feedbackRow
  xdotool key Return
  wait_for "Feedback: form shown"
  wait_keys "chip_.*"                          # the chosen kind takes the keys
  xdotool key Down; wait_keys subjectField
  xdotool type --delay 15 -- "Subject $tag"
  xdotool key Down; wait_keys messageField
  xdotool type --delay 15 -- "The settings screen works with the keys alone."
  xdotool key Tab; wait_keys submitButton
  shot_until feedback_form.png 200
  shown=$(grep -c "Screen ready: adaptiveNavigationScreen" "$log" || true)
  xdotool key Return
  wait_for "Feedback submitted"
  shot feedback_sent.png
  # The page closes a second later; the thanks stay over the settings until 3 s have passed.
  wait_count "Screen ready: adaptiveNavigationScreen" $((shown + 1)) 30
  shot_until settings_after_feedback.png 200 --colour 2E7D32 5000
  kill $pid; wait $pid 2>/dev/null || true
'

for picture in settings_list settings_saved devices_list devices_removed feedback_form; do
  QT_QPA_PLATFORM=offscreen "$checker" "$out/$picture.png" 200
done
QT_QPA_PLATFORM=offscreen "$checker" "$out/settings_after_feedback.png" 200 --colour 2E7D32 5000
# The profile change is stored, the removed device can no longer refresh, the feedback is stored.
[[ $(psql "$DATABASE_URL" -tAc "select country from public.users where email = '$DEMO_EMAIL'") == "Land $tag" ]]
status=$(curl -s -o /dev/null -w '%{http_code}' -H "apikey: $ANON_KEY" -H "Content-Type: application/json" \
  -d "{\"refresh_token\":\"$(cat "$out/other_refresh")\"}" "$BACKEND_URL/auth/v1/token?grant_type=refresh_token")
rm -f "$out/other_refresh"
[[ $status == 400 || $status == 401 ]] || { echo "the removed device still refreshes ($status)"; exit 1; }
[[ $(psql "$DATABASE_URL" -tAc "select count(*) from public.user_feedback where subject = 'Subject $tag' and feedback_type = 'other'") == 1 ]]
# Nothing secret reached the log.
if grep -qF "$DEMO_PASSWORD" "$out/settings.log"; then echo "the password reached the log"; exit 1; fi
