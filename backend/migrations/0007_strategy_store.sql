-- The strategy store's rules: which strategy is locked, which columns only the backend writes, the
-- saved order of reasons and conditions, and the one-transaction save of a strategy with its
-- reasons. Who sees published strategies is the community's migration. Safe to apply again.

alter table public.strategies add column if not exists is_published boolean not null default false;
-- The order of a strategy's reasons and of a reason's conditions as last saved; rows written one by
-- one (no position) follow, by creation.
alter table public.strategy_reasons add column if not exists position integer;
alter table public.composite_conditions add column if not exists position integer;

-- A strategy is locked while a runner session of its author for it is online: status online or
-- paused with a heartbeat less than 90 whole seconds old (a heartbeat in the future counts as
-- fresh). Another trader's use of it locks nothing. `is_strategy_locked`, the write trigger and the
-- reasons procedure all ask this one predicate.
create or replace function zedevid_private.strategy_locked(p_strategy_id text) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select exists (
    select 1
    from public.runner_sessions r
    join public.strategies s on s.id = r.strategy_id
    where r.strategy_id = p_strategy_id
      and r.user_id = s.author_id
      and lower(r.status) in ('online', 'paused')
      and r.last_heartbeat_at is not null
      and trunc(extract(epoch from (now() - r.last_heartbeat_at))) < 90)
$$;

-- While a strategy runs, its definition stays as the runner read it; its run state and whether the
-- community sees it may still change.
create or replace function zedevid_private.refuse_locked_write() returns trigger
language plpgsql security invoker set search_path = public, pg_temp as $$
declare
  target text;
  free_columns constant text[] := array['status', 'is_published', 'updated_at'];
begin
  if not zedevid_private.is_user_request() then
    return coalesce(new, old);
  end if;
  if tg_table_name = 'strategies' then
    if tg_op = 'UPDATE' and (to_jsonb(new) - free_columns) = (to_jsonb(old) - free_columns) then
      return new;
    end if;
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
    raise exception 'Strategy % is locked: its runner is online', target
      using errcode = 'P0001', hint = 'strategy_locked';
  end if;
  return coalesce(new, old);
end
$$;

-- The figures only the backend writes. Column privileges (below) refuse a user's write that names
-- them; this trigger also keeps them for writes that do not, and starts a new row at zero.
create or replace function zedevid_private.keep_strategy_figures() returns trigger
language plpgsql as $$
begin
  if not zedevid_private.is_user_request() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.rating := 0; new.rank := 0; new.followers_count := 0; new.active_copiers_count := 0;
    new.is_verified := false; new.total_pnl := 0; new.total_profit_pips := 0; new.profit_factor := 0;
    new.win_rate := 0; new.drawdown := 0; new.active_days := 0; new.trades_count := 0;
    new.created_at := now();
    new.author_id := auth.uid();
  else
    new.rating := old.rating; new.rank := old.rank; new.followers_count := old.followers_count;
    new.active_copiers_count := old.active_copiers_count; new.is_verified := old.is_verified;
    new.total_pnl := old.total_pnl; new.total_profit_pips := old.total_profit_pips;
    new.profit_factor := old.profit_factor; new.win_rate := old.win_rate; new.drawdown := old.drawdown;
    new.active_days := old.active_days; new.trades_count := old.trades_count;
    new.created_at := old.created_at;
    new.author_id := old.author_id;
  end if;
  new.updated_at := now();
  return new;
end
$$;

-- Users insert and update every column but the server's. A column added later is the server's
-- until a migration grants it here.
do $$
declare
  server_owned constant text[] := array['rating', 'rank', 'followers_count', 'active_copiers_count', 'is_verified',
                                        'total_pnl', 'total_profit_pips', 'profit_factor', 'win_rate', 'drawdown',
                                        'active_days', 'trades_count', 'created_at', 'updated_at'];
  writable text;
begin
  -- Revoking the table privilege takes the column privileges with it.
  revoke insert, update on public.strategies from anon, authenticated;
  select string_agg(quote_ident(a.attname), ', ' order by a.attnum) into writable
  from pg_attribute a
  where a.attrelid = 'public.strategies'::regclass and a.attnum > 0 and not a.attisdropped
    and not (a.attname = any (server_owned));
  execute format('grant insert (%1$s), update (%1$s) on public.strategies to authenticated', writable);
end
$$;

-- Replaces the strategy's reasons and conditions with the given list, in its order, in one
-- transaction; reasons and conditions missing from it are deleted. Runs with the caller's rights, so
-- row rules and the lock trigger apply to every row it writes. An id of another strategy's reason
-- or condition is refused, whoever owns it.
create or replace function public.upsert_strategy_reasons_and_conditions(p_strategy_id text, p_reasons jsonb)
returns void
language plpgsql security invoker set search_path = public, pg_temp as $$
declare
  reason jsonb;
  cond jsonb;
  reason_at bigint;
  cond_at bigint;
  kept_reasons text[] := '{}';
  kept_conditions text[] := '{}';
  rid text;
  cid text;
begin
  if not exists (select 1 from public.strategies where id = p_strategy_id) then
    raise exception 'Strategy % not found', p_strategy_id using errcode = 'P0002';
  end if;
  if zedevid_private.is_user_request()
     and not exists (select 1 from public.strategies where id = p_strategy_id and author_id = auth.uid()) then
    raise exception 'Only the author may change the strategy %', p_strategy_id using errcode = '42501';
  end if;
  if zedevid_private.strategy_locked(p_strategy_id) then
    raise exception 'Strategy % is locked: its runner is online', p_strategy_id
      using errcode = 'P0001', hint = 'strategy_locked';
  end if;
  if jsonb_typeof(coalesce(p_reasons, '[]'::jsonb)) <> 'array' then
    raise exception 'p_reasons must be a list' using errcode = '22023';
  end if;
  for reason, reason_at in select e.value, e.ordinality from jsonb_array_elements(coalesce(p_reasons, '[]'::jsonb)) with ordinality e loop
    rid := coalesce(reason ->> 'id', gen_random_uuid()::text);
    if exists (select 1 from zedevid_private.reason_owner(rid) o where o is distinct from p_strategy_id) then
      raise exception 'Reason % belongs to another strategy', rid using errcode = '42501';
    end if;
    insert into public.strategy_reasons as r (id, strategy_id, reason, category, is_enable, inverted_type,
                                               deal_ticket_id, close_percentage, move_to_breakeven_on_partial_close,
                                               position)
    values (rid, p_strategy_id, reason ->> 'reason', reason ->> 'category',
            coalesce((reason ->> 'is_enable')::boolean, true), coalesce(reason ->> 'inverted_type', 'isNotInverted'),
            reason ->> 'deal_ticket_id', (reason ->> 'close_percentage')::double precision,
            (reason ->> 'move_to_breakeven_on_partial_close')::boolean, reason_at)
    on conflict (id) do update set
      reason = excluded.reason, category = excluded.category, is_enable = excluded.is_enable,
      inverted_type = excluded.inverted_type, deal_ticket_id = excluded.deal_ticket_id,
      close_percentage = excluded.close_percentage,
      move_to_breakeven_on_partial_close = excluded.move_to_breakeven_on_partial_close,
      position = excluded.position
    where r.strategy_id = p_strategy_id;
    if not found then
      raise exception 'Reason % belongs to another strategy', rid using errcode = '42501';
    end if;
    kept_reasons := kept_reasons || rid;
    for cond, cond_at in select e.value, e.ordinality from jsonb_array_elements(coalesce(reason -> 'conditions', '[]'::jsonb)) with ordinality e loop
      cid := coalesce(cond ->> 'id', gen_random_uuid()::text);
      if exists (select 1 from zedevid_private.condition_owner(cid) o where o is distinct from p_strategy_id) then
        raise exception 'Condition % belongs to another strategy', cid using errcode = '42501';
      end if;
      insert into public.composite_conditions as c (id, reason_id, expression_string, name, y_time,
                                                     always_occurred_on_x_periods, period, is_opposite,
                                                     previous_index, children, position)
      values (cid, rid, cond ->> 'expression_string', cond ->> 'name',
              (cond ->> 'y_time')::integer, coalesce((cond ->> 'always_occurred_on_x_periods')::boolean, false),
              (cond ->> 'period')::integer, coalesce((cond ->> 'is_opposite')::boolean, false),
              (cond ->> 'previous_index')::integer, cond -> 'children', cond_at)
      on conflict (id) do update set
        reason_id = excluded.reason_id, expression_string = excluded.expression_string, name = excluded.name,
        y_time = excluded.y_time, always_occurred_on_x_periods = excluded.always_occurred_on_x_periods,
        period = excluded.period, is_opposite = excluded.is_opposite, previous_index = excluded.previous_index,
        children = excluded.children, position = excluded.position
      where c.reason_id in (select id from public.strategy_reasons where strategy_id = p_strategy_id);
      if not found then
        raise exception 'Condition % belongs to another strategy', cid using errcode = '42501';
      end if;
      kept_conditions := kept_conditions || cid;
    end loop;
  end loop;
  delete from public.composite_conditions c
  using public.strategy_reasons r
  where c.reason_id = r.id and r.strategy_id = p_strategy_id and not (c.id = any (kept_conditions));
  delete from public.strategy_reasons r
  where r.strategy_id = p_strategy_id and not (r.id = any (kept_reasons));
end
$$;

-- The strategy that holds a reason or condition id, whoever may read it: an id of a row the caller
-- cannot see must still be refused, not taken over.
create or replace function zedevid_private.reason_owner(p_reason_id text) returns setof text
language sql stable security definer set search_path = public, pg_temp as $$
  select strategy_id from public.strategy_reasons where id = p_reason_id
$$;
create or replace function zedevid_private.condition_owner(p_condition_id text) returns setof text
language sql stable security definer set search_path = public, pg_temp as $$
  select r.strategy_id from public.composite_conditions c join public.strategy_reasons r on r.id = c.reason_id
  where c.id = p_condition_id
$$;
grant execute on function zedevid_private.reason_owner(text), zedevid_private.condition_owner(text)
  to anon, authenticated, service_role;

-- Saves a strategy row (the columns `p_strategy` names) and replaces its reasons and conditions, in
-- one transaction, with the caller's rights: row rules, column privileges and the lock apply to
-- every row it writes. Answers the strategy's id.
create or replace function public.save_strategy_with_reasons(p_strategy jsonb, p_reasons jsonb)
returns text
language plpgsql security invoker set search_path = public, pg_temp as $$
declare
  columns_list text;
  values_list text;
  updates text;
  sid text;
begin
  if jsonb_typeof(p_strategy) is distinct from 'object' then
    raise exception 'p_strategy must be a map' using errcode = '22023';
  end if;
  select string_agg(quote_ident(a.attname), ', ' order by a.attnum),
         string_agg('r.' || quote_ident(a.attname), ', ' order by a.attnum),
         string_agg(quote_ident(a.attname) || ' = excluded.' || quote_ident(a.attname), ', ' order by a.attnum)
    into columns_list, values_list, updates
  from pg_attribute a
  where a.attrelid = 'public.strategies'::regclass and a.attnum > 0 and not a.attisdropped
    and p_strategy ? a.attname;
  if columns_list is null then
    raise exception 'p_strategy names no column of strategies' using errcode = '22023';
  end if;
  execute format('insert into public.strategies as t (%s) select %s from jsonb_populate_record(null::public.strategies, $1) r '
                 'on conflict (id) do update set %s returning t.id', columns_list, values_list, updates)
    into sid using p_strategy;
  perform public.upsert_strategy_reasons_and_conditions(sid, coalesce(p_reasons, '[]'::jsonb));
  return sid;
end
$$;

revoke execute on function public.save_strategy_with_reasons(jsonb, jsonb) from public, anon;
grant execute on function public.save_strategy_with_reasons(jsonb, jsonb) to authenticated, service_role;

-- How many strategies use each indicator, by the name their stored settings give it
-- ("indicatorName"; older rows may say "indicator_name", "kind", "name" or "type").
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
  ) n
  where name is not null
  group by name
  order by count(distinct id) desc, name
$$;
