-- The hosted tables as the app reads and writes them. Every user_id holds the auth user's id,
-- which is also the id of the user's users row.

grant usage on schema public to anon, authenticated;

create table public.users (
  id uuid primary key references auth.users (id) on delete cascade,
  auth_id uuid,
  email text not null,
  name text not null,
  phone text,
  country text,
  status text not null default 'pending',
  credentials jsonb,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  credentials_updated_at timestamptz,
  telegram_handle text,
  telegram_chat_id text,
  telegram_linked_at timestamptz,
  password_reset_at timestamptz
);

create table public.user_playlists (
  id bigserial primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  channel_id text not null,
  title text,
  stream_url text,
  logo_url text,
  category text,
  tvg_id text,
  content_type text,
  is_active boolean not null default true,
  tmdb_id integer,
  tmdb_poster_path text,
  tmdb_backdrop_path text,
  tmdb_rating double precision,
  tmdb_vote_count integer,
  tmdb_popularity double precision,
  tmdb_overview text,
  description text,
  release_year text,
  rating text,
  duration text,
  "cast" text,
  director text,
  cast_json jsonb,
  genres_json jsonb,
  created_at timestamptz not null default now()
);
create index on public.user_playlists (user_id, content_type, category);

create table public.series_metadata (
  series_id text primary key default gen_random_uuid()::text,
  user_id uuid not null references auth.users (id) on delete cascade,
  title text not null,
  series_key text not null,
  xtream_series_id text,
  tmdb_id integer,
  tmdb_poster_path text,
  tmdb_backdrop_path text,
  tmdb_rating double precision,
  tmdb_vote_count integer,
  tmdb_popularity double precision,
  tmdb_overview text,
  release_year text,
  cast_json jsonb,
  genres_json jsonb,
  season_count integer,
  episode_count integer,
  is_active boolean not null default true,
  is_favorite boolean not null default false,
  created_at timestamptz not null default now(),
  unique (user_id, series_key)
);

-- Seasons and episodes go with their series.
create table public.series_seasons (
  season_id text primary key default gen_random_uuid()::text,
  series_id text not null references public.series_metadata (series_id) on delete cascade,
  season_number integer not null,
  poster_url text,
  unique (series_id, season_number)
);

create table public.series_episodes (
  episode_id text primary key default gen_random_uuid()::text,
  season_id text not null references public.series_seasons (season_id) on delete cascade,
  episode_number integer,
  title text,
  stream_url text,
  thumbnail text,
  description text,
  duration text,
  release_date text,
  -- filled from the season by a trigger, so reads by series need no join
  user_id uuid,
  series_id text,
  season_number integer,
  tmdb_still_path text,
  tmdb_overview text,
  -- one row per number: an import upserts on it, so two writers of one season never duplicate
  unique (season_id, episode_number)
);
create index on public.series_episodes (season_id);
create index on public.series_episodes (series_id);

create or replace function public.fill_episode_from_season() returns trigger
  language plpgsql
  security definer
  set search_path = public
  as $$
begin
  select s.series_id, s.season_number, m.user_id
    into new.series_id, new.season_number, new.user_id
    from series_seasons s join series_metadata m on m.series_id = s.series_id
   where s.season_id = new.season_id;
  return new;
end
$$;
create trigger fill_episode_from_season before insert or update of season_id on public.series_episodes
  for each row execute function public.fill_episode_from_season();

create table public.tmdb_cache (
  id bigserial primary key,
  content_type text not null,
  title_normalized text not null,
  tmdb_id integer,
  tmdb_poster_path text,
  tmdb_backdrop_path text,
  tmdb_rating double precision,
  tmdb_vote_count integer,
  tmdb_popularity double precision,
  tmdb_overview text,
  cast_json jsonb,
  genres_json jsonb,
  unique (content_type, title_normalized)
);

create table public.favorites (
  id bigserial primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  profile_id text,
  channel_id text not null,
  channel_name text not null,
  channel_logo text,
  created_at timestamptz not null default now()
);
create index on public.favorites (user_id, channel_id);

create table public.watch_history (
  id bigserial primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  profile_id text,
  channel_id text not null,
  channel_name text,
  channel_logo text,
  channel_group text,
  watch_duration integer not null default 0,
  total_duration integer not null default 0,
  quality text,
  last_watched timestamptz not null default now(),
  created_at timestamptz not null default now()
);
create index on public.watch_history (user_id, channel_id);

create table public.guest_content (
  id text primary key,
  title text not null,
  stream_url text not null,
  logo_url text,
  category text,
  content_type text not null,
  is_active boolean not null default true,
  tmdb_id integer,
  tmdb_poster_path text,
  tmdb_backdrop_path text,
  tmdb_rating double precision,
  tmdb_vote_count integer,
  tmdb_overview text,
  cast_json jsonb,
  genres_json jsonb,
  release_year text,
  description text
);

create table public.playlist_sync_status (
  user_id uuid primary key references auth.users (id) on delete cascade,
  total_lines integer,
  parsed_items integer,
  download_size_bytes bigint,
  expected_size_bytes bigint,
  last_sync_status text,
  updated_at timestamptz not null default now()
);

create table public.app_versions (
  id bigserial primary key,
  platform text not null,
  min_version text not null,
  min_build_number integer not null,
  latest_version text not null,
  latest_build_number integer not null,
  force_update boolean,
  update_message text,
  download_url text,
  created_at timestamptz not null default now()
);

create table public.user_feedback (
  id bigserial primary key,
  user_id uuid references auth.users (id) on delete set null,
  email text,
  name text,
  subject text not null,
  message text not null,
  feedback_type text not null,
  platform text,
  app_version text,
  device_info jsonb,
  status text not null default 'new',
  created_at timestamptz not null default now()
);

-- Older per-user content tables: the app only deletes a user's rows from them.
create table public.premium_live_channels (id bigserial primary key, user_id uuid not null, data jsonb);
create table public.premium_vod_content (id bigserial primary key, user_id uuid not null, data jsonb);
create table public.premium_series_content (id bigserial primary key, user_id uuid not null, data jsonb);
create table public.premium_series (id bigserial primary key, user_id uuid not null, data jsonb);
create table public.premium_seasons (id bigserial primary key, user_id uuid not null, data jsonb);
create table public.premium_episodes (id bigserial primary key, user_id uuid not null, data jsonb);
