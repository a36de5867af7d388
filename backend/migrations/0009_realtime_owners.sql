-- Change announcements name the owner of every row that has one: the user_id column, or the
-- author_id of a strategy, or the id of a profile row, together with the column that holds it, so
-- that a deletion (which cannot be read again) reaches its owner and is judged against filters on
-- that column. A published strategy was readable by every signed-in user: its deletion says so.

create or replace function zedevid_private.announce_change() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare
  row_data jsonb := coalesce(to_jsonb(new), to_jsonb(old));
  row_key jsonb;
  owner_column text;
begin
  row_key := case when tg_table_name = 'system_configurations'
                  then jsonb_build_object('key', row_data -> 'key')
                  else jsonb_build_object('id', row_data -> 'id') end;
  owner_column := case when tg_table_name = 'app_users' then 'id'
                       when row_data ? 'user_id' then 'user_id'
                       when row_data ? 'author_id' then 'author_id' end;
  perform pg_notify('zedevid_changes', jsonb_build_object(
    'table', tg_table_name, 'type', tg_op, 'key', row_key,
    'owner', case when owner_column is not null then row_data ->> owner_column end,
    'owner_column', owner_column,
    'published', tg_table_name = 'strategies' and coalesce((to_jsonb(old) ->> 'is_published')::boolean, false),
    'commit_timestamp', now())::text);
  return null;
end
$$;
