-- What the community sees: only strategies their authors publish. Others read a strategy, its
-- reasons and conditions only while it is published; a trader follows or uses only a published
-- strategy; a follower reads only the author's own deals of it; the totals count published
-- strategies. Applying this file again changes nothing.

alter table public.strategies add column if not exists is_published boolean not null default false;

drop policy if exists signed_in_reads on public.strategies;
drop policy if exists own_or_published_reads on public.strategies;
create policy own_or_published_reads on public.strategies for select to authenticated
  using (author_id = auth.uid() or is_published);

drop policy if exists signed_in_reads on public.strategy_reasons;
drop policy if exists own_or_published_reads on public.strategy_reasons;
create policy own_or_published_reads on public.strategy_reasons for select to authenticated
  using (exists (select 1 from public.strategies s
                 where s.id = strategy_id and (s.author_id = auth.uid() or s.is_published)));

drop policy if exists signed_in_reads on public.composite_conditions;
drop policy if exists own_or_published_reads on public.composite_conditions;
create policy own_or_published_reads on public.composite_conditions for select to authenticated
  using (exists (select 1 from public.strategy_reasons r join public.strategies s on s.id = r.strategy_id
                 where r.id = reason_id and (s.author_id = auth.uid() or s.is_published)));

-- A follower row is its follower's to read and remove; a new or changed one must name a published
-- strategy. The follower count of a strategy that goes private stays the backend's to keep.
drop policy if exists follower_all on public.strategy_followers;
drop policy if exists follower_reads on public.strategy_followers;
create policy follower_reads on public.strategy_followers for select to authenticated using (user_id = auth.uid());
drop policy if exists follower_deletes on public.strategy_followers;
create policy follower_deletes on public.strategy_followers for delete to authenticated using (user_id = auth.uid());
drop policy if exists follower_inserts_published on public.strategy_followers;
create policy follower_inserts_published on public.strategy_followers for insert to authenticated
  with check (user_id = auth.uid()
              and exists (select 1 from public.strategies s where s.id = strategy_id and s.is_published));
drop policy if exists follower_updates_published on public.strategy_followers;
create policy follower_updates_published on public.strategy_followers for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid()
              and exists (select 1 from public.strategies s where s.id = strategy_id and s.is_published));

-- A trader reads their own deals, and of a published strategy they follow only its author's.
drop policy if exists owner_or_follower_reads on public.deal_history;
create policy owner_or_follower_reads on public.deal_history for select to authenticated
  using (user_id = auth.uid()
         or exists (select 1 from public.strategy_followers f join public.strategies s on s.id = f.strategy_id
                    where f.strategy_id = deal_history.strategy_id and f.user_id = auth.uid()
                      and s.is_published and deal_history.user_id = s.author_id));

create or replace function public.fetch_leaderboard_stats()
returns table (total_marketplace_volume double precision, volume_change_percentage double precision,
               active_strategies_count bigint, active_strategies_change_percentage double precision,
               top_growth_pips double precision, top_growth_change_percentage double precision)
language sql stable security definer set search_path = public, pg_temp as $$
  select coalesce(sum(total_pnl), 0)::double precision, 0::double precision,
         count(*) filter (where status = 'running'), 0::double precision,
         coalesce(max(total_profit_pips), 0)::double precision, 0::double precision
  from public.strategies
  where is_published
$$;
