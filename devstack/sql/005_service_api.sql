-- The service REST API's own tables (activity sessions, viewing records, sync requests) in a
-- schema of their own: the table layer exposes only public, so clients reach these rows only
-- through the /api routes, which check the caller.

create schema if not exists service;

create table service.activity_sessions (
  id uuid primary key default gen_random_uuid(),
  -- the account id, or the anonymous id of a guest
  user_id text not null,
  is_guest boolean not null default false,
  user_email text,
  user_name text,
  device_info jsonb not null default '{}'::jsonb,
  device_fingerprint text,
  ip_address text,
  first_install_date text,
  started_at timestamptz not null default now(),
  last_activity timestamptz not null default now(),
  ended_at timestamptz,
  -- why it ended: 'client', 'replaced', 'removed', 'timeout'
  end_reason text
);
create index on service.activity_sessions (user_id) where ended_at is null;

create table service.viewing_activity (
  id uuid primary key default gen_random_uuid(),
  session_id uuid not null references service.activity_sessions (id) on delete cascade,
  user_id text not null,
  content_type text,
  content_id text,
  content_title text,
  channel_name text,
  category text,
  started_at timestamptz not null default now(),
  stopped_at timestamptz
);
create index on service.viewing_activity (session_id);

-- Lists the app handed over for notifications, one row per user (the latest sync wins).
create table service.content_sync (
  user_id uuid primary key references auth.users (id) on delete cascade,
  m3u_url text,
  provider text,
  movies jsonb not null default '[]'::jsonb,
  series jsonb not null default '[]'::jsonb,
  synced_at timestamptz not null default now(),
  cached_until timestamptz not null
);

create table service.background_sync_requests (
  id bigserial primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  requested_at timestamptz not null default now(),
  status text not null default 'queued'
);

-- Telegram links a registration must complete before the account is used.
create table service.telegram_links (
  token text primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  handle text not null,
  created_at timestamptz not null default now(),
  used_at timestamptz
);

-- The account's status belongs to the service: a caller through the table layer (roles anon
-- and authenticated) creates rows as "pending" and cannot change the status afterwards.
create or replace function public.users_status_by_service() returns trigger
  language plpgsql
  as $$
begin
  if current_user in ('anon', 'authenticated') then
    if tg_op = 'INSERT' then
      new.status := 'pending';
    else
      new.status := old.status;
    end if;
  end if;
  return new;
end
$$;
create trigger users_status_by_service before insert or update on public.users
  for each row execute function public.users_status_by_service();
