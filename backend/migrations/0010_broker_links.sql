-- Linked broker accounts and the keys the remote runner trades with.
--
-- A key is one credential per user, broker and mode (its identifier, secret and extra roles),
-- encrypted at rest with a key that lives in a schema the clients cannot reach. Clients write keys
-- and account rows only through the procedures below and read back nothing of a secret: the view
-- `app_user_key_status` tells them which provider and mode hold a key, and since when.
-- Account rows get their ids from the server, one per user, broker and mode; their figures stay
-- empty until the runner has read them from the broker.

create schema if not exists zedevid_vault;
revoke all on schema zedevid_vault from public;
do $$
begin
  if exists (select 1 from pg_roles where rolname = 'anon') then
    execute 'revoke all on schema zedevid_vault from anon, authenticated';
  end if;
end
$$;

create table if not exists zedevid_vault.settings (
  name text primary key,
  value text not null
);
revoke all on zedevid_vault.settings from public;
insert into zedevid_vault.settings (name, value)
values ('app_user_keys', encode(gen_random_bytes(32), 'hex'))
on conflict (name) do nothing;

create or replace function zedevid_vault.key_secret() returns text
language sql stable security definer set search_path = zedevid_vault, pg_temp as $$
  select value from zedevid_vault.settings where name = 'app_user_keys'
$$;
revoke all on function zedevid_vault.key_secret() from public;

-- The keys table: a mode per row, the encrypted credential, and no clear column any more.
alter table public.app_user_keys add column if not exists mode text not null default 'live';
alter table public.app_user_keys add column if not exists secret bytea;

do $$
declare
  k text := zedevid_vault.key_secret();
begin
  if exists (select 1 from information_schema.columns
             where table_schema = 'public' and table_name = 'app_user_keys' and column_name = 'api_key') then
    -- Keys stored in clear before: kept, encrypted, as the secret role.
    update public.app_user_keys
       set secret = pgp_sym_encrypt(jsonb_build_object('identifier', '', 'secret', api_key, 'extra', '')::text, k,
                                    'cipher-algo=aes256')
     where secret is null and api_key is not null;
    alter table public.app_user_keys drop column api_key;
  end if;
end
$$;
delete from public.app_user_keys where secret is null;
alter table public.app_user_keys alter column secret set not null;

do $$
begin
  if exists (select 1 from pg_constraint where conname = 'app_user_keys_user_id_provider_key') then
    alter table public.app_user_keys drop constraint app_user_keys_user_id_provider_key;
  end if;
  if not exists (select 1 from pg_constraint where conname = 'app_user_keys_user_provider_mode') then
    alter table public.app_user_keys add constraint app_user_keys_user_provider_mode unique (user_id, provider, mode);
  end if;
end
$$;

revoke all on public.app_user_keys from anon, authenticated;

create or replace view public.app_user_key_status as
  select provider, mode, updated_at from public.app_user_keys where user_id = auth.uid();
revoke all on public.app_user_key_status from public;
grant select on public.app_user_key_status to authenticated;

-- The account rows.
alter table public.broker_accounts alter column id set default gen_random_uuid()::text;
alter table public.broker_accounts add column if not exists access_mode text not null default 'trade';
alter table public.broker_accounts add column if not exists synced_at timestamptz;
alter table public.broker_accounts alter column balance drop not null, alter column balance drop default,
  alter column equity drop not null, alter column equity drop default,
  alter column available drop not null, alter column available drop default,
  alter column profit_loss drop not null, alter column profit_loss drop default,
  alter column currency drop not null, alter column currency drop default;
-- Placeholder figures that no broker ever reported read as unknown.
update public.broker_accounts set balance = null, equity = null, available = null, profit_loss = null, currency = null
 where synced_at is null and balance is not null;

do $$
begin
  if not exists (select 1 from pg_constraint where conname = 'broker_accounts_user_broker_mode') then
    delete from public.broker_accounts a using public.broker_accounts b
     where a.user_id = b.user_id and a.broker = b.broker and a.is_demo = b.is_demo
       and (a.updated_at, a.id) < (b.updated_at, b.id);
    alter table public.broker_accounts add constraint broker_accounts_user_broker_mode unique (user_id, broker, is_demo);
  end if;
  if not exists (select 1 from pg_constraint where conname = 'broker_accounts_access_mode_known') then
    alter table public.broker_accounts add constraint broker_accounts_access_mode_known
      check (access_mode in ('trade', 'market_data'));
  end if;
end
$$;

-- Clients read and delete their own rows; the rows are written by the link procedure (and the
-- figures by the runner), so a client can neither pick an id nor invent a balance.
revoke all on public.broker_accounts from anon, authenticated;
grant select, delete on public.broker_accounts to authenticated;
drop policy if exists owner_all on public.broker_accounts;
create policy owner_all on public.broker_accounts for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());

-- The brokers a key or an account may name, with the names the program shows for them; none for
-- a text that names no broker.
create or replace function zedevid_private.broker_display_name(p_broker text) returns text
language sql immutable as $$
  select case p_broker
    when 'interactiveBrokers' then 'Interactive Brokers' when 'binance' then 'Binance' when 'igGroup' then 'IG Group'
    when 'coinbasePro' then 'Coinbase Pro' when 'alpaca' then 'Alpaca' when 'tradier' then 'Tradier'
    when 'oanda' then 'OANDA' when 'tradovate' then 'Tradovate' when 'saxoBank' then 'Saxo Bank'
    when 'ctrader' then 'cTrader' when 'kraken' then 'Kraken' when 'bybit' then 'Bybit' when 'okx' then 'OKX'
    when 'deribit' then 'Deribit' when 'kucoin' then 'KuCoin' when 'fxcm' then 'FXCM' when 'zerodha' then 'Zerodha'
    when 'rithmic' then 'Rithmic' when 'cqg' then 'CQG' when 'futuMoomoo' then 'Futu Moomoo'
    when 'tinkoff' then 'T-Bank (Tinkoff)' end
$$;

create or replace function zedevid_private.checked_role(p_name text, p_value text) returns text
language plpgsql immutable as $$
begin
  if p_value is not null and length(p_value) > 4096 then
    raise exception '% is longer than 4096 characters', p_name using errcode = '22023';
  end if;
  return coalesce(btrim(p_value, E' \t\r\n\f\v'), '');
end
$$;

-- Links one broker account of the caller in one mode. With access 'trade' the credential is
-- stored with it; a credential without any filled role is refused, and then nothing is written.
-- Answers the account row.
create or replace function public.link_broker_account(p_broker text, p_is_demo boolean, p_access_mode text,
                                                      p_identifier text default null, p_secret text default null,
                                                      p_extra text default null)
returns setof public.broker_accounts
language plpgsql security definer set search_path = public, extensions, pg_temp as $$
declare
  me uuid := auth.uid();
  v_mode text;
  v_identifier text := zedevid_private.checked_role('p_identifier', p_identifier);
  v_secret text := zedevid_private.checked_role('p_secret', p_secret);
  v_extra text := zedevid_private.checked_role('p_extra', p_extra);
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if zedevid_private.broker_display_name(p_broker) is null then
    raise exception 'Unknown broker %', coalesce(p_broker, 'null') using errcode = '22023';
  end if;
  if p_is_demo is null then
    raise exception 'p_is_demo is required' using errcode = '22023';
  end if;
  if p_access_mode is null or p_access_mode not in ('trade', 'market_data') then
    raise exception 'p_access_mode must be trade or market_data' using errcode = '22023';
  end if;
  v_mode := case when p_is_demo then 'demo' else 'live' end;
  if p_access_mode = 'trade' then
    if v_identifier = '' and v_secret = '' and v_extra = '' then
      raise exception 'The credential is empty' using errcode = '22023', hint = 'empty_credential';
    end if;
    insert into public.app_user_keys as k (user_id, provider, mode, secret, created_at, updated_at)
    values (me, p_broker, v_mode,
            pgp_sym_encrypt(jsonb_build_object('identifier', v_identifier, 'secret', v_secret, 'extra', v_extra)::text,
                            zedevid_vault.key_secret(), 'cipher-algo=aes256'),
            now(), now())
    on conflict (user_id, provider, mode) do update set secret = excluded.secret, updated_at = now();
  else
    -- A chart-only link trades nothing: a key left from an earlier link of this mode goes.
    delete from public.app_user_keys where user_id = me and provider = p_broker and mode = v_mode;
  end if;
  return query
  insert into public.broker_accounts as a (user_id, name, type, is_demo, broker, access_mode, updated_at)
  values (me, zedevid_private.broker_display_name(p_broker) || ' (' || upper(v_mode) || ')', 'CFD', p_is_demo, p_broker, p_access_mode, now())
  on conflict (user_id, broker, is_demo) do update
    set access_mode = excluded.access_mode, updated_at = now()
  returning a.*;
end
$$;

-- Unlinks one broker account of the caller in one mode, with that mode's key only. Answers how
-- many rows went (account and key).
create or replace function public.unlink_broker_account(p_broker text, p_is_demo boolean) returns integer
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  me uuid := auth.uid();
  accounts integer;
  keys integer;
begin
  if me is null then
    raise exception 'Not signed in' using errcode = '42501';
  end if;
  if zedevid_private.broker_display_name(p_broker) is null or p_is_demo is null then
    raise exception 'Unknown broker account' using errcode = '22023';
  end if;
  delete from public.broker_accounts where user_id = me and broker = p_broker and is_demo = p_is_demo;
  get diagnostics accounts = row_count;
  delete from public.app_user_keys
   where user_id = me and provider = p_broker and mode = case when p_is_demo then 'demo' else 'live' end;
  get diagnostics keys = row_count;
  return accounts + keys;
end
$$;

-- Whether a runner of the caller for the broker and mode is online by the backend's clock: status
-- online or paused with a heartbeat less than 90 whole seconds old.
create or replace function public.has_online_runner(p_broker text, p_is_demo boolean) returns boolean
language sql stable security invoker set search_path = public, pg_temp as $$
  select exists (
    select 1 from public.runner_sessions r
    where r.user_id = auth.uid() and r.broker = p_broker
      and r.broker_env = case when p_is_demo then 'demo' else 'live' end
      and lower(r.status) in ('online', 'paused')
      and r.last_heartbeat_at is not null
      and trunc(extract(epoch from (now() - r.last_heartbeat_at))) < 90)
$$;

-- The clear credential, for the backend's own runner services only.
create or replace function zedevid_private.broker_credential(p_user uuid, p_provider text, p_mode text) returns jsonb
language sql stable security definer set search_path = public, extensions, pg_temp as $$
  select pgp_sym_decrypt(secret, zedevid_vault.key_secret())::jsonb
  from public.app_user_keys where user_id = p_user and provider = p_provider and mode = p_mode
$$;

revoke all on function public.link_broker_account(text, boolean, text, text, text, text) from public;
revoke all on function public.unlink_broker_account(text, boolean) from public;
revoke all on function zedevid_private.broker_credential(uuid, text, text) from public;
do $$
begin
  if exists (select 1 from pg_roles where rolname = 'authenticated') then
    execute 'grant execute on function public.link_broker_account(text, boolean, text, text, text, text) to authenticated';
    execute 'grant execute on function public.unlink_broker_account(text, boolean) to authenticated';
    execute 'grant execute on function public.has_online_runner(text, boolean) to authenticated';
    execute 'revoke all on function zedevid_private.broker_credential(uuid, text, text) from anon, authenticated';
    execute 'grant execute on function zedevid_private.broker_credential(uuid, text, text) to service_role';
  end if;
end
$$;

-- The risk disclosure a live link needs accepted; the program shows its own texts of the sections.
insert into public.legal_documents (id, title, version, content) values
  ('live_trading_disclaimer', 'Live Trading Risk Disclosure & Terms of Use', 1,
   '[{"title": "1. High Investment Risk & Leverage", "body": "Leveraged trading carries a high risk of losing more than your deposit."},
     {"title": "2. Software Provided ''As Is'' & No Warranty", "body": "The software is provided as is, without any warranty."},
     {"title": "3. No Financial, Investment, or Trading Advice", "body": "Nothing in the software is financial advice."},
     {"title": "4. Automated Execution, Latency & Brokerage API Risks", "body": "Automated execution can fail, lag or be rejected."},
     {"title": "5. API Key Security & Unauthorized Access", "body": "You keep your brokerage credentials safe."},
     {"title": "6. Third-Party Data & Feed Interruptions", "body": "Market data comes from third parties without guarantee."},
     {"title": "7. AI & Quant Model Limitations", "body": "Past or simulated results do not predict future results."},
     {"title": "8. Regulatory Compliance & Licensing", "body": "You ensure your trading complies with your local law."},
     {"title": "9. Indemnification & Limitation of Liability", "body": "You hold the makers harmless from trading losses."}]')
on conflict (id) do nothing;
