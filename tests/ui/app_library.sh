# Sourced by the walks through the item pages: the demo account's favourites and watch history,
# which the shared development stack keeps between tests, the steps of playing an item and of
# moving the keys along the TV layout's controls.
# Outside the Xvfb session it needs the stack's variables (app_env.sh); inside, $log.

# Presses the key ($1) once for each control named after it, each time once the keys have reached
# the control before: a key pressed while a tab or page still takes the keys would be lost.
press_to() {
  local key=$1 name
  shift
  for name; do
    xdotool key "$key"
    wait_keys "$name"
  done
}

# From the sidebar's Live TV entry, its channels listed, to the first channel card opened: the
# categories, the search field over all channels, then the grid. The grid may still be filling
# for the category the field heads, and Down keeps the keys in the field until it has cards.
open_first_channel() {
  press_to Right "liveCategory_[0-9]+" liveTVSearch
  repeat_until "Keys on: channelGrid" key Down
  xdotool key Return
}

# Empties the demo account's favourites and watch history, so a walk starts from none and leaves
# none behind for the next test.
clear_demo_library() {
  local answer token payload user table
  answer=$(curl -sf -X POST -H "apikey: $ANON_KEY" -H "Content-Type: application/json" \
    -d "{\"email\": \"$DEMO_EMAIL\", \"password\": \"$DEMO_PASSWORD\"}" \
    "$BACKEND_URL/auth/v1/token?grant_type=password") || return 1
  token=$(grep -o '"access_token": *"[^"]*"' <<<"$answer" | sed 's/.*"\([^"]*\)"$/\1/')
  # The account's id is the token's subject.
  payload=$(cut -d. -f2 <<<"$token" | tr '_-' '/+')
  while ((${#payload} % 4)); do payload+="="; done
  user=$(base64 -d <<<"$payload" 2>/dev/null | grep -o '"sub": *"[^"]*"' | sed 's/.*"\([^"]*\)"$/\1/')
  [[ -n "$token" && -n "$user" ]] || { echo "no demo session to clear its library" >&2; return 1; }
  for table in favorites watch_history; do
    curl -sf -o /dev/null -X DELETE -H "apikey: $ANON_KEY" -H "Authorization: Bearer $token" \
      "$BACKEND_URL/rest/v1/$table?user_id=eq.$user"
  done
}

# The TV home once the whole catalogue has arrived and each rebuild it caused has finished: a
# rebuild puts the keys back on the hero's first button.
home_settled() {
  local i loading loaded
  for ((i = 0; i < 160; i++)); do
    loading=$(log_count "HomeTabTV: Loading content from")
    loaded=$(log_count "HomeTabTV: Loaded [0-9]* hero items")
    ((loading > 0 && loaded >= loading)) && return 0
    sleep 0.25
  done
  echo "the home never settled" >&2
  return 1
}

# From the first start, signed in, to the TV home with the whole catalogue in and the home built
# from it: a later rebuild would move the keys.
sign_in_to_settled_home() {
  sign_in
  wait_for "MenuItem 0 gained focus"
  wait_for "Progressive download complete: [1-9][0-9]* items" 60
  home_settled
}

# What starts a failed player again from its error view: "Retry" holds the keys there; on the
# touch layout a walk sets a click on it instead.
retry_action=${retry_action:-key Return}

# Whether the log holds the pattern after the player last opened a stream.
since_open() {
  local at
  at=$(grep -n "Opening stream" "$log" | tail -1 | cut -d: -f1)
  [[ -n "$at" ]] && tail -n +"$at" "$log" | grep -qE "$1"
}

# Waits until the player just opened has done what the pattern says (a stored watch position,
# its controls shown) and, for the controls, kept playing a moment after. A player that fails to
# start is started again from its error view, at most twice, and the test's output says so.
until_played() {
  local pattern=$1 settle=$2 retries=0 i seen=-1
  for ((i = 0; i < 240; i++)); do
    if since_open "Playback failed"; then
      ((retries++ < 2)) || break
      echo "the player failed to start: retrying" >&2
      sleep 0.5
      xdotool $retry_action
      seen=-1
      sleep 1
    elif ((seen < 0)) && since_open "$pattern"; then
      seen=$i
    elif ((seen >= 0 && i - seen >= settle)); then
      return 0
    fi
    sleep 0.25
  done
  echo "the player never got to: $pattern" >&2
  tail -15 "$log" >&2
  return 1
}

# A watch position stored, which the player does every ten seconds of playback.
watch_a_while() { until_played "Watch position updated: [1-9]" 0; }
# The controls over a stream that plays on for two seconds.
start_playing() { until_played "Player controls ready" 8; }
