-- Who may read and write which rows. Owner rules compare the row's owner with the token's user,
-- so a client filter is never what keeps one user's rows from another.

grant usage on schema public to anon, authenticated, service_role;

do $$
declare
  t text;
begin
  foreach t in array array['app_users', 'user_devices', 'legal_documents', 'user_settings', 'user_risk_policies',
                           'notifications', 'system_configurations', 'strategies', 'strategy_reasons',
                           'composite_conditions', 'strategy_followers', 'deal_history', 'chart_profiles',
                           'chart_drawings', 'broker_accounts', 'app_user_keys', 'runner_sessions',
                           'runner_commands', 'runner_incidents', 'ai_strategy_logs', 'user_activity_logs',
                           'system_error_logs'] loop
    execute format('alter table public.%I enable row level security', t);
    execute format('revoke all on public.%I from anon, authenticated', t);
    execute format('grant all on public.%I to service_role', t);
  end loop;
end
$$;

-- Tables whose rows belong to one user, who alone reads and writes them.
do $$
declare
  t text;
  owner_col text;
begin
  foreach t in array array['user_devices', 'user_settings', 'user_risk_policies', 'chart_profiles', 'chart_drawings',
                           'broker_accounts', 'app_user_keys', 'runner_sessions', 'runner_commands',
                           'runner_incidents'] loop
    execute format('grant select, insert, update, delete on public.%I to authenticated', t);
    execute format('drop policy if exists owner_all on public.%I', t);
    execute format('create policy owner_all on public.%I for all to authenticated '
                   'using (user_id = auth.uid()) with check (user_id = auth.uid())', t);
  end loop;
end
$$;

-- Ids built from the owner's id ("<user id>_<market>", "<user id>_<broker>_<mode>") are taken only
-- by that owner, so another user cannot squat them and block the owner's saves.
do $$
declare
  t text;
begin
  foreach t in array array['chart_drawings', 'broker_accounts'] loop
    execute format('drop policy if exists owner_all on public.%I', t);
    execute format('create policy owner_all on public.%I for all to authenticated '
                   'using (user_id = auth.uid()) '
                   'with check (user_id = auth.uid() and starts_with(id, auth.uid()::text || ''_''))', t);
  end loop;
end
$$;

-- Incidents are the runner's record: the user reads and reports them, never deletes them.
revoke delete on public.runner_incidents from authenticated;

-- The profile row: created by the backend, read and updated by its owner.
grant select, update on public.app_users to authenticated;
drop policy if exists owner_read on public.app_users;
create policy owner_read on public.app_users for select to authenticated using (id = auth.uid());
drop policy if exists owner_update on public.app_users;
create policy owner_update on public.app_users for update to authenticated
  using (id = auth.uid()) with check (id = auth.uid());

-- Notifications are the user's to read and mark as read; risk alerts are written by the user's
-- own program.
grant select, insert, update, delete on public.notifications to authenticated;
drop policy if exists owner_all on public.notifications;
create policy owner_all on public.notifications for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());

-- Public reference rows.
grant select on public.legal_documents, public.system_configurations to anon, authenticated;
drop policy if exists everyone_reads on public.legal_documents;
create policy everyone_reads on public.legal_documents for select to anon, authenticated using (true);
drop policy if exists everyone_reads on public.system_configurations;
create policy everyone_reads on public.system_configurations for select to anon, authenticated using (true);

-- Strategies are listed to every signed-in trader (the community library); only the author writes.
grant select, insert, update, delete on public.strategies to authenticated;
drop policy if exists signed_in_reads on public.strategies;
create policy signed_in_reads on public.strategies for select to authenticated using (true);
drop policy if exists author_inserts on public.strategies;
create policy author_inserts on public.strategies for insert to authenticated with check (author_id = auth.uid());
drop policy if exists author_updates on public.strategies;
create policy author_updates on public.strategies for update to authenticated
  using (author_id = auth.uid()) with check (author_id = auth.uid());
drop policy if exists author_deletes on public.strategies;
create policy author_deletes on public.strategies for delete to authenticated using (author_id = auth.uid());

grant select, insert, update, delete on public.strategy_reasons, public.composite_conditions to authenticated;
drop policy if exists signed_in_reads on public.strategy_reasons;
create policy signed_in_reads on public.strategy_reasons for select to authenticated using (true);
drop policy if exists author_writes on public.strategy_reasons;
create policy author_writes on public.strategy_reasons for all to authenticated
  using (exists (select 1 from public.strategies s where s.id = strategy_id and s.author_id = auth.uid()))
  with check (exists (select 1 from public.strategies s where s.id = strategy_id and s.author_id = auth.uid()));
drop policy if exists signed_in_reads on public.composite_conditions;
create policy signed_in_reads on public.composite_conditions for select to authenticated using (true);
drop policy if exists author_writes on public.composite_conditions;
create policy author_writes on public.composite_conditions for all to authenticated
  using (exists (select 1 from public.strategy_reasons r join public.strategies s on s.id = r.strategy_id
                 where r.id = reason_id and s.author_id = auth.uid()))
  with check (exists (select 1 from public.strategy_reasons r join public.strategies s on s.id = r.strategy_id
                      where r.id = reason_id and s.author_id = auth.uid()));

-- A follower row is its follower's; authors see who follows their strategies.
grant select, insert, update, delete on public.strategy_followers to authenticated;
drop policy if exists follower_all on public.strategy_followers;
create policy follower_all on public.strategy_followers for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());
drop policy if exists author_reads on public.strategy_followers;
create policy author_reads on public.strategy_followers for select to authenticated
  using (exists (select 1 from public.strategies s where s.id = strategy_id and s.author_id = auth.uid()));

-- Deals are written by the runner; a trader reads their own and those of strategies they follow.
grant select on public.deal_history to authenticated;
drop policy if exists owner_or_follower_reads on public.deal_history;
create policy owner_or_follower_reads on public.deal_history for select to authenticated
  using (user_id = auth.uid()
         or exists (select 1 from public.strategy_followers f
                    where f.strategy_id = deal_history.strategy_id and f.user_id = auth.uid())
         or exists (select 1 from public.strategies s
                    where s.id = deal_history.strategy_id and s.author_id = auth.uid()));

-- AI logs are written by the runner; the strategy's author reads them.
grant select on public.ai_strategy_logs to authenticated;
drop policy if exists author_reads on public.ai_strategy_logs;
create policy author_reads on public.ai_strategy_logs for select to authenticated
  using (user_id = auth.uid()
         or exists (select 1 from public.strategies s where s.id = strategy_id and s.author_id = auth.uid()));

-- Analytics rows are written by visitors and users and read by nobody but the backend; a row may
-- name no user or the signed-in one.
grant insert on public.user_activity_logs, public.system_error_logs to anon, authenticated;
grant usage on sequence public.user_activity_logs_id_seq, public.system_error_logs_id_seq to anon, authenticated;
drop policy if exists write_only on public.user_activity_logs;
create policy write_only on public.user_activity_logs for insert to anon, authenticated
  with check (user_id is null or user_id = auth.uid());
drop policy if exists write_only on public.system_error_logs;
create policy write_only on public.system_error_logs for insert to anon, authenticated
  with check (user_id is null or user_id = auth.uid());
