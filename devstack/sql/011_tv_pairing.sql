-- TV pairing codes. Only a digest of each code is kept. A confirmed code holds the session the
-- service made for the TV (its own refresh-token family, never the phone's) until the TV has
-- used it or the code has expired.
create table service.tv_pairings (
  code_hash text primary key,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null,
  confirmed_at timestamptz,
  -- who confirmed, and the TV's session
  user_id uuid references auth.users (id) on delete cascade,
  session_id uuid references auth.sessions (id) on delete cascade,
  access_token text,
  refresh_token text
);
create index on service.tv_pairings (expires_at);
