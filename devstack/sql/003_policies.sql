-- Row-level security: a signed-in user reaches only the rows whose user_id (for users: id) is
-- their own; the guest catalogue, the app versions and the shared TMDB cache are public.
-- As on the hosted service, both API roles hold the table privileges and the policies decide:
-- with no policy for anon, an anonymous caller sees no user rows and writes none.

grant usage on all sequences in schema public to anon, authenticated;

-- Public reads.
alter table public.guest_content enable row level security;
alter table public.app_versions enable row level security;
alter table public.tmdb_cache enable row level security;
grant select on public.guest_content, public.app_versions, public.tmdb_cache to anon, authenticated;
create policy public_read on public.guest_content for select to anon, authenticated using (true);
create policy public_read on public.app_versions for select to anon, authenticated using (true);
create policy public_read on public.tmdb_cache for select to anon, authenticated using (true);

-- The user's own row.
alter table public.users enable row level security;
grant select, insert, update, delete on public.users to anon, authenticated;
create policy own_row on public.users for all to authenticated
  using (id = auth.uid()) with check (id = auth.uid());

-- Tables with a user_id of their own.
do $$
declare
  t text;
begin
  foreach t in array array['user_playlists', 'series_metadata', 'favorites', 'watch_history',
                           'playlist_sync_status', 'premium_live_channels', 'premium_vod_content',
                           'premium_series_content', 'premium_series', 'premium_seasons',
                           'premium_episodes']
  loop
    execute format('alter table public.%I enable row level security', t);
    execute format('grant select, insert, update, delete on public.%I to anon, authenticated', t);
    execute format('create policy own_rows on public.%I for all to authenticated '
                   'using (user_id = auth.uid()) with check (user_id = auth.uid())', t);
  end loop;
end
$$;

-- Seasons and episodes belong to the owner of their series.
alter table public.series_seasons enable row level security;
grant select, insert, update, delete on public.series_seasons to anon, authenticated;
create policy own_rows on public.series_seasons for all to authenticated
  using (exists (select 1 from public.series_metadata m
                  where m.series_id = series_seasons.series_id and m.user_id = auth.uid()))
  with check (exists (select 1 from public.series_metadata m
                       where m.series_id = series_seasons.series_id and m.user_id = auth.uid()));

alter table public.series_episodes enable row level security;
grant select, insert, update, delete on public.series_episodes to anon, authenticated;
create policy own_rows on public.series_episodes for all to authenticated
  using (exists (select 1 from public.series_seasons s
                   join public.series_metadata m on m.series_id = s.series_id
                  where s.season_id = series_episodes.season_id and m.user_id = auth.uid()))
  with check (exists (select 1 from public.series_seasons s
                        join public.series_metadata m on m.series_id = s.series_id
                       where s.season_id = series_episodes.season_id and m.user_id = auth.uid()));

-- Feedback may be sent signed out; nobody reads it back through the API.
alter table public.user_feedback enable row level security;
grant insert on public.user_feedback to anon, authenticated;
create policy send_feedback on public.user_feedback for insert to anon, authenticated
  with check (user_id is null or user_id = auth.uid());
grant usage on sequence public.user_feedback_id_seq to anon;
