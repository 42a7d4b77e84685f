-- The stand-in's free catalogue for people without an account: enough films for the guest
-- home's carousel and row, a channel in every group the explore pick looks for, a series and a
-- row whose cast list is not a list. The stream addresses live on the IPTV stand-in, whose
-- address only the seed knows: the rows follow the seed's first guest channel, whenever the
-- seed writes it.
create or replace function devstack.guest_catalogue_follows_seed() returns trigger
  language plpgsql
  as $$
declare
  base text := regexp_replace(new.stream_url, '/free/[^/]*$', '');
begin
  insert into public.guest_content (id, title, stream_url, logo_url, category, content_type, is_active,
                                    tmdb_id, tmdb_poster_path, tmdb_backdrop_path, tmdb_rating,
                                    tmdb_vote_count, tmdb_overview, cast_json, genres_json, release_year,
                                    description)
  values
    ('guest-live-4', 'Zuvelo Tunes', base || '/free/music.ts', null, 'Music', 'live', true,
     null, null, null, null, null, null, null, null, null, 'Bars and tones, all day.'),
    ('guest-live-5', 'Pattern Entertainment TV', base || '/free/entertainment.ts', null, 'Entertainment TV',
     'live', true, null, null, null, null, null, null, null, null, null, null),
    ('guest-series-1', 'The Pattern Chronicles', base || '/free/series1.mp4', null, 'Series', 'series', true,
     2001, '/guest-series1.jpg', '/guest-series1-wide.jpg', 7.9, 310, 'Every season a new colour.',
     '["Ada Bars", "Tom Tone"]', '["Drama", "Mystery"]', '2023', null),
    ('guest-vod-3', 'Night of the Test Card', base || '/free/movie3.mp4', null, 'Horror Movies', 'movie', true,
     1003, '/guest-movie3.jpg', '/guest-movie3-wide.jpg', 5.8, 77, 'Something moves behind the card.',
     '["Ada Bars"]', '["Horror"]', '2022', null),
    ('guest-vod-4', 'Signal Lost', base || '/free/movie4.mp4', null, 'Action Movies', 'vod', true,
     1004, '/guest-movie4.jpg', '/guest-movie4-wide.jpg', 6.9, 210, 'One engineer, one last carrier wave.',
     '["Tom Tone", "Sam Sync"]', '["Action", "Thriller"]', '2021', 'A chase across the spectrum.'),
    ('guest-vod-5', 'The Long Fade', base || '/free/movie5.mp4', null, 'Movies', 'vod', true,
     1005, '/guest-movie5.jpg', null, 8.3, 1250, null, null, '["Drama"]', '2020',
     'A quiet film about a slow dissolve.'),
    -- The cast column holds an object, not a list: the item stays, without a cast.
    ('guest-vod-6', 'Colour Space', base || '/free/movie6.mp4', null, 'Movies', 'vod', true,
     1006, '/guest-movie6.jpg', '/guest-movie6-wide.jpg', 7.1, 98, 'A journey through the gamut.',
     '{"lead": "Ada Bars"}', '["Science Fiction"]', '2024', null),
    ('guest-vod-7', 'Laugh Track', base || '/free/movie7.mp4', null, 'Comedy Movies', 'vod', true,
     1007, '/guest-movie7.jpg', '/guest-movie7-wide.jpg', 6.4, 143, 'Canned laughter, fresh jokes.',
     '["Sam Sync"]', '["Comedy"]', '2025', null),
    ('guest-vod-8', 'Frame Rate', base || '/free/movie8.mp4', null, 'Documentary Movies', 'vod', true,
     1008, '/guest-movie8.jpg', null, null, null, null, null, null, null, 'How pictures learnt to move.'),
    -- Hidden from guests.
    ('guest-vod-9', 'Withdrawn Pattern', base || '/free/movie9.mp4', null, 'Movies', 'vod', false,
     null, null, null, null, null, null, null, null, null, null)
  on conflict (id) do update
    set stream_url = excluded.stream_url, title = excluded.title, category = excluded.category,
        content_type = excluded.content_type, is_active = excluded.is_active,
        tmdb_poster_path = excluded.tmdb_poster_path, tmdb_backdrop_path = excluded.tmdb_backdrop_path,
        tmdb_rating = excluded.tmdb_rating, cast_json = excluded.cast_json, genres_json = excluded.genres_json;
  return new;
end
$$;

create trigger guest_catalogue_follows_seed
  after insert or update of stream_url on public.guest_content
  for each row when (new.id = 'guest-live-1')
  execute function devstack.guest_catalogue_follows_seed();
