-- A feedback row holds what its sender wrote; the service numbers it, files it as new and stamps
-- its time. A sender who chose the number could take the one the next row draws, and every later
-- feedback would then fail on the duplicate key. The number is drawn here rather than as the
-- column's default, so a row takes exactly one.
alter table public.user_feedback alter column id drop default;

create or replace function public.user_feedback_service_fields() returns trigger
  language plpgsql
  as $$
begin
  if current_user in ('anon', 'authenticated') or new.id is null then
    new.id := nextval('public.user_feedback_id_seq');
  end if;
  if current_user in ('anon', 'authenticated') then
    new.status := 'new';
    new.created_at := now();
  end if;
  return new;
end
$$;
create trigger user_feedback_service_fields before insert on public.user_feedback
  for each row execute function public.user_feedback_service_fields();
