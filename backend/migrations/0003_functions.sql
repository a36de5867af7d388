-- Rules the database keeps by itself: the strategy lock, figures only the backend writes, the
-- profile row of every account, and the remote procedures the program calls.

create schema if not exists zedevid_private;
revoke all on schema zedevid_private from public;
grant usage on schema zedevid_private to anon, authenticated, service_role;

-- A strategy is locked while another trader uses it: its author may no longer change or delete
-- it. `is_strategy_locked` and the write refusal below both use this one predicate.
create or replace function zedevid_private.strategy_locked(p_strategy_id text) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (
    select 1
    from public.strategy_followers f
    join public.strategies s on s.id = f.strategy_id
    where f.strategy_id = p_strategy_id and f.is_using and f.user_id <> s.author_id)
$$;

create or replace function public.is_strategy_locked(p_strategy_id text) returns boolean
language sql stable security invoker set search_path = public, pg_temp as $$
  select zedevid_private.strategy_locked(p_strategy_id)
$$;

-- Whether the statement runs for a user of the row interface (not for the backend itself).
create or replace function zedevid_private.is_user_request() returns boolean
language sql stable as $$
  select current_user in ('anon', 'authenticated')
$$;

create or replace function zedevid_private.refuse_locked_write() returns trigger
language plpgsql security invoker set search_path = public, pg_temp as $$
declare
  target text;
begin
  if not zedevid_private.is_user_request() then
    return coalesce(new, old);
  end if;
  if tg_table_name = 'strategies' then
    target := old.id;
  elsif tg_table_name = 'strategy_reasons' then
    target := coalesce(new.strategy_id, old.strategy_id);
    if tg_op = 'UPDATE' and new.strategy_id is distinct from old.strategy_id
       and zedevid_private.strategy_locked(old.strategy_id) then
      target := old.strategy_id;
    end if;
  else
    select r.strategy_id into target from public.strategy_reasons r
    where r.id = coalesce(new.reason_id, old.reason_id);
    if tg_op = 'UPDATE' and new.reason_id is distinct from old.reason_id then
      if exists (select 1 from public.strategy_reasons r
                 where r.id = old.reason_id and zedevid_private.strategy_locked(r.strategy_id)) then
        select r.strategy_id into target from public.strategy_reasons r where r.id = old.reason_id;
      end if;
    end if;
  end if;
  if target is not null and zedevid_private.strategy_locked(target) then
    raise exception 'Strategy % is locked: traders are using it', target
      using errcode = 'P0001', hint = 'strategy_locked';
  end if;
  return coalesce(new, old);
end
$$;

drop trigger if exists refuse_locked_write on public.strategies;
create trigger refuse_locked_write before update or delete on public.strategies
  for each row execute function zedevid_private.refuse_locked_write();
drop trigger if exists refuse_locked_write on public.strategy_reasons;
create trigger refuse_locked_write before insert or update or delete on public.strategy_reasons
  for each row execute function zedevid_private.refuse_locked_write();
drop trigger if exists refuse_locked_write on public.composite_conditions;
create trigger refuse_locked_write before insert or update or delete on public.composite_conditions
  for each row execute function zedevid_private.refuse_locked_write();

-- Figures the backend keeps. The program writes whole rows, so a user's value is replaced by the
-- stored one (or the default on insert) instead of failing the write.
create or replace function zedevid_private.keep_strategy_figures() returns trigger
language plpgsql as $$
begin
  if not zedevid_private.is_user_request() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.rating := 0; new.rank := 0; new.followers_count := 0; new.active_copiers_count := 0;
    new.is_verified := false;
    new.author_id := auth.uid();
  else
    new.rating := old.rating; new.rank := old.rank; new.followers_count := old.followers_count;
    new.active_copiers_count := old.active_copiers_count; new.is_verified := old.is_verified;
    new.author_id := old.author_id;
  end if;
  new.updated_at := now();
  return new;
end
$$;
drop trigger if exists keep_strategy_figures on public.strategies;
create trigger keep_strategy_figures before insert or update on public.strategies
  for each row execute function zedevid_private.keep_strategy_figures();

create or replace function zedevid_private.keep_app_user_flags() returns trigger
language plpgsql as $$
begin
  if zedevid_private.is_user_request() then
    if tg_op = 'INSERT' then
      new.is_suspended := false;
    else
      new.is_suspended := old.is_suspended;
      new.id := old.id;
      new.created_at := old.created_at;
      -- Counters and the address move only through the session procedures and the auth service.
      new.email := old.email;
      new.login_count := old.login_count;
      new.total_time_spent_seconds := old.total_time_spent_seconds;
      new.average_time_spending_seconds := old.average_time_spending_seconds;
      new.last_open_connection_at := old.last_open_connection_at;
      new.last_close_connection_at := old.last_close_connection_at;
      new.last_session_start_at := old.last_session_start_at;
    end if;
  end if;
  new.updated_at := now();
  return new;
end
$$;
drop trigger if exists keep_app_user_flags on public.app_users;
create trigger keep_app_user_flags before insert or update on public.app_users
  for each row execute function zedevid_private.keep_app_user_flags();

-- Follower and user counts of a strategy follow its follower rows.
create or replace function zedevid_private.count_followers() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  sid text;
begin
  foreach sid in array array[old.strategy_id, new.strategy_id] loop
    if sid is not null then
      update public.strategies s set
        followers_count = (select count(*) from public.strategy_followers f where f.strategy_id = sid),
        active_copiers_count = (select count(*) from public.strategy_followers f
                                where f.strategy_id = sid and f.is_using)
      where s.id = sid;
    end if;
  end loop;
  return null;
end
$$;
drop trigger if exists count_followers on public.strategy_followers;
create trigger count_followers after insert or update or delete on public.strategy_followers
  for each row execute function zedevid_private.count_followers();

-- Every account gets its profile row, which the program reads and updates but never inserts.
create or replace function zedevid_private.create_profile() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  insert into public.app_users (id, email, first_name, last_name, phone_number)
  values (new.id, new.email, new.raw_user_meta_data ->> 'first_name', new.raw_user_meta_data ->> 'last_name',
          new.raw_user_meta_data ->> 'phone_number')
  on conflict (id) do nothing;
  return new;
end
$$;
drop trigger if exists create_profile on auth.users;
create trigger create_profile after insert on auth.users
  for each row execute function zedevid_private.create_profile();

-- Risk alerts carry their text under "message"; readers expect it under "body".
create or replace function zedevid_private.notification_text() returns trigger
language plpgsql as $$
begin
  new.body := coalesce(new.body, new.message, '');
  new.message := coalesce(new.message, new.body);
  return new;
end
$$;
drop trigger if exists notification_text on public.notifications;
create trigger notification_text before insert or update on public.notifications
  for each row execute function zedevid_private.notification_text();

-- ---------------------------------------------------------------------------------------------
-- Remote procedures.

-- Replaces the strategy's reasons and conditions with the given list in one transaction. Runs
-- with the caller's rights, so row rules and the lock trigger apply to every row it writes.
create or replace function public.upsert_strategy_reasons_and_conditions(p_strategy_id text, p_reasons jsonb)
returns void
language plpgsql security invoker set search_path = public, pg_temp as $$
declare
  reason jsonb;
  cond jsonb;
  kept_reasons text[] := '{}';
  kept_conditions text[] := '{}';
  rid text;
begin
  if not exists (select 1 from public.strategies where id = p_strategy_id) then
    raise exception 'Strategy % not found', p_strategy_id using errcode = 'P0002';
  end if;
  if zedevid_private.is_user_request()
     and not exists (select 1 from public.strategies where id = p_strategy_id and author_id = auth.uid()) then
    raise exception 'Only the author may change the strategy %', p_strategy_id using errcode = '42501';
  end if;
  if zedevid_private.strategy_locked(p_strategy_id) then
    raise exception 'Strategy % is locked: traders are using it', p_strategy_id
      using errcode = 'P0001', hint = 'strategy_locked';
  end if;
  if jsonb_typeof(coalesce(p_reasons, '[]'::jsonb)) <> 'array' then
    raise exception 'p_reasons must be a list' using errcode = '22023';
  end if;
  for reason in select * from jsonb_array_elements(coalesce(p_reasons, '[]'::jsonb)) loop
    rid := coalesce(reason ->> 'id', gen_random_uuid()::text);
    insert into public.strategy_reasons as r (id, strategy_id, reason, category, is_enable, inverted_type,
                                               deal_ticket_id, close_percentage, move_to_breakeven_on_partial_close)
    values (rid, p_strategy_id, reason ->> 'reason', reason ->> 'category',
            coalesce((reason ->> 'is_enable')::boolean, true), coalesce(reason ->> 'inverted_type', 'isNotInverted'),
            reason ->> 'deal_ticket_id', (reason ->> 'close_percentage')::double precision,
            (reason ->> 'move_to_breakeven_on_partial_close')::boolean)
    on conflict (id) do update set
      reason = excluded.reason, category = excluded.category, is_enable = excluded.is_enable,
      inverted_type = excluded.inverted_type, deal_ticket_id = excluded.deal_ticket_id,
      close_percentage = excluded.close_percentage,
      move_to_breakeven_on_partial_close = excluded.move_to_breakeven_on_partial_close
    where r.strategy_id = p_strategy_id;
    if not found then
      raise exception 'Reason % belongs to another strategy', rid using errcode = '42501';
    end if;
    kept_reasons := kept_reasons || rid;
    for cond in select * from jsonb_array_elements(coalesce(reason -> 'conditions', '[]'::jsonb)) loop
      insert into public.composite_conditions as c (id, reason_id, expression_string, name, y_time,
                                                     always_occurred_on_x_periods, period, is_opposite,
                                                     previous_index, children)
      values (coalesce(cond ->> 'id', gen_random_uuid()::text), rid, cond ->> 'expression_string', cond ->> 'name',
              (cond ->> 'y_time')::integer, coalesce((cond ->> 'always_occurred_on_x_periods')::boolean, false),
              (cond ->> 'period')::integer, coalesce((cond ->> 'is_opposite')::boolean, false),
              (cond ->> 'previous_index')::integer, cond -> 'children')
      on conflict (id) do update set
        reason_id = excluded.reason_id, expression_string = excluded.expression_string, name = excluded.name,
        y_time = excluded.y_time, always_occurred_on_x_periods = excluded.always_occurred_on_x_periods,
        period = excluded.period, is_opposite = excluded.is_opposite, previous_index = excluded.previous_index,
        children = excluded.children
      where c.reason_id in (select id from public.strategy_reasons where strategy_id = p_strategy_id)
      returning c.id into rid;
      if not found then
        raise exception 'Condition belongs to another strategy' using errcode = '42501';
      end if;
      kept_conditions := kept_conditions || rid;
      rid := kept_reasons[array_length(kept_reasons, 1)];
    end loop;
  end loop;
  delete from public.composite_conditions c
  using public.strategy_reasons r
  where c.reason_id = r.id and r.strategy_id = p_strategy_id and not (c.id = any (kept_conditions));
  delete from public.strategy_reasons r
  where r.strategy_id = p_strategy_id and not (r.id = any (kept_reasons));
end
$$;

create or replace function public.link_visitor_to_user(visitor_uuid uuid) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if auth.uid() is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  -- A visitor id another user has already claimed is theirs: its rows stay with them.
  if exists (select 1 from public.user_activity_logs where visitor_id = visitor_uuid and user_id <> auth.uid())
     or exists (select 1 from public.system_error_logs where visitor_id = visitor_uuid and user_id <> auth.uid()) then
    return;
  end if;
  update public.user_activity_logs set user_id = auth.uid() where visitor_id = visitor_uuid and user_id is null;
  update public.system_error_logs set user_id = auth.uid() where visitor_id = visitor_uuid and user_id is null;
end
$$;

-- The throttle a client asks for can lengthen the backend's 30 minutes, never shorten them, so a
-- client cannot pump the session count.
create or replace function public.record_session_start(p_throttle_minutes integer default 30, p_timezone text default null)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
  if auth.uid() is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  -- The zone is kept at every call: the auth service has already counted a sign-in just made.
  update public.app_users set timezone = coalesce(p_timezone, timezone) where id = auth.uid();
  update public.app_users set
    login_count = login_count + 1,
    last_open_connection_at = now(),
    last_session_start_at = now()
  where id = auth.uid()
    and (last_session_start_at is null
         or last_session_start_at < now() - make_interval(mins => greatest(coalesce(p_throttle_minutes, 0), 30)));
end
$$;

-- A day at most per call, so a faulty client cannot add years at once, and never more than has
-- passed since the session started or the time was last counted (a minute's slack for clocks).
create or replace function public.increment_user_time_spent(p_seconds integer) returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  elapsed bigint;
begin
  if auth.uid() is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if p_seconds is null or p_seconds <= 0 or p_seconds > 86400 then
    raise exception 'p_seconds must be between 1 and 86400' using errcode = '22023';
  end if;
  select greatest(floor(extract(epoch from now() - greatest(last_session_start_at, last_close_connection_at)))::bigint + 60, 0)
    into elapsed from public.app_users where id = auth.uid();
  p_seconds := least(p_seconds::bigint, coalesce(elapsed, 0))::integer;
  update public.app_users set
    total_time_spent_seconds = total_time_spent_seconds + p_seconds,
    average_time_spending_seconds = (total_time_spent_seconds + p_seconds)::double precision / greatest(login_count, 1),
    last_close_connection_at = now()
  where id = auth.uid();
end
$$;

-- Deletes the caller's account; every row of theirs goes with it through the owner references.
create or replace function public.delete_user_account() returns void
language plpgsql security definer set search_path = public, auth, pg_temp as $$
declare
  me uuid := auth.uid();
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  delete from auth.users where id = me;
end
$$;

create or replace function public.get_indicator_popularity()
returns table (indicator_name text, usage_count bigint)
language sql stable security definer set search_path = public, pg_temp as $$
  select name, count(*)
  from (
    select coalesce(v ->> 'kind', v ->> 'name', v ->> 'type') as name
    from public.strategies s,
         lateral jsonb_array_elements(case jsonb_typeof(s.indicator_settings)
                                        when 'object' then (select coalesce(jsonb_agg(x), '[]') from jsonb_each(s.indicator_settings) e(k, x))
                                        when 'array' then s.indicator_settings
                                        else '[]'::jsonb end) v
  ) n
  where name is not null
  group by name
  order by count(*) desc, name
$$;

create or replace function public.fetch_leaderboard_stats()
returns table (total_marketplace_volume double precision, volume_change_percentage double precision,
               active_strategies_count bigint, active_strategies_change_percentage double precision,
               top_growth_pips double precision, top_growth_change_percentage double precision)
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce(sum(total_pnl), 0)::double precision, 0::double precision,
         count(*) filter (where status = 'running'), 0::double precision,
         coalesce(max(total_profit_pips), 0)::double precision, 0::double precision
  from public.strategies
$$;

-- What the caller's strategies mean to the community: followers and traders using each.
create or replace function public.audit_creator_community_impact()
returns table (strategy_id text, name text, followers_count bigint, active_copiers_count bigint)
language sql stable security definer set search_path = public, pg_temp as $$
  select s.id, s.name,
         (select count(*) from public.strategy_followers f where f.strategy_id = s.id),
         (select count(*) from public.strategy_followers f where f.strategy_id = s.id and f.is_using)
  from public.strategies s
  where s.author_id = auth.uid()
  order by s.name
$$;

revoke execute on function public.delete_user_account(), public.link_visitor_to_user(uuid),
  public.record_session_start(integer, text), public.increment_user_time_spent(integer),
  public.audit_creator_community_impact() from public, anon;
grant execute on function public.delete_user_account(), public.link_visitor_to_user(uuid),
  public.record_session_start(integer, text), public.increment_user_time_spent(integer),
  public.audit_creator_community_impact() to authenticated, service_role;
grant execute on function public.is_strategy_locked(text), public.get_indicator_popularity(),
  public.fetch_leaderboard_stats(), public.upsert_strategy_reasons_and_conditions(text, jsonb)
  to anon, authenticated, service_role;
grant execute on function zedevid_private.strategy_locked(text), zedevid_private.is_user_request()
  to anon, authenticated, service_role;

-- The runner's columns of a command: a user's program writes a pending command and may mark its own
-- unfinished command "timeout"; the status, the acknowledgement, the execution time and report are
-- otherwise the runner's.
create or replace function zedevid_private.guard_runner_columns() returns trigger
language plpgsql as $$
begin
  if not zedevid_private.is_user_request() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.status is distinct from 'pending' or new.execution_report is not null or new.executed_at is not null
       or new.acknowledged_at is not null then
      raise exception 'The runner writes the status and the execution of a command' using errcode = '42501';
    end if;
    return new;
  end if;
  if new.execution_report is distinct from old.execution_report or new.executed_at is distinct from old.executed_at
     or new.acknowledged_at is distinct from old.acknowledged_at
     or (new.status is distinct from old.status
         and not (new.status = 'timeout' and old.status in ('pending', 'acknowledged'))) then
    raise exception 'The runner writes the status and the execution of a command' using errcode = '42501';
  end if;
  return new;
end
$$;

drop trigger if exists guard_runner_columns on public.runner_commands;
create trigger guard_runner_columns before insert or update on public.runner_commands
  for each row execute function zedevid_private.guard_runner_columns();
