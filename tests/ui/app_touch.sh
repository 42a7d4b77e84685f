#!/usr/bin/env bash
# The touch layout on the desktop (its development switch) against a private development stack:
# sign in, the touch home with its hero and rows of the demo account's catalogue, its settings
# (counting the channels the live TV tab shows) from the drawer and back by a click, then the
# live TV, movies and series tabs from the bottom bar by the keys, each with the account's items,
# a series opened from its grid by the keys, and back by the mouse; then the drawer's sign-out,
# refused by the server, ends on the guest home.
# Usage: app_touch.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
log=$out/touch.log
in_xvfb '
  "$app" --touch-layout > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "Layout: touch layout forced"
  wait_for "TouchHome: (content ready|lists updated): [1-9][0-9]* live, [1-9][0-9]* movies" 60
  # The hero'"'"'s Play button and the bar'"'"'s shown entry in the accent colour.
  shot_until touch_home.png 200 --colour 00829B 1500
  # Settings from the drawer'"'"'s "My Account Settings", left by a click on its back button.
  # The menu button until the drawer has slid in and its first entry holds the keys.
  repeat_until "Keys on: drawerEntry_" mousemove 28 28 click 1
  xdotool key Down Down Down; wait_keys drawerEntry_settings
  xdotool key Return
  wait_for "Settings: account shown"
  shot_until touch_settings.png 200 --differs "$out/touch_home.png" 20000
  xdotool mousemove 34 28 click 1
  wait_count "Screen ready: adaptiveNavigationScreen" 2
  shot_until touch_home_again.png 200 --differs "$out/touch_settings.png" 20000
  # Keys alone: Down walks the home'"'"'s controls to the bottom bar, Right shows live TV.
  for i in $(seq 12); do xdotool key Down; done
  wait_for "MainNavigation: bar focused"
  xdotool key Right
  wait_for "MainNavigation: tab 1"
  wait_for "TouchLiveTV: [1-9][0-9]* channels, [1-9][0-9]* categories"
  shot_until touch_live_tv.png 200 --differs "$out/touch_home.png" 20000
  # On along the bar: the movies grid, then the series grid, each with the account'"'"'s items.
  xdotool key Right
  wait_for "MainNavigation: tab 2"
  wait_for "MoviesTab: [1-9][0-9]* of [1-9][0-9]* movies shown"
  shot_until touch_movies.png 200 --differs "$out/touch_live_tv.png" 20000
  xdotool key Right
  wait_for "MainNavigation: tab 3"
  shot_until touch_series.png 200 --differs "$out/touch_movies.png" 20000
  # Up takes the keys from the bar into the series grid (its first card ringed), where Return
  # opens that series; Escape comes back to the tabs.
  xdotool key Up; wait_keys seriesCard_0; shot touch_series_keys.png
  xdotool key Return
  wait_for "SeriesTab: opening"
  wait_for "Screen ready: seriesDetail"
  xdotool key Escape
  wait_count "Screen ready: adaptiveNavigationScreen" 3
  # The mouse: the bar'"'"'s first entry (the window sits at the origin without a manager).
  xdotool mousemove 160 690 click 1
  wait_for "MainNavigation: tab 0"
  # The side drawer'"'"'s sign-out with the network gone (the server drops the connection): it
  # completes on this device and ends on the guest home. The menu button opens the drawer, the
  # keys do the rest.
  curl -sf -X POST -H "apikey: $SERVICE_ROLE_KEY" -H "Authorization: Bearer $SERVICE_ROLE_KEY" \
    -H "Content-Type: application/json" -d "{\"path\": \"/auth/v1/logout\", \"mode\": \"drop\", \"count\": 5}" \
    "$BACKEND_URL/devstack/v1/faults" > /dev/null
  repeat_until "Keys on: drawerEntry_" mousemove 28 28 click 1
  for i in $(seq 12); do xdotool key Down; done
  wait_keys drawerEntry_logout
  xdotool key Return
  wait_keys drawerLogoutCancel  # the confirmation opens on the safe choice; Right moves to Logout
  shot drawer_logout.png
  xdotool key Right; wait_keys drawerLogoutConfirm
  xdotool key Return
  wait_for "The server was not told of the sign-out"
  wait_for "Drawer sign-out done, opening the guest home"
  wait_for "Screen ready: guestHomeScreen"
  shot_until drawer_guest.png 200
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_home.png" 200 --colour 00829B 1500
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_live_tv.png" 200 --differs "$out/touch_home.png" 20000
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_movies.png" 200 --differs "$out/touch_live_tv.png" 20000
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_series.png" 200 --differs "$out/touch_movies.png" 20000
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_settings.png" 200 --differs "$out/touch_home.png" 20000
QT_QPA_PLATFORM=offscreen "$checker" "$out/touch_home_again.png" 200 --differs "$out/touch_settings.png" 20000
# The hero's and the cards' pictures load: no image address was prefixed twice.
if grep -q "QML Image: Error transferring" "$log"; then grep "QML Image: Error" "$log" | head -3; exit 1; fi
# The settings count the account's channels as the live TV tab does.
live=$(grep -oE "TouchLiveTV: [1-9][0-9]* channels" "$log" | tail -1 | grep -oE "[0-9]+")
grep -q "Settings: on this device $live channels" "$log" ||
  { grep "Settings: on this device" "$log"; echo "settings count other channels than the live TV tab ($live)"; exit 1; }
