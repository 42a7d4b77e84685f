-- The remote procedures. They run with the caller's rights, so row-level security applies, and
-- refuse a p_user_id other than the caller's own.

create or replace function public.require_own_user(p_user_id uuid) returns void
  language plpgsql stable
  as $$
begin
  if p_user_id is distinct from auth.uid() then
    raise exception 'p_user_id does not match the signed-in user' using errcode = '42501';
  end if;
end
$$;

-- Escapes LIKE wildcards in user input, so a query is matched literally.
create or replace function public.like_escape(p_text text) returns text
  language sql immutable
  as $$ select replace(replace(replace(coalesce(p_text, ''), '\', '\\'), '%', '\%'), '_', '\_') $$;

-- A user's series with their seasons and episodes. Series come by title from Z to A, as every
-- other catalogue read; seasons and episodes in ascending order, so the next episode follows.
create or replace function public.get_user_series_hierarchy(p_user_id uuid) returns jsonb
  language plpgsql stable
  as $$
begin
  perform public.require_own_user(p_user_id);
  return coalesce((
    select jsonb_agg(
             jsonb_build_object(
               'series_id', m.series_id,
               'id', m.series_id,
               'title', m.title,
               'poster_url', m.tmdb_poster_path,
               'backdrop_url', m.tmdb_backdrop_path,
               'tmdb_poster_path', m.tmdb_poster_path,
               'tmdb_backdrop_path', m.tmdb_backdrop_path,
               'tmdb_overview', m.tmdb_overview,
               'tmdb_rating', m.tmdb_rating,
               'tmdb_vote_count', m.tmdb_vote_count,
               'release_year', m.release_year,
               'genres_json', m.genres_json,
               'cast_json', m.cast_json,
               'is_favorite', m.is_favorite,
               'seasons', coalesce((
                 select jsonb_agg(
                          jsonb_build_object(
                            'season_number', s.season_number,
                            'poster_url', s.poster_url,
                            'episodes', coalesce((
                              select jsonb_agg(
                                       jsonb_build_object(
                                         'episode_id', e.episode_id,
                                         'episode_number', e.episode_number,
                                         'season_number', s.season_number,
                                         'title', e.title,
                                         'stream_url', e.stream_url,
                                         'thumbnail', e.thumbnail,
                                         'description', e.description,
                                         'duration', e.duration,
                                         'release_date', e.release_date)
                                       order by e.episode_number asc nulls last)
                                from public.series_episodes e
                               where e.season_id = s.season_id), '[]'::jsonb))
                          order by s.season_number asc)
                   from public.series_seasons s
                  where s.series_id = m.series_id), '[]'::jsonb))
             order by m.title desc nulls last)
      from public.series_metadata m
     where m.user_id = p_user_id and m.is_active), '[]'::jsonb);
end
$$;

-- Catalogue rows and series whose title, cast, director or category holds the query.
-- Exact titles first, then titles that start with the query, then the rest by title.
create or replace function public.search_user_content(
    p_user_id uuid, p_search_query text, p_content_type text default null,
    p_limit integer default 200, p_offset integer default 0) returns jsonb
  language plpgsql stable
  as $$
declare
  pattern text := '%' || public.like_escape(lower(trim(p_search_query))) || '%';
  wanted text := lower(trim(p_search_query));
begin
  perform public.require_own_user(p_user_id);
  if wanted = '' then
    return '[]'::jsonb;
  end if;
  return coalesce((
    select jsonb_agg(to_jsonb(hit) - 'rank' order by hit.rank, hit.title)
      from (
        select *
          from (
            select p.channel_id as id, p.channel_id, p.title, p.stream_url, p.logo_url, p.category,
                   p.tvg_id, p.content_type, p.description, p.release_year, p.rating, p.duration,
                   p."cast", p.director, p.tmdb_id, p.tmdb_poster_path, p.tmdb_backdrop_path,
                   p.tmdb_rating, p.tmdb_overview,
                   case when lower(p.title) = wanted then 0
                        when lower(p.title) like public.like_escape(wanted) || '%' then 1
                        else 2 end as rank
              from public.user_playlists p
             where p.user_id = p_user_id and p.is_active
               and (p_content_type is null
                    or p.content_type = p_content_type
                    or (p_content_type = 'vod' and p.content_type = 'movie'))
               and (p.title ilike pattern or p."cast" ilike pattern or p.director ilike pattern
                    or p.category ilike pattern)
            union all
            select m.series_id, m.series_id, m.title, null, m.tmdb_poster_path, 'Series', null,
                   'series', m.tmdb_overview, m.release_year, null, null, null, null, m.tmdb_id,
                   m.tmdb_poster_path, m.tmdb_backdrop_path, m.tmdb_rating, m.tmdb_overview,
                   case when lower(m.title) = wanted then 0
                        when lower(m.title) like public.like_escape(wanted) || '%' then 1
                        else 2 end
              from public.series_metadata m
             where m.user_id = p_user_id and m.is_active
               and (p_content_type is null or p_content_type = 'series')
               and (m.title ilike pattern or m.tmdb_overview ilike pattern)
          ) all_hits
         order by rank, title
         limit greatest(coalesce(p_limit, 200), 0) offset greatest(coalesce(p_offset, 0), 0)
      ) hit), '[]'::jsonb);
end
$$;

-- Distinct titles that start with the query, shortest first.
create or replace function public.get_search_suggestions(
    p_user_id uuid, p_query text, p_limit integer default 10) returns jsonb
  language plpgsql stable
  as $$
declare
  prefix text := public.like_escape(lower(trim(p_query))) || '%';
begin
  perform public.require_own_user(p_user_id);
  return coalesce((
    select jsonb_agg(to_jsonb(t.title) order by length(t.title), t.title)
      from (
        select title
          from (select p.title from public.user_playlists p
                 where p.user_id = p_user_id and p.is_active and p.title ilike prefix
                union
                select m.title from public.series_metadata m
                 where m.user_id = p_user_id and m.is_active and m.title ilike prefix) titles
         where title is not null
         group by title
         order by length(title), title
         limit greatest(coalesce(p_limit, 10), 0)
      ) t), '[]'::jsonb);
end
$$;

revoke execute on all functions in schema public from public;
grant execute on function public.get_user_series_hierarchy(uuid),
                          public.search_user_content(uuid, text, text, integer, integer),
                          public.get_search_suggestions(uuid, text, integer),
                          public.require_own_user(uuid), public.like_escape(text),
                          public.fill_episode_from_season()
  to authenticated;
