#!/usr/bin/env bash
# The account screens in the running app, with the keys alone, against a private development
# stack: a new address signs up with a one-time code read from the stack's mailbox, sets a
# password (the service's account creation failing once on the way), and the welcome screen
# leads home; a registration that waits for its Telegram link
# lands on the activation screen and signs out; a forgotten password is reset over "Telegram"
# (the stack's mailbox: the reset key, opened, sends the new password) and the new one signs in. Screenshots of each screen are checked.
# Usage: app_accounts.sh ZUVELO_BINARY CHECKER_BINARY STACK_ENV OUT_DIR
set -euo pipefail
source "$(dirname "$0")/app_env.sh" "$@"
run_id=$(date +%s%N | tail -c 9)
export NEW_EMAIL="new-$run_id@test.zuvelo.local" NEW_PASSWORD="Chosen-Pass-1"
export PENDING_EMAIL="pending-$run_id@test.zuvelo.local" PENDING_PASSWORD="Pending-Pass-1"
export PENDING_HANDLE="tg_user_$run_id"

# A part starts on the welcome pager, or on another first page (a development build's
# ZUVELO_FIRST_PAGE) when the pager has no key path to it.
part() {
  local name=$1 body=$2 first=${3:-/welcome}
  fresh_home
  log=$out/accounts_$name.log
  export body first
  in_xvfb '
    if [ "$first" != /welcome ]; then export ZUVELO_FIRST_PAGE=$first; fi
    "$app" > "$log" 2>&1 & pid=$!
    trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
    wait_for "Allowing access to [a-z]+ route: $first"
    focus_window  # the body waits for its page to be ready before the first key
    eval "$body"
    kill $pid; wait $pid 2>/dev/null || true
  '
}

# 1. A new address: e-mail, code, password, welcome, home. The sign-up choice page has no key
# path from the welcome pager (its "Get Started" opens the unified form), so the part opens it.
# The service's account creation fails once (the stand-in's fault): the app asks it again.
curl -sf -o /dev/null -H "apikey: $SERVICE_ROLE_KEY" -H "Content-Type: application/json" \
  -d '{"path": "/api/users/create", "status": 503, "count": 1}' "$BACKEND_URL/devstack/v1/faults"
part signup '
  wait_for "Screen ready: modernAuthScreen"
  xdotool key Return                                          # "Sign up with Email", where the keys start
  wait_for "Screen ready: emailSignupScreen"
  xdotool type --delay 15 -- "$NEW_EMAIL"; shot_until signup_email.png 24 --colour 00829B 300
  xdotool key Return
  wait_for "Screen ready: otpVerificationScreen"; shot_until otp.png 24 --colour 00829B 300
  xdotool type --delay 40 -- "$(mailbox "$NEW_EMAIL" email)"
  wait_for "Screen ready: passwordSetupScreen"
  xdotool type --delay 15 -- "$NEW_PASSWORD"; xdotool key Tab
  xdotool type --delay 15 -- "$NEW_PASSWORD"; shot_until password_setup.png 24 --colour 00829B 300
  xdotool key Return
  wait_for "Screen ready: welcomeSuccessScreen"; wait_keys startWatchingButton
  shot_until welcome.png 24 --colour 00829B 300
  xdotool key Return                                          # "Start Watching"
  wait_for "Auth guard checking route: /home"
  wait_for "MenuItem 0 gained focus"; shot_until signup_home.png 24
' /auth
grep -q "OTP verified successfully" "$out/accounts_signup.log" || { echo "the code was not verified"; exit 1; }
grep -q "Account created successfully" "$out/accounts_signup.log" || { echo "no account was created"; exit 1; }
grep -q "API creation failed (attempt 1): API endpoint not available (503)" "$out/accounts_signup.log" ||
  { echo "the account creation did not meet its failure"; exit 1; }

# 1b. The service refuses to create the account row once: the activation page says so, with
# Retry (which holds the keys) and Sign Out, and Retry reaches the welcome screen.
export SETUP_EMAIL="setup-$run_id@test.zuvelo.local"
curl -sf -o /dev/null -H "apikey: $SERVICE_ROLE_KEY" -H "Content-Type: application/json" \
  -d '{"path": "/api/users/create", "status": 404, "count": 1}' "$BACKEND_URL/devstack/v1/faults"
part setup_failed '
  wait_for "Screen ready: modernAuthScreen"
  email_sign_up "$SETUP_EMAIL" "$NEW_PASSWORD"
  wait_for "Screen ready: accountSetupScreen"; wait_keys retrySetupButton
  shot_until setup_failed.png 24 --colour 00829B 300
  xdotool key Return                                          # "Retry"
  wait_for "Screen ready: welcomeSuccessScreen"
' /auth
grep -q "The account row was not created" "$out/accounts_setup_failed.log" ||
  { echo "the missing account row did not reach the activation page"; exit 1; }

# 2. A registration waiting for its Telegram link: the link dialog, sign-in, the activation
# screen, sign-out. Afterwards the link is opened as the Telegram bot would, which activates it.
part pending '
  welcome_to_sign_in                                          # the welcome pager to "Sign In"
  wait_for "Screen ready: loginScreen"
  xdotool key Tab Tab Tab Tab Tab Return                      # on to "Sign Up"
  wait_for "Allowing access to public route: /register"
  wait_count "Screen ready: unifiedSignupScreen" 2; wait_keys emailField  # the pager passed the form once
  xdotool type --delay 15 -- "$PENDING_EMAIL"; xdotool key Tab
  xdotool type --delay 15 -- "@$PENDING_HANDLE"; xdotool key Tab
  xdotool type --delay 15 -- "$PENDING_HANDLE"; xdotool key Tab
  xdotool type --delay 15 -- "$PENDING_PASSWORD"; xdotool key Tab
  xdotool type --delay 15 -- "$PENDING_PASSWORD"; shot_until unified_signup.png 24 --colour 00829B 300
  xdotool key Return
  wait_for "registerViaBackend failed|Telegram"; wait_keys linkTelegramButton  # the link dialog has opened
  shot_until telegram_link.png 24
  xdotool key Left; wait_keys skipLinkButton
  xdotool key Return                                          # "Skip for Now"
  wait_count "Screen ready: loginScreen" 2; wait_keys emailField
  xdotool type --delay 15 -- "$PENDING_EMAIL"; xdotool key Tab
  xdotool type --delay 15 -- "$PENDING_PASSWORD"; xdotool key Return
  wait_for "Screen ready: accountSetupScreen"; wait_keys startBrowsingButton
  shot_until activation.png 24 --colour 00829B 300
  xdotool key Down; wait_keys signOutButton
  shot activation_sign_out.png; xdotool key Return            # "Sign Out"
  wait_for "Screen ready: modernAuthScreen"; shot signed_out.png
'
grep -q "Screen ready: accountSetupScreen" "$out/accounts_pending.log"
psql -qtA "$DATABASE_URL" -c "select token from service.telegram_links l join auth.users u on u.id = l.user_id
                              where u.email = '$PENDING_EMAIL'" > "$out/link_token"
curl -sf "$API_URL/telegram/link/$(cat "$out/link_token")" > /dev/null

# 3. The forgotten password of that account: the request, the new password from "Telegram", and
# sign-in with it.
part reset '
  welcome_to_sign_in                                          # the welcome pager to "Sign In"
  wait_for "Screen ready: loginScreen"
  xdotool key Tab Tab Tab; wait_keys forgotPasswordLink
  xdotool key Return                                          # "Forgot Password?"
  wait_for "Screen ready: forgotPasswordScreen"
  xdotool type --delay 15 -- "$PENDING_EMAIL"; shot_until forgot_password.png 24 --colour 00829B 300
  xdotool key Return
  wait_for "Screen ready: passwordResetConfirmationScreen"; wait_keys backToSignInButton
  shot_until reset_requested.png 24 --colour 00829B 300
  xdotool key Return                                          # "Back to Sign In"
  wait_count "Screen ready: loginScreen" 2; wait_keys emailField
  xdotool type --delay 15 -- "$PENDING_EMAIL"; xdotool key Tab
  reset_key=$(mailbox "$PENDING_EMAIL" telegram-reset)          # the button of the Telegram message
  curl -sf "${MAILBOX_URL%/devstack/v1/mailbox}/api/auth/reset-password/$reset_key" >/dev/null
  new_password=$(mailbox "$PENDING_EMAIL" telegram-password)
  [[ -n "$new_password" ]] || { echo "no new password in the mailbox" >&2; exit 1; }
  xdotool type --delay 15 -- "$new_password"; shot reset_typed.png; xdotool key Return
  wait_for "Signed in|Login successful|First time login"
  wait_for "Auth guard checking route: /(home|auth/welcome)"; shot_until reset_signed_in.png 24
'
grep -qE "✅ Signed in|Login successful|First time login" "$out/accounts_reset.log" ||
  { echo "the new password did not sign in"; tail -20 "$out/accounts_reset.log"; exit 1; }

# Each screen shows its content: the brand colour of buttons, boxes and rings.
for shot in signup_email otp password_setup welcome setup_failed unified_signup activation forgot_password reset_requested; do
  QT_QPA_PLATFORM=offscreen "$checker" "$out/$shot.png" 24 --colour 00829B 300
done
