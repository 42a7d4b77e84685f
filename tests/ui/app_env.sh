# Sourced by the walks of the running app with the walk's arguments:
#   ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
# A throw-away home, removed on exit, and the app pointed at the private stack whose status lines
# are in STACK_ENV. The walk signs in as the demo account unless it names another.
app=$1 checker=$2 stack_env=$3 out=$4
mkdir -p "$out"
steps=$(dirname "${BASH_SOURCE[0]}")/app_steps.sh
set -a; source "$stack_env"; set +a
app_home=$(mktemp -d)
trap 'rm -rf "$app_home"' EXIT
export HOME=$app_home XDG_DATA_HOME=$app_home/data XDG_CONFIG_HOME=$app_home/config XDG_CACHE_HOME=$app_home/cache
export ZUVELO_BACKEND_URL=$BACKEND_URL ZUVELO_ANON_KEY=$ANON_KEY ZUVELO_API_URL=$API_URL
export ZUVELO_IP_ECHO_URL=$IP_ECHO_URL ZUVELO_IP_GEO_URL=$IP_GEO_URL ZUVELO_TMDB_IMAGE_BASE=$TMDB_IMAGE_BASE
export ZUVELO_CONNECTIVITY_PROBES=$BACKEND_URL/health
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
export SIGN_IN_EMAIL=$DEMO_EMAIL SIGN_IN_PASSWORD=$DEMO_PASSWORD

# Empties the throw-away home, so the next start is a first start.
fresh_home() {
  rm -rf "$app_home"/*
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
}

# Runs a part of the walk (bash text) in an Xvfb session of its own, 1280x720 unless $2 names
# another size, with the steps of app_steps.sh at hand and $app, $out, $log, $checker and $steps
# set; the walk's other variables reach it exported.
in_xvfb() {
  "$(dirname "${BASH_SOURCE[0]}")/xvfb_run.sh" "${2:-1280x720}" bash -c '
    set -e
    app=$0 out=$1 log=$2 checker=$3 steps=$4
    source "$steps"
    eval "$5"
  ' "$app" "$out" "${log:-}" "$checker" "$steps" "$1"
}

# Signs the demo account in at the stack and keeps its session where the instance named $1 finds
# it without a keyring (its data folder). The stack's answer stays in $session_reply.
store_demo_session() {
  local data=$XDG_DATA_HOME/Zuvelo/Zuvelo-$1
  session_reply=$(curl -sf -X POST "$BACKEND_URL/auth/v1/token?grant_type=password" -H "apikey: $ANON_KEY" \
    -H 'Content-Type: application/json' -d "{\"email\":\"$DEMO_EMAIL\",\"password\":\"$DEMO_PASSWORD\"}")
  mkdir -m 700 -p "$data"
  (umask 077; printf '{"hosted_backend_session":"%s"}' "$(printf '%s' "$session_reply" | base64 -w0)" > "$data/secrets.json")
}

# For a walk that goes offline by stopping its private stack: `stack start|stop` on that stack,
# also as the text $stack_function for the parts run in Xvfb (xvfb-run's shell does not pass
# exported functions on), and the stack started again however the walk ends (the tests after it
# need it).
stack_control() {
  export XDG_RUNTIME_DIR=$app_home/run
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  export stack_dir repo
  stack_dir=$(cd "$(dirname "$stack_env")" && pwd)
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  stack_function='stack() { (set -a; source "$stack_dir/ports.env"; set +a; "$repo/scripts/devstack" "$1") > /dev/null 2>&1; }'
  export stack_function
  eval "$stack_function"
  trap 'stack start || true; rm -rf "$app_home"' EXIT
}
