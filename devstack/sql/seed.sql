-- Development data: the demo account, a small guest catalogue and the current app version.
-- psql variables: demo_email, demo_password, iptv_url, xtream_user, xtream_password, m3u_email,
-- m3u_password.
-- Safe to run again: existing rows are brought up to date.

insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data)
values ('6f1c7a52-3c1e-4d4b-9a55-0d3f6e2b9a01', :'demo_email',
        crypt(:'demo_password', gen_salt('bf', 8)), now(), '{"full_name": "Demo User"}')
on conflict (id) do update
  set email = excluded.email,
      encrypted_password = crypt(:'demo_password', gen_salt('bf', 8)),
      email_confirmed_at = coalesce(auth.users.email_confirmed_at, now());

-- The demo account has existed for a while, so signing in leads to the home, not the first-time
-- welcome.
insert into public.users (id, auth_id, email, name, status, credentials, credentials_updated_at, created_at)
values ('6f1c7a52-3c1e-4d4b-9a55-0d3f6e2b9a01', '6f1c7a52-3c1e-4d4b-9a55-0d3f6e2b9a01',
        :'demo_email', 'Demo User', 'active',
        jsonb_build_object(
          'm3u_url', :'iptv_url' || '/get.php?username=' || :'xtream_user' || '&password='
                     || :'xtream_password' || '&type=m3u_plus&output=ts',
          'xtream_codes', jsonb_build_object('server_url', :'iptv_url',
                                             'username', :'xtream_user',
                                             'password', :'xtream_password'),
          'provider', 'devstack',
          'added_by', 'admin',
          'added_at', '2026-01-01T00:00:00Z'),
        now(), '2026-01-01T00:00:00Z')
on conflict (id) do update
  set email = excluded.email, status = excluded.status, credentials = excluded.credentials;

-- The M3U demo account: its playlist is a plain file of the IPTV provider, with no Xtream Codes
-- account to derive.
insert into auth.users (id, email, encrypted_password, email_confirmed_at, raw_user_meta_data)
values ('0b7e2c31-5d4a-4f7e-8a19-3c2d1e0f9a02', :'m3u_email',
        crypt(:'m3u_password', gen_salt('bf', 8)), now(), '{"full_name": "M3U Demo"}')
on conflict (id) do update
  set email = excluded.email,
      encrypted_password = crypt(:'m3u_password', gen_salt('bf', 8)),
      email_confirmed_at = coalesce(auth.users.email_confirmed_at, now());

insert into public.users (id, auth_id, email, name, status, credentials, credentials_updated_at, created_at)
values ('0b7e2c31-5d4a-4f7e-8a19-3c2d1e0f9a02', '0b7e2c31-5d4a-4f7e-8a19-3c2d1e0f9a02',
        :'m3u_email', 'M3U Demo', 'active',
        jsonb_build_object('m3u_url', :'iptv_url' || '/playlists/m3u-only.m3u',
                           'provider', 'devstack', 'added_by', 'admin', 'added_at', '2026-01-01T00:00:00Z'),
        now(), '2026-01-01T00:00:00Z')
on conflict (id) do update
  set email = excluded.email, status = excluded.status, credentials = excluded.credentials;

insert into public.guest_content (id, title, stream_url, logo_url, category, content_type,
                                  tmdb_id, tmdb_poster_path, tmdb_rating, tmdb_vote_count,
                                  tmdb_overview, release_year, description, genres_json)
values
  ('guest-live-1', 'Zuvelo News', :'iptv_url' || '/free/news.ts', null, 'News', 'live',
   null, null, null, null, null, null, 'Around-the-clock test pattern news.', null),
  ('guest-live-2', 'Zuvelo Sports', :'iptv_url' || '/free/sports.ts', null, 'Sports', 'live',
   null, null, null, null, null, null, 'Test pattern sports.', null),
  ('guest-live-3', 'Zuvelo Kids', :'iptv_url' || '/free/kids.ts', null, 'Kids', 'live',
   null, null, null, null, null, null, null, null),
  ('guest-vod-1', 'Big Test Pattern', :'iptv_url' || '/free/movie1.mp4', null, 'Movies', 'vod',
   1001, '/poster1.jpg', 7.4, 120, 'A pattern on a long journey.', '2024',
   'A pattern on a long journey.', '["Drama"]'),
  ('guest-vod-2', 'Colour Bars Returns', :'iptv_url' || '/free/movie2.mp4', null, 'Movies', 'vod',
   1002, '/poster2.jpg', 6.1, 45, 'The bars are back.', '2025', 'The bars are back.',
   '["Action", "Comedy"]')
on conflict (id) do update
  set stream_url = excluded.stream_url;

insert into public.app_versions (platform, min_version, min_build_number, latest_version,
                                 latest_build_number, force_update, update_message, download_url)
select platform, '0.1.0', 1, '0.1.0', 1, false, null, null
  from (values ('android'), ('linux'), ('windows')) as p(platform)
 where not exists (select 1 from public.app_versions v where v.platform = p.platform);
