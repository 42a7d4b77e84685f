-- An episode's copies of its season (series, season number and owner) follow the season on every
-- write, not only when the episode moves to another season: otherwise the owner could set them
-- apart, and the reads by user and by series would lose the row. When a season is renumbered or
-- moved to another series, its episodes follow it too.
drop trigger fill_episode_from_season on public.series_episodes;
create trigger fill_episode_from_season before insert or update on public.series_episodes
  for each row execute function public.fill_episode_from_season();

create or replace function public.episodes_follow_season() returns trigger
  language plpgsql
  security definer
  set search_path = public
  as $$
begin
  -- Rewriting the season id runs fill_episode_from_season for each episode of the season.
  update series_episodes set season_id = new.season_id where season_id = new.season_id;
  return null;
end
$$;
create trigger episodes_follow_season after update of series_id, season_number on public.series_seasons
  for each row
  when (old.series_id is distinct from new.series_id or old.season_number is distinct from new.season_number)
  execute function public.episodes_follow_season();

-- Episodes already set apart come back in line.
update public.series_episodes e
   set season_id = e.season_id
  from public.series_seasons s
  join public.series_metadata m on m.series_id = s.series_id
 where s.season_id = e.season_id
   and (e.series_id, e.season_number, e.user_id) is distinct from (s.series_id, s.season_number, m.user_id);
