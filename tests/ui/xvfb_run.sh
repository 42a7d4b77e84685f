#!/usr/bin/env bash
# Runs a command in an Xvfb session of its own, as `xvfb-run -a` does, but makes sure the display
# answers before the command starts: a session whose server cannot be reached (seen once on a loaded
# machine) is started again, up to three times, with what the server said shown on the way.
# Usage: xvfb_run.sh WIDTHxHEIGHT COMMAND [ARGS...]
set -uo pipefail
size=$1; shift
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for try in 1 2 3; do
  xvfb-run -a -e "$errors" -s "-screen 0 ${size}x24" bash -c '
    for i in {1..40}; do xdpyinfo > /dev/null 2>&1 && exec "$@"; sleep 0.25; done
    echo "xvfb_run: display $DISPLAY does not answer" >&2
    exit 75
  ' xvfb_run "$@"
  status=$?
  ((status == 75)) || exit "$status"
  echo "xvfb_run: the server said:" >&2; cat "$errors" >&2; : > "$errors"
done
exit 75
