# Sourced by the app tests: a throw-away home, and the app pointed at the private stack whose
# status lines are in $stack_env. Removes the home on exit.
set -a; source "$stack_env"; set +a
app_home=$(mktemp -d)
trap 'rm -rf "$app_home"' EXIT
export HOME=$app_home XDG_DATA_HOME=$app_home/data XDG_CONFIG_HOME=$app_home/config XDG_CACHE_HOME=$app_home/cache
export ZUVELO_BACKEND_URL=$BACKEND_URL ZUVELO_ANON_KEY=$ANON_KEY ZUVELO_API_URL=$API_URL
export ZUVELO_IP_ECHO_URL=$IP_ECHO_URL ZUVELO_IP_GEO_URL=$IP_GEO_URL ZUVELO_TMDB_IMAGE_BASE=$TMDB_IMAGE_BASE
export ZUVELO_CONNECTIVITY_PROBES=$BACKEND_URL/health
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
