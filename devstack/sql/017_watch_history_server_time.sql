-- A watch-history row carries the service's time of its last save, not the time the device
-- claims: devices' clocks disagree, and one a day ahead would otherwise win over every later
-- position saved elsewhere. The save that arrives last is the latest.
drop trigger if exists watch_history_keep_latest on public.watch_history;
drop function if exists public.watch_history_keep_latest();

create or replace function public.watch_history_server_time() returns trigger
language plpgsql as $$
begin
  if current_user in ('anon', 'authenticated') then
    new.last_watched := now();
  end if;
  return new;
end
$$;

create trigger watch_history_server_time before insert or update on public.watch_history
  for each row execute function public.watch_history_server_time();
