# Sourced inside the Xvfb session of the app tests. Each step waits for the app to say it is
# ready (a line in its log) instead of sleeping a fixed time: a loaded machine may take several
# times longer than usual, and a key sent before its page has focus is lost.
# Needs $log (the app's log file) and $out (where screenshots go).

# Waits until the log holds the pattern (grep -E), at most $2 seconds (default 40).
wait_for() {
  local pattern=$1 limit=${2:-40} i
  for ((i = 0; i < limit * 4; i++)); do
    grep -qE "$pattern" "$log" && return 0
    sleep 0.25
  done
  echo "waited ${limit}s in vain for: $pattern" >&2
  tail -15 "$log" >&2
  return 1
}

# Waits until the newest line of the log holding the text $1 ends in $1 and a match of $2 (grep
# -E), at most $3 seconds (default 40): for a state the app logs each time it changes (where the
# keys are, whether a snack bar shows).
wait_newest() {
  local text=$1 pattern=$2 limit=${3:-40} i
  for ((i = 0; i < limit * 4; i++)); do
    grep -aF "$text" "$log" | tail -1 | grep -qE "$text($pattern)\$" && return 0
    sleep 0.25
  done
  echo "waited ${limit}s in vain for: $text$pattern (now $(grep -aF "$text" "$log" | tail -1))" >&2
  tail -15 "$log" >&2
  return 1
}

# Waits until the keys are on the control whose name matches $1 (grep -E, whole name): the newest
# "Keys on:" line of the log, which the window writes as the keys move; at most $2 seconds
# (default 40). A key sent then reaches that control, however long a page took to slide in.
wait_keys() { wait_newest "Keys on: " "$1" "${2:-40}"; }

# How many lines of the log hold the pattern (grep -E); none is no failure.
log_count() { grep -cE "$1" "$log" || true; }

# Runs the xdotool command (a key, a click) until the log holds the pattern once more, at most
# ten times: for a page that takes the keys or the pointer after a transition that logs nothing.
repeat_until() {
  local pattern=$1 before i j
  shift
  before=$(log_count "$pattern")
  for ((i = 0; i < 10; i++)); do
    xdotool "$@"
    for ((j = 0; j < 4; j++)); do
      (($(log_count "$pattern") > before)) && return 0
      sleep 0.25
    done
  done
  echo "xdotool $* never led to: $pattern" >&2
  return 1
}

shot() { ffmpeg -loglevel error -y -f x11grab -video_size 1280x720 -i "$DISPLAY" -frames:v 1 "$out/$1"; }

# Photographs until the checker ($checker) accepts the picture with the given arguments, at most
# about 15 s: a log line comes before the frame that shows it, later still on a loaded machine.
# The last picture stays for the test's own check, which then reports what it lacks.
shot_until() {
  local name=$1 i
  shift
  for ((i = 0; i < 30; i++)); do
    shot "$name"
    QT_QPA_PLATFORM=offscreen "$checker" "$out/$name" "$@" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
}

# Films the screen (four frames a second for $1 seconds, default 8) in the background while the
# next steps run, so that a view that passes (a snack bar shows for 4 s) is caught however slowly
# a loaded machine starts each single screenshot. film_end NAME CHECKS... then keeps the first
# frame the checker ($checker) accepts with those arguments, else the last one, as NAME.
film_start() {
  rm -f "$out"/.film-*.png
  ffmpeg -loglevel error -y -f x11grab -framerate 4 -video_size 1280x720 -i "$DISPLAY" -t "${1:-8}" \
    "$out/.film-%03d.png" &
  film_pid=$!
  sleep 0.5
}
film_end() {
  local name=$1 frame last=""
  shift
  wait "$film_pid" || true
  for frame in "$out"/.film-*.png; do
    [[ -f "$frame" ]] || continue
    last=$frame
    if QT_QPA_PLATFORM=offscreen "$checker" "$frame" "$@" >/dev/null 2>&1; then
      break
    fi
  done
  [[ -z "$last" ]] || cp "$last" "$out/$name"
  rm -f "$out"/.film-*.png
}

# The app's window by its title, of the process $1 when given, waiting up to 30 s for it. A window
# that goes while xdotool walks the window tree (another instance ending) ends xdotool with an X
# error: it looks again.
app_window() {
  local window i
  for ((i = 0; i < 120; i++)); do
    if [[ -n "${1:-}" ]]; then
      window=$(xdotool search --all --pid "$1" --name "Zuvelo IPTV" 2>/dev/null | tail -1) || true
    else
      window=$(xdotool search --name "Zuvelo IPTV" 2>/dev/null | head -1) || true
    fi
    [[ -n "$window" ]] && { echo "$window"; return 0; }
    sleep 0.25
  done
  echo "no app window${1:+ of process $1}" >&2
  return 1
}

# Two instances side by side on a double-width screen: raises the window of the instance with
# this process id and gives it the keys, moving it to x = $2 first when given.
front() {
  local window
  window=$(app_window "$1")
  [[ -z "${2:-}" ]] || xdotool windowmove "$window" "$2" 0
  xdotool windowraise "$window"; xdotool windowfocus "$window"; sleep 0.4
}

# A screenshot of the right half of a double-width screen (the second instance).
right_shot() { ffmpeg -loglevel error -y -f x11grab -video_size 1280x720 -i "$DISPLAY+1280,0" -frames:v 1 "$out/$1"; }

# Gives the app's window the keyboard (Xvfb has no window manager to do it).
focus_window() {
  local window
  window=$(app_window)
  xdotool windowfocus "$window"
  sleep 0.3
}

# Closes the app's window as a window manager's close button does (Xvfb runs none): the window
# is asked to close and the app quits by its own road.
close_window() {
  local window
  window=$(app_window)
  python3 "$(dirname "${BASH_SOURCE[0]}")/close_window.py" "$window"
}

# From the first start to the sign-in form with its e-mail field focused: the welcome pager's
# "Skip" and "Get Started" lead to the sign-up form, whose last control is "Sign In".
open_sign_in() {
  wait_for "Allowing access to public route: /welcome"
  focus_window
  welcome_to_sign_in
}

# From the first start to the home: the sign-in form filled with $SIGN_IN_EMAIL and
# $SIGN_IN_PASSWORD and sent.
sign_in() {
  open_sign_in
  xdotool type --delay 15 -- "$SIGN_IN_EMAIL"; xdotool key Tab
  xdotool type --delay 15 -- "$SIGN_IN_PASSWORD"; xdotool key Return
}

# From the welcome pager, its window focused, to the sign-in form.
welcome_to_sign_in() {
  wait_for "Welcome pager ready"
  wait_keys skipButton
  xdotool key Return  # "Skip"
  wait_for "Welcome page: 2"
  wait_keys pagerGetStarted
  xdotool key Return  # "Get Started"
  wait_for "Screen ready: unifiedSignupScreen"
  wait_keys emailField
  xdotool key shift+Tab space  # "Sign In", the form's last control
  wait_for "Allowing access to public route: /login"
  wait_keys emailField  # the sign-in form's, which takes the keys as it slides in
}

# Waits until the log holds the pattern (grep -E) at least $2 times, at most $3 seconds (default
# 40): for a page shown a second time, whose line the log already holds once.
wait_count() {
  local pattern=$1 count=$2 limit=${3:-40} i
  for ((i = 0; i < limit * 4; i++)); do
    (($(grep -cE "$pattern" "$log" || true) >= count)) && return 0
    sleep 0.25
  done
  echo "waited ${limit}s in vain for $count of: $pattern" >&2
  tail -15 "$log" >&2
  return 1
}

# The name of the control that has the keys, by the newest "Keys on:" line of the log.
keys_now() { grep -a "Keys on: " "$log" | tail -1 | sed 's/.*Keys on: //'; }

# Presses the key, one press at a time, until the keys are on the control whose name matches $2
# (grep -E, whole name), at most $3 presses (default 30). Each press waits until the last one
# moved the keys, so a slow list is not overshot; a press that moves nothing in 10 s (the end of
# a list) fails the step.
key_to() {
  local key=$1 pattern=$2 presses=${3:-30} before i j
  for ((i = 0; i < presses; i++)); do
    keys_now | grep -qE "^($pattern)\$" && return 0
    before=$(grep -ac "Keys on: " "$log" || true)
    xdotool key "$key"
    for ((j = 0; j < 40; j++)); do
      (($(grep -ac "Keys on: " "$log" || true) > before)) && break
      sleep 0.25
    done
    ((j < 40)) || return 1
  done
  keys_now | grep -qE "^($pattern)\$"
}

# In the settings list, Down, then Up, until the keys are on the row named $1: the account rows
# appear above the first control when the account is read after the tab took focus, and a loaded
# machine may still be laying the list out, so a fixed count of keys could land elsewhere.
to_row() {
  key_to Down "$1" 40 || key_to Up "$1" 40 || { echo "never reached the row $1 (the keys are on $(keys_now))"; return 1; }
}

# From the TV home's sidebar, signed in, to the settings tab with the account shown and the keys
# in its list (on the Telegram card when the account came after the tab took focus).
open_settings() {
  wait_keys "menuItem_.*"
  key_to Down menuItem_settings 10 || { echo "never reached the settings entry (the keys are on $(keys_now))" >&2; return 1; }
  wait_for "MenuItem 5 gained focus"
  xdotool key Return
  wait_for "Settings: account shown"
  wait_keys "accountRow_.*|telegram.*|.*Row"
}

# In the device list just opened, the first device's "Remove Device" asked and confirmed with the
# keys; $1 names a screenshot of the list taken first, $2 one of the question. Each key waits until
# the menu, the question or its button holds the keys, as each opens with a transition.
remove_first_device() {
  wait_for "Devices: [0-9]+ listed"
  wait_keys deviceMenuButton                   # the first device's menu
  shot_until "$1" 200
  xdotool key Return; wait_keys removeDeviceItem
  xdotool key Return; wait_keys removeCancel   # the question, "Cancel" first
  shot "$2"
  xdotool key Right; wait_keys removeConfirm
  xdotool key Return
  wait_for "Device removed successfully"
}

# The code of the newest message of kind $2 ("email", "telegram-reset", "telegram-password") in
# the private stack's mailbox for the address $1.
mailbox() {
  curl -sf -H "apikey: $SERVICE_ROLE_KEY" "$MAILBOX_URL?email=$1" |
    python3 -c "import json,sys; print(next(m[\"code\"] for m in json.load(sys.stdin)[\"messages\"] if m[\"kind\"]==sys.argv[1]))" "$2"
}

# From the sign-up choice page, its first control focused, to the password sent: "Sign up with
# Email", the address $1, the code from the stack's mailbox and the password $2 twice.
email_sign_up() {
  xdotool key Return                                          # "Sign up with Email", where the keys start
  wait_for "Screen ready: emailSignupScreen"; wait_keys emailField
  xdotool type --delay 15 -- "$1"; xdotool key Return
  wait_for "Screen ready: otpVerificationScreen"; wait_keys codeInput
  xdotool type --delay 40 -- "$(mailbox "$1" email)"
  wait_for "Screen ready: passwordSetupScreen"; wait_keys passwordField
  xdotool type --delay 15 -- "$2"; xdotool key Tab
  xdotool type --delay 15 -- "$2"; xdotool key Return
}
