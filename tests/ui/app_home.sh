#!/usr/bin/env bash
# The home after signing in, with the keys alone, against a private development stack: the hero
# banner with its picture over rows of the demo account's own channels and films, two rows of
# cards further down, the last row at rest (a Down more moves nothing), and the quick-access overlay
# over it.
# Usage: app_home.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
log=$out/home.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  # Photographs until two pictures in a row are the same: the page has come to rest.
  shot_settled() {
    local i
    shot "$1"
    for ((i = 0; i < 30; i++)); do
      mv "$out/$1" "$out/.settling.png"
      shot "$1"
      cmp -s "$out/$1" "$out/.settling.png" && break
    done
    rm -f "$out/.settling.png"
  }
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "MenuItem 0 gained focus"
  # Rows of both films and channels: the catalogue has arrived whole, and the home is built from
  # it (a later rebuild would put the keys back on the hero).
  wait_for "Rotated content keys: New Movies.*Popular Channels" 60
  wait_for "HomeTabTV: Loaded [1-9] hero items, [2-9] rows"
  home_settled
  wait_keys menuItem_home
  xdotool key Right                                     # into the home: the hero'"'"'s Play
  wait_for "Focused hero play button"
  wait_for "Hero backdrop shown"                        # the picture behind the title
  shot_until home_hero.png 200 --colour 00829B 300      # Play'"'"'s focus ring and the indicators
  xdotool key Down
  wait_for "Hero navigate 1"
  xdotool key Down                                      # the second row, the first above it
  wait_for "Row 0 navigate 1"
  shot_until home_rows.png 200 --differs "$out/home_hero.png" 20000
  # On to the last row, which the page shows whole at rest; a Down more moves nothing.
  rows=$(grep -oE "Loaded [0-9]+ hero items, [0-9]+ rows" "$log" | tail -1 | grep -oE "[0-9]+ rows" | cut -d" " -f1)
  for ((row = 1; row < rows - 1; row++)); do
    xdotool key Down
    wait_for "Row $row navigate 1"
  done
  shot_settled home_last_row.png
  downs=$(log_count "Row $((rows - 1)) navigate 1")
  xdotool key Down
  wait_count "Row $((rows - 1)) navigate 1" $((downs + 1))
  shot_settled home_last_row_again.png
  xdotool key F1
  wait_for "quick access requested"
  shot_until home_quick_access.png 200 --colour 00829B 3000
  xdotool key Escape
  # The window tells the window manager how small the sidebar, column and grid can go.
  xprop -id "$(app_window)" WM_NORMAL_HINTS > "$out/size_hints.txt"
  kill $pid; wait $pid 2>/dev/null || true
'
grep -q "minimum size: 1024 by 600" "$out/size_hints.txt" || { echo "no minimum window size"; cat "$out/size_hints.txt"; exit 1; }
QT_QPA_PLATFORM=offscreen "$checker" "$out/home_hero.png" 200 --colour 00829B 300
QT_QPA_PLATFORM=offscreen "$checker" "$out/home_rows.png" 200 --differs "$out/home_hero.png" 20000
QT_QPA_PLATFORM=offscreen "$checker" "$out/home_quick_access.png" 200 --colour 00829B 3000
QT_QPA_PLATFORM=offscreen "$checker" "$out/home_last_row.png" 200 --differs "$out/home_rows.png" 20000
cmp -s "$out/home_last_row.png" "$out/home_last_row_again.png" || { echo "a Down on the last row moved the page"; exit 1; }
# The provider's full image addresses load as they are.
if grep -q "QML Image: Error transferring" "$log"; then grep "QML Image: Error" "$log" | head -3; exit 1; fi
