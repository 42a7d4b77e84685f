#!/usr/bin/env bash
# CTest fixture: a private development stack for one test run, on free ports, so it never
# meets a stack a developer already runs.
#   devstack_fixture.sh start <dir> <gateway binary>   fresh cluster, writes <dir>/stack.env
#   devstack_fixture.sh stop <dir>                     stops it and deletes its data
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command=$1
dir=$2

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

case "$command" in
  start)
    bin=$3
    if [[ -f "$dir/ports.env" ]]; then
      (set -a; source "$dir/ports.env"; set +a; "$root/scripts/devstack" destroy) || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    # A port found free may be taken by another program before the stack binds it: then the
    # stack is removed and started again on other ports.
    for attempt in 1 2 3; do
      for _ in $(seq 1 50); do
        base=$((20000 + RANDOM % 20000))
        if port_free "$base" && port_free $((base + 1)) && port_free $((base + 2)); then
          break
        fi
      done
      cat > "$dir/ports.env" <<ENV
DEVSTACK_DIR=$dir
PG_PORT=$base
GATEWAY_PORT=$((base + 1))
IPTV_PORT=$((base + 2))
ZUVELO_DEVSTACK_BIN=$bin
DEVSTACK_FAST=1
DEVSTACK_MOVIE_SECONDS=${DEVSTACK_MOVIE_SECONDS:-90}
DEVSTACK_SERIES_SECONDS=90
ENV
      set -a
      source "$dir/ports.env"
      set +a
      "$root/scripts/devstack" start && break
      echo "the stack did not start on ports $base-$((base + 2)) (attempt $attempt)" >&2
      "$root/scripts/devstack" destroy || true
      ((attempt < 3)) || exit 1
    done
    "$root/scripts/devstack" status > "$dir/stack.env"
    ;;
  stop)
    if [[ -f "$dir/ports.env" ]]; then
      set -a
      source "$dir/ports.env"
      set +a
      "$root/scripts/devstack" destroy
    fi
    ;;
  *)
    echo "usage: devstack_fixture.sh start|stop <dir> [gateway]" >&2
    exit 2
    ;;
esac
