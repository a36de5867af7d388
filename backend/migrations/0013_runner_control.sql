-- The runner control plane: one runner record per strategy, heartbeats on the backend's clock,
-- enrolment of runners and host daemons with one-time codes, the runner's own procedures, and the
-- row rules of commands and incidents. Safe to apply again.
--
-- A runner never holds a user's sign-in. Its server gets a one-time enrolment code (60 minutes,
-- stored hashed; a new code revokes the last); `runner_enrol` trades the code for a credential
-- scoped to one runner record or to one host of one user, stored hashed too. The runner_* procedures
-- below take that credential, run as their owner and touch only the rows of its scope. Deleting the
-- record or re-keying it (moving to another server) revokes the credential.

-- One runner record per strategy; a strategy with a runner record cannot be deleted.
alter table public.runner_sessions alter column strategy_id drop not null;
alter table public.runner_sessions alter column strategy_id drop default;
update public.runner_sessions set strategy_id = null where strategy_id = '';
update public.runner_sessions r set strategy_id = null
 where r.strategy_id is not null and not exists (select 1 from public.strategies s where s.id = r.strategy_id);
do $$
begin
  if not exists (select 1 from pg_constraint where conname = 'runner_sessions_strategy_unique') then
    delete from public.runner_sessions a using public.runner_sessions b
     where a.strategy_id = b.strategy_id and (a.updated_at, a.id) < (b.updated_at, b.id);
    alter table public.runner_sessions add constraint runner_sessions_strategy_unique unique (strategy_id);
  end if;
  -- No action (checked at the end of the statement) rather than restrict: deleting an account
  -- removes its strategies and runner records in one statement.
  if not exists (select 1 from pg_constraint where conname = 'runner_sessions_strategy_fk') then
    alter table public.runner_sessions add constraint runner_sessions_strategy_fk
      foreign key (strategy_id) references public.strategies (id) on delete no action;
  end if;
end
$$;

-- Tokens are drawn by the backend: users may not call the random source themselves.
create or replace function zedevid_private.new_runner_token() returns text
language sql volatile security definer set search_path = public, extensions, pg_temp as $$
  select 'ov_live_' || encode(gen_random_bytes(24), 'hex')
$$;
revoke all on function zedevid_private.new_runner_token() from public;
grant execute on function zedevid_private.new_runner_token() to anon, authenticated, service_role;
alter table public.runner_sessions alter column runner_token set default zedevid_private.new_runner_token();

create or replace function zedevid_private.secret_hash(p_text text) returns text
language sql immutable security definer set search_path = public, extensions, pg_temp as $$
  select encode(digest(p_text, 'sha256'), 'hex')
$$;
revoke all on function zedevid_private.secret_hash(text) from public;

-- The backend's clock, for ages judged on the device (device time plus this offset).
create or replace function public.backend_now() returns timestamptz
language sql stable as $$
  select now()
$$;
grant execute on function public.backend_now() to anon, authenticated, service_role;

-- Heartbeats through the service interfaces are stamped with the backend's clock whatever the
-- runner sent; the runner procedures stamp `now()` themselves.
create or replace function zedevid_private.stamp_runner_heartbeat() returns trigger
language plpgsql as $$
begin
  if current_user in ('anon', 'authenticated', 'service_role') and new.last_heartbeat_at is not null
     and (tg_op = 'INSERT' or new.last_heartbeat_at is distinct from old.last_heartbeat_at) then
    new.last_heartbeat_at := now();
  end if;
  return new;
end
$$;
drop trigger if exists stamp_runner_heartbeat on public.runner_sessions;
create trigger stamp_runner_heartbeat before insert or update on public.runner_sessions
  for each row execute function zedevid_private.stamp_runner_heartbeat();

-- The user's program writes what it decides (the strategy, broker, mode, status and server it
-- ordered); the token, heartbeat and figures are the runner's and the backend's.
revoke insert, update on public.runner_sessions from anon, authenticated;
grant insert (user_id, strategy_id, broker, broker_env, status, deployment_mode, cloud_provider, cloud_instance_id,
              server_ip, datacenter_region, host_name, host_id, updated_at)
  on public.runner_sessions to authenticated;
grant update (strategy_id, broker, broker_env, status, deployment_mode, cloud_provider, cloud_instance_id, server_ip,
              datacenter_region, host_name, host_id, updated_at)
  on public.runner_sessions to authenticated;

-- Enrolment codes and runner credentials, both kept only as hashes.
create table if not exists zedevid_private.runner_enrolments (
  code_hash text primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  session_id text references public.runner_sessions (id) on delete cascade,
  host_id text,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null,
  used_at timestamptz,
  revoked_at timestamptz,
  check ((session_id is null) <> (host_id is null))
);
create table if not exists zedevid_private.runner_credentials (
  credential_hash text primary key,
  user_id uuid not null references auth.users (id) on delete cascade,
  session_id text references public.runner_sessions (id) on delete cascade,
  host_id text,
  created_at timestamptz not null default now(),
  revoked_at timestamptz,
  check ((session_id is null) <> (host_id is null))
);
revoke all on zedevid_private.runner_enrolments, zedevid_private.runner_credentials from public;
do $$
begin
  if exists (select 1 from pg_roles where rolname = 'anon') then
    execute 'revoke all on zedevid_private.runner_enrolments, zedevid_private.runner_credentials '
            'from anon, authenticated, service_role';
  end if;
end
$$;

create or replace function zedevid_private.issue_enrolment(p_user uuid, p_session text, p_host text)
returns table (code text, expires_at timestamptz)
language plpgsql volatile security definer set search_path = public, extensions, pg_temp as $$
declare
  v_code text := 'ove_' || encode(gen_random_bytes(24), 'hex');
  v_expires timestamptz := now() + interval '60 minutes';
begin
  update zedevid_private.runner_enrolments e set revoked_at = now()
   where e.user_id = p_user and e.used_at is null and e.revoked_at is null
     and e.session_id is not distinct from p_session and e.host_id is not distinct from p_host;
  insert into zedevid_private.runner_enrolments (code_hash, user_id, session_id, host_id, expires_at)
  values (zedevid_private.secret_hash(v_code), p_user, p_session, p_host, v_expires);
  return query select v_code, v_expires;
end
$$;
revoke all on function zedevid_private.issue_enrolment(uuid, text, text) from public;

-- A one-time code for the runner of one of the caller's runner records.
create or replace function public.create_runner_enrolment(p_session text)
returns table (code text, expires_at timestamptz)
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if not exists (select 1 from public.runner_sessions r where r.id = p_session and r.user_id = me) then
    raise exception 'No such runner session' using errcode = 'P0002';
  end if;
  return query select * from zedevid_private.issue_enrolment(me, p_session, null);
end
$$;

-- A one-time code for the caller's host daemon on one server.
create or replace function public.create_host_enrolment(p_host text)
returns table (code text, expires_at timestamptz)
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
  v_host text := btrim(coalesce(p_host, ''));
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if v_host = '' or length(v_host) > 200 then
    raise exception 'The host id must hold 1 to 200 characters' using errcode = '22023';
  end if;
  return query select * from zedevid_private.issue_enrolment(me, null, v_host);
end
$$;

-- Revokes every code and credential of one of the caller's runner records, or of one host.
create or replace function public.revoke_runner_access(p_session text default null, p_host text default null)
returns integer
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
  n integer;
  m integer;
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if (p_session is null) = (p_host is null) then
    raise exception 'Name one runner session or one host' using errcode = '22023';
  end if;
  update zedevid_private.runner_enrolments e set revoked_at = now()
   where e.user_id = me and e.revoked_at is null
     and ((p_session is not null and e.session_id = p_session) or (p_host is not null and e.host_id = btrim(p_host)));
  get diagnostics n = row_count;
  update zedevid_private.runner_credentials c set revoked_at = now()
   where c.user_id = me and c.revoked_at is null
     and ((p_session is not null and c.session_id = p_session) or (p_host is not null and c.host_id = btrim(p_host)));
  get diagnostics m = row_count;
  return n + m;
end
$$;

-- Moving a runner record to a fresh server: a new token, offline, no server yet, and the old
-- runner's credential and codes revoked.
create or replace function public.rekey_runner_session(p_session text, p_cloud_provider text)
returns setof public.runner_sessions
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if not exists (select 1 from public.runner_sessions r where r.id = p_session and r.user_id = me) then
    raise exception 'No such runner session' using errcode = 'P0002';
  end if;
  update zedevid_private.runner_enrolments set revoked_at = now() where session_id = p_session and revoked_at is null;
  update zedevid_private.runner_credentials set revoked_at = now() where session_id = p_session and revoked_at is null;
  return query
  update public.runner_sessions r
     set runner_token = zedevid_private.new_runner_token(), status = 'offline',
         cloud_provider = coalesce(nullif(btrim(p_cloud_provider), ''), r.cloud_provider),
         cloud_instance_id = null, server_ip = null, last_heartbeat_at = null, updated_at = now()
   where r.id = p_session and r.user_id = me
  returning r.*;
end
$$;

-- Trades a valid code, once, for a credential of the code's scope.
create or replace function public.runner_enrol(p_code text)
returns table (credential text, session_id text, host_id text, user_id uuid)
language plpgsql volatile security definer set search_path = public, extensions, pg_temp as $$
declare
  e zedevid_private.runner_enrolments;
  v_credential text := 'ovc_' || encode(gen_random_bytes(32), 'hex');
begin
  update zedevid_private.runner_enrolments x set used_at = now()
   where x.code_hash = zedevid_private.secret_hash(coalesce(p_code, ''))
     and x.used_at is null and x.revoked_at is null and x.expires_at > now()
  returning x.* into e;
  if e.code_hash is null then
    raise exception 'The enrolment code is not valid' using errcode = '42501';
  end if;
  insert into zedevid_private.runner_credentials (credential_hash, user_id, session_id, host_id)
  values (zedevid_private.secret_hash(v_credential), e.user_id, e.session_id, e.host_id);
  return query select v_credential, e.session_id, e.host_id, e.user_id;
end
$$;

-- The scope of a credential, or a refusal.
create or replace function zedevid_private.runner_scope(p_credential text) returns zedevid_private.runner_credentials
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  c zedevid_private.runner_credentials;
begin
  select * into c from zedevid_private.runner_credentials x
   where x.credential_hash = zedevid_private.secret_hash(coalesce(p_credential, '')) and x.revoked_at is null;
  if c.credential_hash is null then
    raise exception 'The runner credential is not valid' using errcode = '42501';
  end if;
  return c;
end
$$;
revoke all on function zedevid_private.runner_scope(text) from public;

-- The runner record a credential may act on: its own for a runner, one on its host for a daemon.
create or replace function zedevid_private.runner_session_of(p_credential text, p_session text)
returns public.runner_sessions
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  c zedevid_private.runner_credentials := zedevid_private.runner_scope(p_credential);
  r public.runner_sessions;
begin
  if c.session_id is not null then
    select * into r from public.runner_sessions s where s.id = c.session_id and (p_session is null or p_session = c.session_id);
  else
    select * into r from public.runner_sessions s where s.id = p_session and s.user_id = c.user_id and s.host_id = c.host_id;
  end if;
  if r.id is null then
    raise exception 'The runner session is outside this credential' using errcode = '42501';
  end if;
  return r;
end
$$;
revoke all on function zedevid_private.runner_session_of(text, text) from public;

create or replace function zedevid_private.runner_entry(r public.runner_sessions) returns jsonb
language sql stable security definer set search_path = public, pg_temp as $$
  select jsonb_build_object(
    'session_id', r.id, 'strategy_id', r.strategy_id, 'runner_token', r.runner_token, 'broker', r.broker,
    'broker_env', r.broker_env,
    'broker_credential', zedevid_private.broker_credential(
        r.user_id, r.broker, case when lower(btrim(r.broker_env)) in ('demo', 'testnet') then 'demo' else 'live' end))
$$;
revoke all on function zedevid_private.runner_entry(public.runner_sessions) from public;

-- What a runner needs to start: its token, broker, mode and broker credential; a daemon gets one
-- entry per runner record of its host.
create or replace function public.runner_config(p_credential text) returns jsonb
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  c zedevid_private.runner_credentials := zedevid_private.runner_scope(p_credential);
begin
  if c.session_id is not null then
    return (select zedevid_private.runner_entry(r) || jsonb_build_object('user_id', r.user_id)
              from public.runner_sessions r where r.id = c.session_id);
  end if;
  return jsonb_build_object(
    'user_id', c.user_id, 'host_id', c.host_id,
    'sessions', coalesce((select jsonb_agg(zedevid_private.runner_entry(r) order by r.created_at, r.id)
                            from public.runner_sessions r where r.user_id = c.user_id and r.host_id = c.host_id),
                         '[]'::jsonb));
end
$$;

-- A heartbeat with the runner's status and figures; answers the backend's time.
create or replace function public.runner_heartbeat(p_credential text, p_session text default null,
                                                   p_status text default 'online', p_figures jsonb default '{}'::jsonb)
returns timestamptz
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
  r public.runner_sessions := zedevid_private.runner_session_of(p_credential, p_session);
  f jsonb := coalesce(p_figures, '{}'::jsonb);
  v_status text := lower(btrim(coalesce(p_status, 'online')));
begin
  if v_status not in ('online', 'offline', 'paused', 'error') then
    raise exception 'Unknown runner status %', p_status using errcode = '22023';
  end if;
  if jsonb_typeof(f) <> 'object' then
    raise exception 'The figures must be an object' using errcode = '22023';
  end if;
  update public.runner_sessions s set
    status = v_status, last_heartbeat_at = now(), updated_at = now(),
    latency_ms = coalesce((f ->> 'latency_ms')::integer, s.latency_ms),
    cpu_percent = coalesce((f ->> 'cpu_percent')::double precision, s.cpu_percent),
    memory_rss_mb = coalesce((f ->> 'memory_rss_mb')::double precision, s.memory_rss_mb),
    uptime_seconds = coalesce((f ->> 'uptime_seconds')::bigint, s.uptime_seconds),
    active_trades_count = coalesce((f ->> 'active_trades_count')::integer, s.active_trades_count),
    runner_version = coalesce(left(f ->> 'runner_version', 64), s.runner_version),
    ip_country = case when f ? 'ip_country' then left(f ->> 'ip_country', 64) else s.ip_country end,
    error_message = case when f ? 'error_message' then left(f ->> 'error_message', 2000) else s.error_message end
   where s.id = r.id;
  return now();
end
$$;

-- The pending commands addressed to the runner's token, or to "all" of its user, oldest first,
-- marked acknowledged as they are handed over.
create or replace function public.runner_take_commands(p_credential text, p_session text default null)
returns setof public.runner_commands
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
  r public.runner_sessions := zedevid_private.runner_session_of(p_credential, p_session);
begin
  -- An update hands its rows back in no set order; the runner executes them as they were sent.
  return query
  with taken as (
    update public.runner_commands c set status = 'acknowledged', acknowledged_at = now()
     where c.id in (select x.id from public.runner_commands x
                     where x.user_id = r.user_id and lower(x.status) = 'pending'
                       and (x.runner_token = r.runner_token or x.runner_token = 'all')
                     for update skip locked)
    returning c.*)
  select * from taken order by taken.created_at, taken.id;
end
$$;

-- The outcome of a command the runner took: executed or failed, stamped with the backend's clock.
create or replace function public.runner_report_command(p_credential text, p_command text, p_status text,
                                                        p_report jsonb default null, p_error text default null,
                                                        p_session text default null)
returns setof public.runner_commands
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
  r public.runner_sessions := zedevid_private.runner_session_of(p_credential, p_session);
  v_status text := lower(btrim(coalesce(p_status, '')));
  c public.runner_commands;
begin
  if v_status not in ('executed', 'failed') then
    raise exception 'A runner reports executed or failed' using errcode = '22023';
  end if;
  if p_report is not null and jsonb_typeof(p_report) <> 'object' then
    raise exception 'The report must be an object' using errcode = '22023';
  end if;
  select * into c from public.runner_commands x
   where x.id = p_command and x.user_id = r.user_id and (x.runner_token = r.runner_token or x.runner_token = 'all')
   for update;
  if c.id is null then
    raise exception 'No such command for this runner' using errcode = 'P0002';
  end if;
  if lower(c.status) in ('executed', 'failed', 'timeout') then
    raise exception 'The command is already %', lower(c.status) using errcode = '55000';
  end if;
  return query
  update public.runner_commands x
     set status = v_status, executed_at = now(), acknowledged_at = coalesce(x.acknowledged_at, now()),
         execution_report = p_report, error_message = left(p_error, 2000)
   where x.id = c.id
  returning x.*;
end
$$;

-- An incident the runner records about its own strategy.
create or replace function public.runner_log_incident(p_credential text, p_event_type text, p_trigger_reason text,
                                                      p_executed_via text default 'local_runner',
                                                      p_broker text default null, p_broker_response jsonb default null,
                                                      p_session text default null)
returns setof public.runner_incidents
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
  r public.runner_sessions := zedevid_private.runner_session_of(p_credential, p_session);
begin
  if r.strategy_id is null then
    raise exception 'The runner session has no strategy' using errcode = '22023';
  end if;
  if btrim(coalesce(p_event_type, '')) = '' or btrim(coalesce(p_trigger_reason, '')) = '' then
    raise exception 'An incident needs an event type and a reason' using errcode = '22023';
  end if;
  return query
  insert into public.runner_incidents (user_id, strategy_id, runner_token, event_type, trigger_reason, executed_via,
                                       broker, broker_response)
  values (r.user_id, r.strategy_id, r.runner_token, left(p_event_type, 100), left(p_trigger_reason, 2000),
          left(coalesce(nullif(btrim(p_executed_via), ''), 'local_runner'), 100), coalesce(p_broker, r.broker),
          p_broker_response)
  returning *;
end
$$;

-- Commands: users insert pending rows and may only mark their unfinished ones "timeout"; a final
-- status never changes, for anyone, so a timed-out command is never executed later.
create or replace function zedevid_private.guard_runner_columns() returns trigger
language plpgsql as $$
begin
  if tg_op = 'UPDATE' and lower(old.status) in ('executed', 'failed', 'timeout')
     and (new.status is distinct from old.status or new.execution_report is distinct from old.execution_report
          or new.executed_at is distinct from old.executed_at or new.error_message is distinct from old.error_message) then
    raise exception 'The command is already %', lower(old.status) using errcode = '55000';
  end if;
  if not zedevid_private.is_user_request() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.status is distinct from 'pending' or new.execution_report is not null or new.executed_at is not null
       or new.acknowledged_at is not null or new.error_message is not null then
      raise exception 'The runner writes the status and the execution of a command' using errcode = '42501';
    end if;
    return new;
  end if;
  if new.execution_report is distinct from old.execution_report or new.executed_at is distinct from old.executed_at
     or new.acknowledged_at is distinct from old.acknowledged_at or new.error_message is distinct from old.error_message
     or new.command is distinct from old.command or new.payload is distinct from old.payload
     or new.runner_token is distinct from old.runner_token or new.strategy_id is distinct from old.strategy_id
     or new.created_at is distinct from old.created_at
     or (new.status is distinct from old.status
         and not (new.status = 'timeout' and lower(old.status) in ('pending', 'acknowledged'))) then
    raise exception 'The runner writes the status and the execution of a command' using errcode = '42501';
  end if;
  return new;
end
$$;
drop trigger if exists guard_runner_columns on public.runner_commands;
create trigger guard_runner_columns before insert or update on public.runner_commands
  for each row execute function zedevid_private.guard_runner_columns();
revoke delete on public.runner_commands from anon, authenticated;

-- Incidents are append-only: read and written, never changed or removed through the interfaces.
revoke update, delete, truncate on public.runner_incidents from anon, authenticated, service_role;
grant select, insert on public.runner_incidents to authenticated;

do $$
begin
  if exists (select 1 from pg_roles where rolname = 'authenticated') then
    execute 'revoke all on function public.create_runner_enrolment(text), public.create_host_enrolment(text), '
            'public.revoke_runner_access(text, text), public.rekey_runner_session(text, text) from public, anon';
    execute 'grant execute on function public.create_runner_enrolment(text), public.create_host_enrolment(text), '
            'public.revoke_runner_access(text, text), public.rekey_runner_session(text, text) to authenticated';
    execute 'revoke all on function public.runner_enrol(text), public.runner_config(text), '
            'public.runner_heartbeat(text, text, text, jsonb), public.runner_take_commands(text, text), '
            'public.runner_report_command(text, text, text, jsonb, text, text), '
            'public.runner_log_incident(text, text, text, text, text, jsonb, text) from public';
    execute 'grant execute on function public.runner_enrol(text), public.runner_config(text), '
            'public.runner_heartbeat(text, text, text, jsonb), public.runner_take_commands(text, text), '
            'public.runner_report_command(text, text, text, jsonb, text, text), '
            'public.runner_log_incident(text, text, text, text, text, jsonb, text) to anon, authenticated, service_role';
  end if;
end
$$;
