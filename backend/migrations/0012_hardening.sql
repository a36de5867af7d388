-- What one user may learn of another's rows through ids, counts and procedures, where the key
-- that encrypts stored credentials lives, and how refresh tokens are kept. Safe to apply again.

-- AI logs go with their strategy: a strategy created later under a deleted one's id finds none,
-- and a log is read by the user it was written for.
delete from public.ai_strategy_logs l where not exists (select 1 from public.strategies s where s.id = l.strategy_id);
update public.ai_strategy_logs l set user_id = s.author_id
  from public.strategies s where s.id = l.strategy_id and l.user_id is null;
do $$
begin
  if not exists (select 1 from pg_constraint where conname = 'ai_strategy_logs_strategy_id_fkey') then
    alter table public.ai_strategy_logs add constraint ai_strategy_logs_strategy_id_fkey
      foreign key (strategy_id) references public.strategies (id) on delete cascade;
  end if;
end
$$;

-- A log written without its user belongs to the strategy's author at the time of writing.
create or replace function zedevid_private.ai_log_owner() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if new.user_id is null then
    select s.author_id into new.user_id from public.strategies s where s.id = new.strategy_id;
  end if;
  return new;
end
$$;
drop trigger if exists ai_log_owner on public.ai_strategy_logs;
create trigger ai_log_owner before insert on public.ai_strategy_logs
  for each row execute function zedevid_private.ai_log_owner();

drop policy if exists author_reads on public.ai_strategy_logs;
drop policy if exists owner_reads on public.ai_strategy_logs;
create policy owner_reads on public.ai_strategy_logs for select to authenticated using (user_id = auth.uid());

-- Popularity counts published strategies and the caller's own; an anonymous caller's, published only.
create or replace function public.get_indicator_popularity()
returns table (indicator_name text, usage_count bigint)
language sql stable security definer set search_path = public, pg_temp as $$
  select name, count(distinct id)
  from (
    select s.id, coalesce(v ->> 'indicatorName', v ->> 'indicator_name', v ->> 'kind', v ->> 'name', v ->> 'type') as name
    from public.strategies s,
         lateral jsonb_array_elements(case jsonb_typeof(s.indicator_settings)
                                        when 'object' then (select coalesce(jsonb_agg(x), '[]') from jsonb_each(s.indicator_settings) e(k, x))
                                        when 'array' then s.indicator_settings
                                        else '[]'::jsonb end) v
    where s.is_published or (auth.uid() is not null and s.author_id = auth.uid())
  ) n
  where name is not null
  group by name
  order by count(distinct id) desc, name
$$;

-- The lock state answers for a published strategy or the caller's own; any other id is answered
-- as an unknown one (false), so that it says nothing of a private strategy.
create or replace function public.is_strategy_locked(p_strategy_id text) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (select 1 from public.strategies s
                 where s.id = p_strategy_id and (s.is_published or (auth.uid() is not null and s.author_id = auth.uid())))
         and zedevid_private.strategy_locked(p_strategy_id)
$$;

-- Analytics rows carry the session that wrote them; a client cannot name another one.
alter table public.user_activity_logs add column if not exists session_id text;
alter table public.system_error_logs add column if not exists session_id text;
create or replace function zedevid_private.stamp_log_session() returns trigger
language plpgsql security invoker set search_path = public, pg_temp as $$
begin
  if zedevid_private.is_user_request() then
    new.session_id := nullif(coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb ->> 'session_id', '');
  end if;
  return new;
end
$$;
drop trigger if exists stamp_log_session on public.user_activity_logs;
create trigger stamp_log_session before insert or update on public.user_activity_logs
  for each row execute function zedevid_private.stamp_log_session();
drop trigger if exists stamp_log_session on public.system_error_logs;
create trigger stamp_log_session before insert or update on public.system_error_logs
  for each row execute function zedevid_private.stamp_log_session();
create index if not exists user_activity_logs_session on public.user_activity_logs (session_id) where session_id is not null;

-- A visitor's anonymous history goes to the user whose own session recorded that visitor id (a row
-- of it written signed in, in this session); naming an id is no claim.
create or replace function public.link_visitor_to_user(visitor_uuid uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
  session text := nullif(coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb ->> 'session_id', '');
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if session is null
     or not (exists (select 1 from public.user_activity_logs
                     where visitor_id = visitor_uuid and user_id = me and session_id = session)
             or exists (select 1 from public.system_error_logs
                        where visitor_id = visitor_uuid and user_id = me and session_id = session)) then
    return;
  end if;
  -- A visitor id another user has already claimed is theirs: its rows stay with them.
  if exists (select 1 from public.user_activity_logs where visitor_id = visitor_uuid and user_id <> me)
     or exists (select 1 from public.system_error_logs where visitor_id = visitor_uuid and user_id <> me) then
    return;
  end if;
  update public.user_activity_logs set user_id = me where visitor_id = visitor_uuid and user_id is null;
  update public.system_error_logs set user_id = me where visitor_id = visitor_uuid and user_id is null;
end
$$;

-- The refusal of a write that ran into a row the caller cannot read, as a plain insert of it gets.
create or replace function zedevid_private.hidden_conflict(p_table text) returns json
language plpgsql volatile set search_path = public, pg_temp as $$
begin
  raise exception 'duplicate key value violates a unique constraint of "%"', p_table using errcode = '23505';
end
$$;
grant execute on function zedevid_private.hidden_conflict(text) to anon, authenticated, service_role;

-- Incidents are the runner's record: a user reports one and reads them, never changes or removes one.
revoke update, delete on public.runner_incidents from authenticated;

-- A deleted reason or condition names the owner of its strategy (and whether it was published), so
-- that its deletion reaches the users who could read it. Rows that go with their strategy in one
-- delete find it gone: the strategy's and the reason's own deletions leave a note for the rest of
-- the transaction.
create or replace function zedevid_private.note_deleted_parent() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if tg_table_name = 'strategies' then
    perform set_config('zedevid.gone_strategy_' || md5(old.id),
                       jsonb_build_object('author', old.author_id, 'published', old.is_published)::text, true);
  else
    perform set_config('zedevid.gone_reason_' || md5(old.id), old.strategy_id, true);
  end if;
  return old;
end
$$;
drop trigger if exists note_deleted_parent on public.strategies;
create trigger note_deleted_parent before delete on public.strategies
  for each row execute function zedevid_private.note_deleted_parent();
drop trigger if exists note_deleted_parent on public.strategy_reasons;
create trigger note_deleted_parent before delete on public.strategy_reasons
  for each row execute function zedevid_private.note_deleted_parent();

-- The author of a strategy and whether it is published, also within the delete that removes it.
create or replace function zedevid_private.strategy_owner(p_strategy_id text) returns jsonb
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  found jsonb;
begin
  select jsonb_build_object('author', s.author_id, 'published', s.is_published) into found
  from public.strategies s where s.id = p_strategy_id;
  if found is null and p_strategy_id is not null then
    found := nullif(current_setting('zedevid.gone_strategy_' || md5(p_strategy_id), true), '')::jsonb;
  end if;
  return found;
end
$$;

create or replace function zedevid_private.announce_change() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  row_data jsonb := coalesce(to_jsonb(new), to_jsonb(old));
  row_key jsonb;
  owner_column text;
  owner text;
  published boolean := false;
  parent jsonb;
  strategy text;
begin
  row_key := case when tg_table_name = 'system_configurations'
                  then jsonb_build_object('key', row_data -> 'key')
                  else jsonb_build_object('id', row_data -> 'id') end;
  owner_column := case when tg_table_name = 'app_users' then 'id'
                       when row_data ? 'user_id' then 'user_id'
                       when row_data ? 'author_id' then 'author_id' end;
  if owner_column is not null then
    owner := row_data ->> owner_column;
  end if;
  if tg_table_name = 'strategies' then
    published := coalesce((to_jsonb(old) ->> 'is_published')::boolean, false);
  elsif tg_op = 'DELETE' and tg_table_name in ('strategy_reasons', 'composite_conditions') then
    if tg_table_name = 'strategy_reasons' then
      strategy := row_data ->> 'strategy_id';
    else
      select r.strategy_id into strategy from public.strategy_reasons r where r.id = row_data ->> 'reason_id';
      if strategy is null then
        strategy := nullif(current_setting('zedevid.gone_reason_' || md5(row_data ->> 'reason_id'), true), '');
      end if;
    end if;
    parent := zedevid_private.strategy_owner(strategy);
    owner := parent ->> 'author';
    published := coalesce((parent ->> 'published')::boolean, false);
  end if;
  perform pg_notify('zedevid_changes', jsonb_build_object(
    'table', tg_table_name, 'type', tg_op, 'key', row_key,
    'owner', owner,
    'owner_column', owner_column,
    'published', published,
    'commit_timestamp', now())::text);
  return null;
end
$$;

-- Refresh tokens are kept as their SHA-256 (hex): a copy of the table starts no session. Tokens
-- stored in clear before (48 hex digits) are hashed in place, their parents likewise.
update auth.refresh_tokens set token = encode(sha256(convert_to(token, 'UTF8')), 'hex') where length(token) <> 64;
update auth.refresh_tokens set parent = encode(sha256(convert_to(parent, 'UTF8')), 'hex')
  where parent is not null and parent <> '' and length(parent) <> 64;

-- The key that encrypts stored credentials lives in the server's key file, never in the database:
-- the server hands it to each of its connections as the setting zedevid.vault_key. A database
-- that kept its key in zedevid_vault.settings gives it up when the server first adopts its own
-- (`adopt_key` re-encrypts every stored credential); the marker keeps a re-applied earlier
-- migration from putting a key back.
create table if not exists zedevid_vault.adopted (
  name text primary key,
  adopted_at timestamptz not null default now()
);
revoke all on zedevid_vault.adopted from public;
delete from zedevid_vault.settings s where exists (select 1 from zedevid_vault.adopted a where a.name = s.name);

create or replace function zedevid_vault.key_secret() returns text
language plpgsql stable security definer set search_path = zedevid_vault, pg_temp as $$
declare
  k text := nullif(current_setting('zedevid.vault_key', true), '');
begin
  if k is null then
    raise exception 'the key store is not configured on this connection' using errcode = '55000';
  end if;
  return k;
end
$$;
revoke all on function zedevid_vault.key_secret() from public;

create or replace function zedevid_vault.adopt_key(p_key text) returns integer
language plpgsql security definer set search_path = zedevid_vault, public, extensions, pg_temp as $$
declare
  old_key text;
  moved integer := 0;
  sample bytea;
  row_id tid;
  opened boolean := false;
begin
  if coalesce(length(p_key), 0) < 32 then
    raise exception 'the key is too short' using errcode = '22023';
  end if;
  select value into old_key from zedevid_vault.settings where name = 'app_user_keys';
  if old_key is not null then
    -- Each credential the old key opens is sealed with the new one; one it does not open (sealed
    -- with the new key already) stays as it is.
    for row_id in select k.ctid from public.app_user_keys k loop
      begin
        update public.app_user_keys
           set secret = pgp_sym_encrypt(pgp_sym_decrypt(secret, old_key), p_key, 'cipher-algo=aes256')
         where ctid = row_id;
        moved := moved + 1;
      exception when others then
        null;
      end;
    end loop;
    delete from zedevid_vault.settings where name = 'app_user_keys';
    insert into zedevid_vault.adopted (name) values ('app_user_keys') on conflict (name) do nothing;
    return moved;
  end if;
  -- A key file that opens none of the stored credentials is the wrong one: refused before any is
  -- written with it.
  if exists (select 1 from public.app_user_keys) then
    for sample in select k.secret from public.app_user_keys k limit 20 loop
      begin
        perform pgp_sym_decrypt(sample, p_key);
        opened := true;
        exit;
      exception when others then
        null;
      end;
    end loop;
    if not opened then
      raise exception 'the key file does not open the stored credentials' using errcode = '28000';
    end if;
  end if;
  insert into zedevid_vault.adopted (name) values ('app_user_keys') on conflict (name) do nothing;
  return 0;
end
$$;
revoke all on function zedevid_vault.adopt_key(text) from public;
