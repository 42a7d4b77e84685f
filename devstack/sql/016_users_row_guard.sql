-- The service owns the protected columns of a users row on every road, not only on update: a
-- row a client inserts through the table layer starts as the service starts one (pending, no
-- credentials, no Telegram link, the address of the signed-in user, the service's time stamps),
-- and a client cannot delete its row, so it cannot drop it and create it again to rewrite them.
-- (The status of an inserted row is set by users_status_by_service.)
revoke delete on public.users from anon, authenticated;

create or replace function public.users_client_insert() returns trigger
  language plpgsql
  as $$
begin
  if current_user in ('anon', 'authenticated') then
    new.auth_id := new.id;
    new.email := coalesce(auth.email(), new.email);
    new.credentials := null;
    new.credentials_updated_at := null;
    new.telegram_handle := null;
    new.telegram_chat_id := null;
    new.telegram_linked_at := null;
    new.password_reset_at := null;
    new.created_at := now();
    new.updated_at := now();
  end if;
  return new;
end
$$;
create trigger users_client_insert before insert on public.users
  for each row execute function public.users_client_insert();
