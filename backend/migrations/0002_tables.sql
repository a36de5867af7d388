-- The application's tables. Row ids are texts (the program makes UUIDs or composite keys itself);
-- owner columns reference the account so that deleting an account removes its rows.

create table if not exists public.app_users (
  id uuid primary key references auth.users (id) on delete cascade,
  first_name text,
  last_name text,
  email text,
  phone_number text,
  created_at timestamptz not null default now(),
  last_open_connection_at timestamptz,
  last_close_connection_at timestamptz,
  total_time_spent_seconds bigint not null default 0,
  average_time_spending_seconds double precision not null default 0,
  login_count bigint not null default 0,
  avatar_url text,
  favorite_indicators text[] not null default '{}',
  favorite_strategies text[] not null default '{}',
  disclaimer_accepted boolean not null default false,
  disclaimer_accepted_at timestamptz,
  has_seen_walkthrough boolean not null default false,
  walkthrough_completed_at timestamptz,
  is_suspended boolean not null default false,
  timezone text,
  last_session_start_at timestamptz,
  updated_at timestamptz not null default now()
);

create table if not exists public.user_devices (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  device_id text not null,
  device_name text,
  platform text,
  browser text,
  os_version text,
  fcm_token text,
  last_active timestamp,
  created_at timestamptz not null default now(),
  unique (user_id, device_id)
);

create table if not exists public.legal_documents (
  id text primary key,
  title text not null,
  version integer,
  content jsonb not null default '[]'::jsonb,
  updated_at timestamptz not null default now()
);

create table if not exists public.user_settings (
  user_id uuid primary key default auth.uid() references auth.users (id) on delete cascade,
  theme_mode text not null default 'system',
  locale text not null default 'en',
  push_enabled boolean not null default true,
  email_enabled boolean not null default true,
  marketing_enabled boolean not null default false,
  notify_trade_opened boolean not null default true,
  notify_trade_closed boolean not null default true,
  notify_trade_duration boolean not null default false,
  trade_duration_alert_minutes integer not null default 60,
  updated_at timestamptz not null default now()
);

create table if not exists public.user_risk_policies (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  max_daily_drawdown_percent double precision not null default 5.0,
  max_open_positions integer not null default 5,
  max_leverage double precision not null default 10.0,
  is_circuit_breaker_tripped boolean not null default false,
  updated_at timestamptz not null default now()
);
create unique index if not exists user_risk_policies_user on public.user_risk_policies (user_id);

-- Risk alerts are written with their text under "message" and read under "body"; a trigger keeps
-- the two in step.
create table if not exists public.notifications (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null,
  body text,
  message text,
  type text not null default 'system',
  is_read boolean not null default false,
  data jsonb,
  scheduled_send timestamptz not null default now(),
  created_at timestamptz not null default now()
);
create index if not exists notifications_user_due on public.notifications (user_id, scheduled_send);

create table if not exists public.system_configurations (
  key text primary key,
  value jsonb,
  description text,
  updated_at timestamptz not null default now()
);

create table if not exists public.strategies (
  id text primary key default gen_random_uuid()::text,
  author_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null default '',
  description text,
  name_en text,
  description_en text,
  source_language text not null default 'en',
  recommended_markets jsonb not null default '[]'::jsonb,
  epic text,
  market text,
  resolutions jsonb not null default '[]'::jsonb,
  indicator_settings jsonb not null default '{}'::jsonb,
  trade_subscription jsonb,
  market_detail jsonb,
  max_consecutive_loss integer,
  contract_size double precision,
  trigger_functions jsonb not null default '[]'::jsonb,
  status text not null default 'stopped',
  price_domain text,
  properties jsonb not null default '{}'::jsonb,
  ai_manager jsonb,
  parent_id text,
  broker text,
  structural_hash text,
  strategy_type text,
  asset_class text,
  timeframe text,
  -- Figures kept by the backend and the runner; users cannot write them.
  rating double precision not null default 0,
  rank integer not null default 0,
  followers_count integer not null default 0,
  active_copiers_count integer not null default 0,
  is_verified boolean not null default false,
  total_pnl double precision not null default 0,
  total_profit_pips double precision not null default 0,
  profit_factor double precision not null default 0,
  win_rate double precision not null default 0,
  drawdown double precision not null default 0,
  active_days integer not null default 0,
  trades_count integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index if not exists strategies_author on public.strategies (author_id);

create table if not exists public.strategy_reasons (
  id text primary key default gen_random_uuid()::text,
  strategy_id text not null references public.strategies (id) on delete cascade,
  reason text,
  category text,
  is_enable boolean not null default true,
  inverted_type text not null default 'isNotInverted',
  deal_ticket_id text,
  close_percentage double precision,
  move_to_breakeven_on_partial_close boolean,
  created_at timestamptz not null default now()
);
create index if not exists strategy_reasons_strategy on public.strategy_reasons (strategy_id);

create table if not exists public.composite_conditions (
  id text primary key default gen_random_uuid()::text,
  reason_id text not null references public.strategy_reasons (id) on delete cascade,
  expression_string text,
  name text,
  y_time integer,
  always_occurred_on_x_periods boolean not null default false,
  period integer,
  is_opposite boolean not null default false,
  previous_index integer,
  children jsonb,
  created_at timestamptz not null default now()
);
create index if not exists composite_conditions_reason on public.composite_conditions (reason_id);

create table if not exists public.strategy_followers (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  strategy_id text not null references public.strategies (id) on delete cascade,
  is_using boolean not null default false,
  created_at timestamptz not null default now(),
  unique (user_id, strategy_id)
);
create index if not exists strategy_followers_strategy on public.strategy_followers (strategy_id);

create table if not exists public.deal_history (
  id text primary key default gen_random_uuid()::text,
  user_id uuid references auth.users (id) on delete cascade,
  strategy_id text references public.strategies (id) on delete set null,
  deal_id text,
  market_name text,
  opened_at timestamptz,
  closed_at timestamptz,
  entry_price double precision,
  exit_price double precision,
  profit double precision,
  direction text,
  status text,
  open_reason text,
  close_reason text,
  trading_style text,
  contract_size double precision,
  min_pips double precision,
  max_pips double precision,
  min_rrr double precision,
  max_rrr double precision,
  verification_signature text,
  created_at timestamptz not null default now()
);
create index if not exists deal_history_strategy on public.deal_history (strategy_id, opened_at desc);
create index if not exists deal_history_user on public.deal_history (user_id, opened_at desc);

create table if not exists public.chart_profiles (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text,
  market_epic text,
  active_strategy_id text,
  resolution text,
  indicators jsonb not null default '[]'::jsonb,
  is_strategy_builder_visible boolean not null default false,
  is_strategy_view_visible boolean not null default false,
  is_strategy_report_visible boolean not null default false,
  strategy_report_height_ratio double precision,
  strategy_builder_width_ratio double precision,
  chart_panel_heights jsonb,
  is_demo boolean not null default true,
  broker text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index if not exists chart_profiles_user on public.chart_profiles (user_id, broker, is_demo, updated_at desc);

create table if not exists public.chart_drawings (
  id text primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  market_epic text not null,
  resolution text,
  drawings jsonb not null default '[]'::jsonb,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index if not exists chart_drawings_user on public.chart_drawings (user_id, market_epic);

create table if not exists public.broker_accounts (
  id text primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null,
  type text not null,
  balance double precision not null default 0,
  equity double precision not null default 0,
  available double precision not null default 0,
  profit_loss double precision not null default 0,
  currency text not null default 'USD',
  is_demo boolean not null default false,
  broker text not null,
  updated_at timestamptz not null default now()
);
create index if not exists broker_accounts_user on public.broker_accounts (user_id);

create table if not exists public.app_user_keys (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  provider text not null,
  api_key text not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (user_id, provider)
);

create table if not exists public.runner_sessions (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  strategy_id text not null default '',
  runner_token text not null default encode(gen_random_bytes(24), 'hex'),
  broker text not null default 'binance',
  broker_env text not null default 'demo',
  status text not null default 'offline',
  last_heartbeat_at timestamptz,
  latency_ms integer not null default 0,
  ip_country text,
  runner_version text not null default '1.0.0',
  deployment_mode text not null default 'beginner',
  error_message text,
  cloud_provider text not null default 'digitalocean',
  cloud_instance_id text,
  server_ip text,
  datacenter_region text,
  host_name text,
  host_id text,
  cpu_percent double precision not null default 0,
  memory_rss_mb double precision not null default 0,
  uptime_seconds bigint not null default 0,
  active_trades_count integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index if not exists runner_sessions_user on public.runner_sessions (user_id);
create index if not exists runner_sessions_strategy on public.runner_sessions (strategy_id);

create table if not exists public.runner_commands (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  strategy_id text,
  runner_token text not null,
  command text not null,
  payload jsonb not null default '{}'::jsonb,
  status text not null default 'pending',
  execution_report jsonb,
  error_message text,
  created_at timestamptz not null default now(),
  acknowledged_at timestamptz,
  executed_at timestamptz
);
create index if not exists runner_commands_user on public.runner_commands (user_id, created_at desc);

create table if not exists public.runner_incidents (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  strategy_id text not null,
  runner_token text,
  event_type text not null,
  trigger_reason text not null,
  executed_via text not null,
  broker text,
  broker_response jsonb,
  created_at timestamptz not null default now()
);
create index if not exists runner_incidents_strategy on public.runner_incidents (strategy_id, created_at desc);

create table if not exists public.ai_strategy_logs (
  id text primary key default gen_random_uuid()::text,
  user_id uuid references auth.users (id) on delete cascade,
  strategy_id text not null,
  market_context text,
  ai_response jsonb,
  evaluation_checks jsonb,
  summary text,
  execution_duration_ms integer,
  price_drift_pips double precision,
  is_approved boolean,
  drift_veto_applied boolean,
  created_at timestamptz not null default now()
);
create index if not exists ai_strategy_logs_strategy on public.ai_strategy_logs (strategy_id, created_at desc);

-- Analytics rows may come from visitors who have not signed in yet.
create table if not exists public.user_activity_logs (
  id bigserial primary key,
  visitor_id uuid not null,
  user_id uuid references auth.users (id) on delete cascade,
  event_type text not null,
  feature text,
  metadata jsonb not null default '{}'::jsonb,
  created_at timestamptz not null default now()
);
create index if not exists user_activity_logs_visitor on public.user_activity_logs (visitor_id);

create table if not exists public.system_error_logs (
  id bigserial primary key,
  visitor_id uuid not null,
  user_id uuid references auth.users (id) on delete cascade,
  severity text not null,
  error_type text,
  message text,
  stack_trace text,
  feature text,
  platform text,
  app_version text,
  fingerprint text,
  metadata jsonb not null default '{}'::jsonb,
  created_at timestamptz not null default now()
);
