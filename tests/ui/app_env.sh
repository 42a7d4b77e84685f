# Sourced by the app tests: a throw-away home, and the app pointed at the private stack whose
# status lines are in $stack_env. Removes the home on exit.
set -a; source "$stack_env"; set +a
app_home=$(mktemp -d)
trap 'rm -rf "$app_home"' EXIT
export HOME=$app_home XDG_DATA_HOME=$app_home/data XDG_CONFIG_HOME=$app_home/config XDG_CACHE_HOME=$app_home/cache
export ZUVELO_BACKEND_URL=$BACKEND_URL ZUVELO_ANON_KEY=$ANON_KEY ZUVELO_API_URL=$API_URL
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
