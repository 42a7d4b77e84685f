-- A client may change only the name, phone, country and updated_at of its own users row; the
-- credentials, the Telegram link, the address, the status and the service's time stamps belong
-- to the service. Other columns of a client's update keep their stored values.
create or replace function public.users_client_columns() returns trigger
  language plpgsql
  as $$
declare
  kept public.users;
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  kept := old;
  kept.name := new.name;
  kept.phone := new.phone;
  kept.country := new.country;
  kept.updated_at := new.updated_at;
  return kept;
end
$$;
create trigger users_client_columns before update on public.users
  for each row execute function public.users_client_columns();

-- Each activity session remembers the sign-in it was opened under, so removing the device
-- ends that sign-in too: the removed device's next refresh is refused.
alter table service.activity_sessions
  add column login_session_id uuid references auth.sessions (id) on delete set null;
