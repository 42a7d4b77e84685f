-- A one-time code is good only for what it was sent for: a sign-up or e-mail code signs in, a
-- recovery code recovers, and none verifies as an invite or an address change.
alter table auth.one_time_codes add column kind text not null default 'email';

-- Wrong answers per address, counted across all its codes (a new code does not start the count
-- again) and, apart, across its password sign-ins. Past the limit the address is refused until
-- its window has run out.
alter table auth.one_time_codes drop column failed_attempts;
create table auth.guess_counts (
  email text not null,
  kind text not null,  -- 'code' or 'password'
  failures integer not null default 0,
  window_started_at timestamptz not null default now(),
  primary key (email, kind)
);
