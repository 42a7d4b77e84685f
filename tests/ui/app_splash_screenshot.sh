#!/usr/bin/env bash
# Starts the app under Xvfb in a throw-away home, photographs the splash and checks that it
# rendered. Usage: app_splash_screenshot.sh ZUVELO_BINARY CHECKER_BINARY OUT_DIR
set -euo pipefail
app=$1 checker=$2 out=$3
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
shot=$out/splash.png log=$out/splash.log
rm -f "$shot"
# A loaded machine may take longer than usual to show the first frame: once the splash says its
# animation started, photograph until it has rendered (or the tries run out), rather than once
# after a fixed pause.
"$(dirname "$0")/xvfb_run.sh" 1280x720 bash -c '
  "$0" > "$3" 2>&1 & pid=$!
  for ((i = 0; i < 120; i++)); do
    grep -q "Splash: Animation started" "$3" && break
    sleep 0.25
  done
  for ((try = 0; try < 30; try++)); do
    ffmpeg -loglevel error -y -f x11grab -video_size 1280x720 -i "$DISPLAY" -frames:v 1 "$1"
    QT_QPA_PLATFORM=offscreen "$2" "$1" 24 >/dev/null 2>&1 && break
    sleep 0.5
  done
  kill $pid; wait $pid 2>/dev/null || true
' "$app" "$shot" "$checker" "$log"
QT_QPA_PLATFORM=offscreen "$checker" "$shot" 24 || { tail -20 "$log"; exit 1; }
