-- Roles, the authentication schema and the helpers the row-level policies read.
-- The gateway connects as the cluster owner and, for every table request, switches to the
-- caller's role inside a transaction with the caller's claims in request.jwt.claims.

create extension if not exists pgcrypto;

do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
end
$$;

create schema if not exists auth;
grant usage on schema auth to anon, authenticated;

create table auth.users (
  id uuid primary key default gen_random_uuid(),
  email text not null unique,
  -- bcrypt (pgcrypto crypt with a blowfish salt); null for an account made by a one-time code
  encrypted_password text,
  email_confirmed_at timestamptz,
  raw_user_meta_data jsonb not null default '{}'::jsonb,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  last_sign_in_at timestamptz
);

create table auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now()
);

-- Refresh tokens rotate: each refresh revokes the presented token and issues a child.
create table auth.refresh_tokens (
  id bigserial primary key,
  token text not null unique,
  session_id uuid not null references auth.sessions (id) on delete cascade,
  parent text,
  revoked boolean not null default false,
  revoked_at timestamptz,
  created_at timestamptz not null default now()
);
create index on auth.refresh_tokens (session_id);

-- One-time codes are kept as SHA-256 digests; the code itself goes only to the mailbox.
create table auth.one_time_codes (
  id bigserial primary key,
  email text not null,
  code_hash text not null,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null,
  used boolean not null default false
);
create index on auth.one_time_codes (email);

-- The mailbox the tests read, since no mail leaves the machine.
create table auth.mailbox (
  id bigserial primary key,
  email text not null,
  kind text not null,
  code text not null,
  sent_at timestamptz not null default now()
);

create or replace function auth.claims() returns jsonb
  language sql stable
  as $$ select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb $$;

create or replace function auth.uid() returns uuid
  language sql stable
  as $$ select nullif(auth.claims() ->> 'sub', '')::uuid $$;

create or replace function auth.role() returns text
  language sql stable
  as $$ select auth.claims() ->> 'role' $$;

create or replace function auth.email() returns text
  language sql stable
  as $$ select auth.claims() ->> 'email' $$;

grant execute on function auth.claims(), auth.uid(), auth.role(), auth.email() to anon, authenticated;

-- The user object of the authentication replies.
create or replace function auth.user_json(p_id uuid) returns jsonb
  language sql stable
  as $$
  select jsonb_build_object(
           'id', u.id,
           'aud', 'authenticated',
           'role', 'authenticated',
           'email', u.email,
           'phone', '',
           'email_confirmed_at', u.email_confirmed_at,
           'confirmed_at', u.email_confirmed_at,
           'last_sign_in_at', u.last_sign_in_at,
           'app_metadata', jsonb_build_object('provider', 'email',
                                              'providers', jsonb_build_array('email')),
           'user_metadata', u.raw_user_meta_data,
           'identities', jsonb_build_array(jsonb_build_object(
             'identity_id', u.id,
             'id', u.id,
             'user_id', u.id,
             'identity_data', jsonb_build_object('email', u.email, 'sub', u.id,
                                                 'email_verified', u.email_confirmed_at is not null),
             'provider', 'email',
             'email', u.email,
             'created_at', u.created_at,
             'updated_at', u.updated_at)),
           'created_at', u.created_at,
           'updated_at', u.updated_at,
           'is_anonymous', false)
    from auth.users u
   where u.id = p_id
  $$;
