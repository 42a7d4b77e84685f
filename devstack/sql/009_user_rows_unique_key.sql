-- One favourite and one watch-history row per user and item: both are written with upserts on
-- this key, so two devices saving at once never leave a pair, and a pair left by earlier
-- clients no longer makes the one-row look-up fail. Earlier repeats: keep the newest.
delete from public.watch_history h
using public.watch_history newer
where newer.user_id = h.user_id
  and newer.channel_id = h.channel_id
  and (newer.last_watched, newer.created_at, newer.id) > (h.last_watched, h.created_at, h.id);

delete from public.favorites f
using public.favorites newer
where newer.user_id = f.user_id
  and newer.channel_id = f.channel_id
  and (newer.created_at, newer.id) > (f.created_at, f.id);

alter table public.watch_history
  add constraint watch_history_user_channel_key unique (user_id, channel_id);
alter table public.favorites
  add constraint favorites_user_channel_key unique (user_id, channel_id);

-- A device that saves late (a desktop left paused) must not wind back the position another
-- device saved after it: a write older than the stored row leaves the row as it is.
create or replace function public.watch_history_keep_latest() returns trigger
language plpgsql as $$
begin
  if new.last_watched < old.last_watched then
    return null;
  end if;
  return new;
end
$$;

drop trigger if exists watch_history_keep_latest on public.watch_history;
create trigger watch_history_keep_latest before update on public.watch_history
  for each row execute function public.watch_history_keep_latest();
