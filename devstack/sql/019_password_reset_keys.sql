-- A password reset asked for by address changes nothing yet: the service sends a one-time key
-- over Telegram, and only that key, opened within its hour, sets and sends the new password.
create table service.password_resets (
  key_hash text primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null,
  used_at timestamptz
);
create index on service.password_resets (user_id);
