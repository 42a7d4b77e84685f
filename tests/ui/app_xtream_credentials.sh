#!/usr/bin/env bash
# An account whose playlist is an Xtream Codes account alone (no playlist address), in the running
# app with the keys alone, against a private development stack: signed in once, its catalogue is
# downloaded and cached; the operator then gives the account another user of the provider in the
# stack's database. The next start from the splash leaves the earlier user's cache, downloads the
# new user's catalogue, lists it in Live TV and plays one of its channels; the start after that
# shows it from the cache without a download.
# Usage: app_xtream_credentials.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
settings=$(dirname "$0")/../../devstack/settings.env
setting() { grep "^$1=" "$settings" | cut -d= -f2-; }
export SIGN_IN_EMAIL=xtream-walk-$(date +%s%N)@example.test SIGN_IN_PASSWORD=walk-pass-1
# A new account of the demo user's panel, its credentials set a day ago.
psql -qtA "$DATABASE_URL" -v ON_ERROR_STOP=1 -v email="$SIGN_IN_EMAIL" -v password="$SIGN_IN_PASSWORD" \
  -v server="$IPTV_URL" -v user="$(setting XTREAM_USER)" -v secret="$(setting XTREAM_PASSWORD)" <<'SQL'
with created as (
  insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data)
  values (gen_random_uuid(), :'email', crypt(:'password', gen_salt('bf', 8)), now(), '{}')
  returning id, email)
insert into public.users (id, auth_id, email, name, status, credentials, credentials_updated_at, created_at)
select id, id, email, 'Xtream Walk', 'active',
       jsonb_build_object('xtream_codes', jsonb_build_object('server_url', :'server', 'username', :'user',
                                                             'password', :'secret'),
                          'provider', 'devstack', 'added_by', 'admin', 'added_at', '2026-01-01T00:00:00Z'),
       now() - interval '1 day', now() - interval '30 days'
from created;
SQL

log=$out/xtream_first_start.log
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  sign_in
  wait_for "Catalogue download complete and cached" 90
  kill $pid; wait $pid 2>/dev/null || true
'

# The operator moves the account to another user of the provider.
new_user=$(setting XTREAM_SLOW_USER)
psql -qtA "$DATABASE_URL" -v ON_ERROR_STOP=1 -v email="$SIGN_IN_EMAIL" -v user="$new_user" \
  -v secret="$(setting XTREAM_SLOW_PASSWORD)" <<'SQL'
update public.users
   set credentials = jsonb_set(jsonb_set(credentials, '{xtream_codes,username}', to_jsonb(:'user'::text)),
                               '{xtream_codes,password}', to_jsonb(:'secret'::text)),
       credentials_updated_at = now()
 where email = :'email';
SQL

log=$out/xtream_changed.log
in_xvfb '
  source "$(dirname "$steps")/app_library.sh"
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "CACHE MISS" 60
  wait_for "Catalogue download complete and cached" 90
  focus_window
  wait_keys menuItem_home
  press_to Down menuItem_search menuItem_live_tv
  wait_for "LiveTVTab: Got [1-9]"
  shot_until xtream_live_tv.png 200
  open_first_channel
  wait_for "Stream opened" 60
  wait_for "Player controls ready: live"
  shot_until xtream_player.png 24
  kill $pid; wait $pid 2>/dev/null || true
'
changed=$log

log=$out/xtream_cached.log
in_xvfb '
  "$app" > "$log" 2>&1 & pid=$!
  wait_for "CACHE HIT" 60
  wait_for "The shown catalogue is of the account.s playlist" 60
  wait_for "MenuItem [0-9] gained focus"                      # the tab left last: Live TV
  wait_for "LiveTVTab: Got [1-9]"
  shot_until xtream_cached.png 200
  kill $pid; wait $pid 2>/dev/null || true
'
QT_QPA_PLATFORM=offscreen "$checker" "$out/xtream_live_tv.png" 200
QT_QPA_PLATFORM=offscreen "$checker" "$out/xtream_player.png" 24
QT_QPA_PLATFORM=offscreen "$checker" "$out/xtream_cached.png" 200
grep -q "The cached catalogue belongs to another playlist" "$changed" ||
  { echo "the earlier user's cache was shown"; exit 1; }
if grep -q "Starting progressive playlist download" "$log"; then
  echo "the start after the change downloaded again"; exit 1
fi
# The password of the account never reaches the log.
if grep -q -- "$(setting XTREAM_SLOW_PASSWORD)" "$changed" "$log"; then echo "a password in the log"; exit 1; fi
