#!/usr/bin/env bash
# Runs a command in an Xvfb session of its own, as `xvfb-run -a` does, but makes sure the display
# answers before the command starts: a session whose server cannot be reached (seen once on a loaded
# machine) is started again, up to three times, with what the server said shown on the way.
# Usage: xvfb_run.sh WIDTHxHEIGHT COMMAND [ARGS...]
set -uo pipefail
size=$1; shift
errors=$(mktemp)
# Marked when the display did not answer. xvfb-run's own status cannot tell: its clean-up fails to
# stop a server that has gone, and that failure becomes its status.
silent=$(mktemp)
trap 'rm -f "$errors" "$silent"' EXIT
for try in 1 2 3; do
  : > "$silent"
  xvfb-run -a -e "$errors" -s "-screen 0 ${size}x24" bash -c '
    silent=$1; shift
    for i in {1..40}; do xdpyinfo > /dev/null 2>&1 && exec "$@"; sleep 0.25; done
    echo "xvfb_run: display $DISPLAY does not answer" >&2
    echo silent > "$silent"
    exit 75
  ' xvfb_run "$silent" "$@"
  status=$?
  [[ -s "$silent" ]] || exit "$status"
  echo "xvfb_run: the server said:" >&2; cat "$errors" >&2; : > "$errors"
done
exit 75
