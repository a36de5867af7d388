-- A strategy's AI manager settings, written key by key.
--
-- Every screen that changes the manager (the on/off switch, each permission, the directives, the
-- model, the goal) sends only the keys it changes, and one statement merges them into the stored
-- JSON: two writers a moment apart both keep their change, where whole-profile writes lost the
-- first. A strategy without settings starts from the default profile. Only the author may write,
-- and not while the strategy is locked by its running runner.

create or replace function zedevid_private.ai_manager_default() returns jsonb
language sql immutable as $$
  select jsonb_build_object(
    'is_enabled', false, 'system_prompt', '', 'provider', 'gpt-4o', 'schedule_cron', '0 0 * * *',
    'optimization_goal', 'Maximize Pips', 'last_optimization_run', null, 'next_optimization_time', null,
    'is_ai_pace_enabled', true, 'allow_direct_execution', false, 'allow_halt', false, 'bias_direction', 'neutral',
    'risk_multiplier', 1.0, 'tighten_stop_loss', false, 'enable_macro_calendar_protection', true,
    'max_drawdown_threshold', 5.0, 'max_allowed_spread_pips', 3.0, 'min_confidence_threshold', 0.65)
$$;

-- Refuses a patch with a key the screens do not write, or a value of the wrong kind or size.
create or replace function zedevid_private.checked_ai_manager_patch(p_patch jsonb) returns jsonb
language plpgsql immutable as $$
declare
  k text;
  v jsonb;
  longest integer;
begin
  if p_patch is null or jsonb_typeof(p_patch) <> 'object' or p_patch = '{}'::jsonb then
    raise exception 'p_patch must be an object with at least one setting' using errcode = '22023';
  end if;
  for k, v in select * from jsonb_each(p_patch) loop
    if k in ('is_enabled', 'allow_direct_execution', 'allow_halt', 'is_ai_pace_enabled') then
      if jsonb_typeof(v) <> 'boolean' then
        raise exception '% must be true or false', k using errcode = '22023';
      end if;
    elsif k in ('system_prompt', 'provider', 'optimization_goal', 'schedule_cron') then
      if jsonb_typeof(v) <> 'string' then
        raise exception '% must be a text', k using errcode = '22023';
      end if;
      longest := case when k = 'system_prompt' then 20000 else 200 end;
      if length(v #>> '{}') > longest then
        raise exception '% is too long', k using errcode = '22023';
      end if;
    else
      raise exception 'Unknown AI manager setting %', k using errcode = '22023';
    end if;
  end loop;
  return p_patch;
end
$$;

-- Answers the stored settings after the merge.
create or replace function public.merge_ai_manager(p_strategy_id text, p_patch jsonb) returns jsonb
language plpgsql security invoker set search_path = public, pg_temp as $$
declare
  patch jsonb := zedevid_private.checked_ai_manager_patch(p_patch);
  merged jsonb;
begin
  if auth.uid() is null then
    raise exception 'Sign in to change a strategy' using errcode = '42501';
  end if;
  update public.strategies s
     set ai_manager = (case when jsonb_typeof(s.ai_manager) = 'object' then s.ai_manager
                            else zedevid_private.ai_manager_default() end) || patch
   where s.id = p_strategy_id and s.author_id = auth.uid() and not zedevid_private.strategy_locked(s.id)
  returning s.ai_manager into merged;
  if found then
    return merged;
  end if;
  -- Nothing written: say why.
  if not exists (select 1 from public.strategies where id = p_strategy_id and author_id = auth.uid()) then
    raise exception 'Only the author may change the strategy %', p_strategy_id using errcode = '42501';
  end if;
  raise exception 'Strategy % is locked: its runner is online', p_strategy_id
    using errcode = 'P0001', hint = 'strategy_locked';
end
$$;

revoke all on function public.merge_ai_manager(text, jsonb) from public;
do $$
begin
  if exists (select 1 from pg_roles where rolname = 'authenticated') then
    execute 'grant execute on function public.merge_ai_manager(text, jsonb) to authenticated';
  end if;
end
$$;

-- The copy of an AI provider key that a runner's AI manager uses, kept only while the user has the
-- mirror turned on. Written like a broker credential: encrypted, through these procedures only, and
-- never read back by a client (the local key always wins). Rows use mode 'ai' and the provider's
-- identifier after "ai:", so broker readers never take them for a broker.
create or replace function zedevid_private.ai_provider_known(p_provider text) returns boolean
language sql immutable as $$
  select p_provider in ('openai', 'anthropic', 'gemini', 'groq', 'deepseek', 'openrouter', 'custom', 'rerove')
$$;

create or replace function public.mirror_ai_key(p_provider text, p_key text) returns void
language plpgsql security definer set search_path = public, extensions, pg_temp as $$
declare
  me uuid := auth.uid();
  v_key text := btrim(coalesce(p_key, ''), E' \t\r\n\f\v');
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if not coalesce(zedevid_private.ai_provider_known(p_provider), false) then
    raise exception 'Unknown AI provider' using errcode = '22023';
  end if;
  if length(v_key) = 0 or length(v_key) > 512 or v_key !~ '^[\x20-\x7E]+$' then
    raise exception 'The key is empty, too long or not printable' using errcode = '22023';
  end if;
  insert into public.app_user_keys as k (user_id, provider, mode, secret, created_at, updated_at)
  values (me, 'ai:' || p_provider, 'ai',
          pgp_sym_encrypt(jsonb_build_object('identifier', '', 'secret', v_key, 'extra', '')::text,
                          zedevid_vault.key_secret(), 'cipher-algo=aes256'),
          now(), now())
  on conflict (user_id, provider, mode) do update set secret = excluded.secret, updated_at = now();
end
$$;

-- Removes the caller's mirrored key of one provider, or all of them without one. Answers how many.
create or replace function public.unmirror_ai_keys(p_provider text default null) returns integer
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
  gone integer;
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  delete from public.app_user_keys
   where user_id = me and mode = 'ai' and (p_provider is null or provider = 'ai:' || p_provider);
  get diagnostics gone = row_count;
  return gone;
end
$$;

-- The key status the broker screens read leaves the AI rows out; the AI ones have their own.
create or replace view public.app_user_key_status as
  select provider, mode, updated_at from public.app_user_keys where user_id = auth.uid() and mode <> 'ai';
create or replace view public.ai_key_mirror_status as
  select substr(provider, 4) as provider, updated_at from public.app_user_keys where user_id = auth.uid() and mode = 'ai';
revoke all on public.ai_key_mirror_status from public;

revoke all on function public.mirror_ai_key(text, text) from public;
revoke all on function public.unmirror_ai_keys(text) from public;
do $$
begin
  if exists (select 1 from pg_roles where rolname = 'authenticated') then
    execute 'grant select on public.ai_key_mirror_status to authenticated';
    execute 'grant execute on function public.mirror_ai_key(text, text) to authenticated';
    execute 'grant execute on function public.unmirror_ai_keys(text) to authenticated';
  end if;
end
$$;
