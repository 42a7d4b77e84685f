#!/usr/bin/env bash
# The lines of `scripts/devstack status` read back by the shell unchanged, the playlist address
# with its "&" and "?" included. The stack need not run: status describes it either way.
# Usage: status_sources.sh DEVSTACK_SCRIPT
set -euo pipefail
status=$(DEVSTACK_DIR=/nonexistent/devstack "$1" status || true)
set -a
eval "$status"
set +a
expected="$IPTV_URL/get.php?username=$XTREAM_USER&password=$XTREAM_PASSWORD&type=m3u_plus&output=ts"
[[ $M3U_URL == "$expected" ]] || { echo "M3U_URL read back as: $M3U_URL"; exit 1; }
[[ $DEMO_EMAIL == *@* && $ANON_KEY == ey* ]] || { echo "plain values changed"; exit 1; }
