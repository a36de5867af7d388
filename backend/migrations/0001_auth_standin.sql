-- Roles and the auth schema that a hosted project already provides. Every statement checks first,
-- so on a hosted project this file changes nothing and locally it runs any number of times.

do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
end
$$;

create extension if not exists pgcrypto;

do $$
begin
  if exists (select 1 from pg_namespace where nspname = 'auth')
     and exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace
                 where n.nspname = 'auth' and c.relname = 'users')
     and not exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace
                     where n.nspname = 'auth' and c.relname = 'zedevid_local_marker') then
    -- A hosted project: its auth service owns this schema.
    return;
  end if;

  create schema if not exists auth;
  create table if not exists auth.zedevid_local_marker (created_at timestamptz not null default now());

  create table if not exists auth.users (
    id uuid primary key default gen_random_uuid(),
    email text unique,
    encrypted_password text,
    email_confirmed_at timestamptz,
    confirmation_token text,
    confirmation_sent_at timestamptz,
    recovery_token text,
    recovery_sent_at timestamptz,
    last_sign_in_at timestamptz,
    raw_user_meta_data jsonb not null default '{}'::jsonb,
    raw_app_meta_data jsonb not null default '{"provider":"email","providers":["email"]}'::jsonb,
    role text not null default 'authenticated',
    aud text not null default 'authenticated',
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
  );

  -- Refresh tokens are single use: a refresh revokes the token it spends and names it as parent.
  create table if not exists auth.refresh_tokens (
    id bigserial primary key,
    token text not null unique,
    user_id uuid not null references auth.users (id) on delete cascade,
    session_id uuid not null,
    parent text,
    revoked boolean not null default false,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
  );

  -- Mail that a hosted project would send: confirmation and recovery links, kept for the developer.
  create table if not exists auth.outbox (
    id bigserial primary key,
    kind text not null,
    email text not null,
    link text not null,
    created_at timestamptz not null default now()
  );

  -- OAuth sign-ins under way: the PKCE challenge until the code is traded for a session.
  create table if not exists auth.flow_state (
    id uuid primary key default gen_random_uuid(),
    provider text not null,
    code_challenge text not null,
    redirect_to text not null,
    user_id uuid references auth.users (id) on delete cascade,
    auth_code text,
    created_at timestamptz not null default now()
  );

  -- Provider identities linked to accounts: an OAuth sign-in reaches an account only through one.
  create table if not exists auth.identities (
    id uuid primary key default gen_random_uuid(),
    provider text not null,
    provider_id text not null,
    user_id uuid not null references auth.users (id) on delete cascade,
    email text,
    created_at timestamptz not null default now(),
    unique (provider, provider_id)
  );

  -- The hashing functions are the backend's own tools, not the clients'.
  declare
    f regprocedure;
  begin
    for f in select p.oid::regprocedure from pg_proc p join pg_depend d on d.objid = p.oid
             join pg_extension e on e.oid = d.refobjid where e.extname = 'pgcrypto' and d.deptype = 'e' loop
      execute format('revoke execute on function %s from public, anon, authenticated', f);
    end loop;
  end;

  -- The request's token claims, as the row interface sets them for each request.
  create or replace function auth.jwt() returns jsonb
  language sql stable as $f$
    select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
  $f$;

  create or replace function auth.uid() returns uuid
  language sql stable as $f$
    select nullif(coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                           auth.jwt() ->> 'sub'), '')::uuid
  $f$;

  create or replace function auth.role() returns text
  language sql stable as $f$
    select coalesce(nullif(current_setting('request.jwt.claim.role', true), ''), auth.jwt() ->> 'role')
  $f$;

  grant usage on schema auth to anon, authenticated, service_role;
  grant execute on function auth.uid(), auth.role(), auth.jwt() to anon, authenticated, service_role;
end
$$;
