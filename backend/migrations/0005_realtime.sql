-- Table changes for the realtime streams: each change announces its table, kind and row key on the
-- channel "zedevid_changes"; the realtime server reads the row again with each subscriber's rights.
-- A hosted project streams from its own replication publication instead; this adds it there too.

create or replace function zedevid_private.announce_change() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  row_key jsonb;
begin
  row_key := case when tg_table_name = 'system_configurations'
                  then jsonb_build_object('key', coalesce(to_jsonb(new) -> 'key', to_jsonb(old) -> 'key'))
                  else jsonb_build_object('id', coalesce(to_jsonb(new) -> 'id', to_jsonb(old) -> 'id')) end;
  perform pg_notify('zedevid_changes', jsonb_build_object(
    'table', tg_table_name, 'type', tg_op, 'key', row_key,
    -- A profile row is its own owner's; rows of tables without an owner name none.
    'owner', case when tg_table_name = 'app_users' then coalesce(to_jsonb(new) ->> 'id', to_jsonb(old) ->> 'id')
                  else coalesce(to_jsonb(new) ->> 'user_id', to_jsonb(old) ->> 'user_id') end,
    'commit_timestamp', now())::text);
  return null;
end
$$;

do $$
declare
  t text;
begin
  foreach t in array array['strategies', 'strategy_reasons', 'composite_conditions', 'strategy_followers',
                           'deal_history', 'chart_profiles', 'chart_drawings', 'broker_accounts', 'runner_sessions',
                           'runner_commands', 'runner_incidents', 'ai_strategy_logs', 'notifications',
                           'system_configurations', 'user_settings', 'user_risk_policies', 'app_users'] loop
    execute format('drop trigger if exists announce_change on public.%I', t);
    execute format('create trigger announce_change after insert or update or delete on public.%I '
                   'for each row execute function zedevid_private.announce_change()', t);
    if exists (select 1 from pg_publication where pubname = 'supabase_realtime')
       and not exists (select 1 from pg_publication_tables
                       where pubname = 'supabase_realtime' and schemaname = 'public' and tablename = t) then
      execute format('alter publication supabase_realtime add table public.%I', t);
    end if;
  end loop;
end
$$;
