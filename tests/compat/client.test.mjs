// The hosted backend's official JavaScript client against the development backend that
// run-compat.sh started: what a client written for the hosted backend relies on must hold here.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';

const url = process.env.ZEDEVID_BACKEND_URL;
const anonKey = process.env.ZEDEVID_BACKEND_ANON_KEY;
const serviceKey = process.env.ZEDEVID_BACKEND_SERVICE_KEY;
assert.ok(url && anonKey && serviceKey, 'run through run-compat.sh, which starts the backend');

// Pushes that the server answers with nothing (a token refresh) keep a timer of `timeout` alive, and with
// it the process: a short one ends the run soon after the last test.
const options = {
  auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  realtime: { timeout: 3000 },
};
const clients = [];
function client(key = anonKey) {
  const c = createClient(url, key, options);
  clients.push(c);
  return c;
}

const service = client(serviceKey);
const password = 'compat password 1';
// Two signed-in users: `alice` and `bob`, each with their own client.
const users = {};

async function signUp(name) {
  const c = client();
  const email = `${name}-${randomUUID()}@example.test`;
  const { data, error } = await c.auth.signUp({ email, password, options: { data: { first_name: name } } });
  assert.equal(error, null);
  assert.ok(data.session, 'sign-up confirms at once on the development backend');
  return { client: c, email, id: data.user.id, session: data.session };
}

// A 1x1 PNG.
const png = Buffer.from(
  '89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
    '1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082',
  'hex');

before(async () => {
  users.alice = await signUp('alice');
  users.bob = await signUp('bob');
});

after(() => {
  // Closing the sockets ends the channels; leaving each first would leave a reply timer behind.
  for (const c of clients) c.realtime.disconnect();
});

test('auth: sign-up, password sign-in, refresh, and sign-out revoking the refresh token', async () => {
  const c = client();
  const email = `carol-${randomUUID()}@example.test`;
  const signedUp = await c.auth.signUp({ email, password });
  assert.equal(signedUp.error, null);
  assert.equal(signedUp.data.user.email, email);

  const wrong = await c.auth.signInWithPassword({ email, password: 'not the password' });
  assert.equal(wrong.error?.status, 400);
  assert.equal(wrong.error?.code, 'invalid_credentials');

  const signedIn = await c.auth.signInWithPassword({ email, password });
  assert.equal(signedIn.error, null);
  assert.equal(signedIn.data.user.id, signedUp.data.user.id);
  assert.equal(signedIn.data.session.token_type, 'bearer');
  const fetched = await c.auth.getUser();
  assert.equal(fetched.error, null);
  assert.equal(fetched.data.user.email, email);

  const oldRefresh = signedIn.data.session.refresh_token;
  const refreshed = await c.auth.refreshSession();
  assert.equal(refreshed.error, null);
  assert.notEqual(refreshed.data.session.refresh_token, oldRefresh);

  const newRefresh = refreshed.data.session.refresh_token;
  assert.equal((await c.auth.signOut()).error, null);
  const afterSignOut = await client().auth.refreshSession({ refresh_token: newRefresh });
  assert.ok(afterSignOut.error, 'a signed-out refresh token is refused');
  assert.equal(afterSignOut.data.session, null);
});

test('rows: filters, order, range, embedded selects, counts and upsert', async () => {
  const alice = users.alice.client;
  const strategyId = `compat-${randomUUID()}`;
  const inserted = await alice
    .from('strategies')
    .insert({ id: strategyId, author_id: users.alice.id, name: 'Compat strategy', market: 'BTCUSDT' })
    .select()
    .single();
  assert.equal(inserted.error, null);
  assert.equal(inserted.data.name, 'Compat strategy');
  const reasons = ['a', 'b', 'c', 'd', 'e'].map((r, i) => ({
    id: `${strategyId}-${r}`, strategy_id: strategyId, reason: `reason ${r}`, category: i % 2 ? 'odd' : 'even',
  }));
  assert.equal((await alice.from('strategy_reasons').insert(reasons)).error, null);

  const filtered = await alice
    .from('strategy_reasons')
    .select('id, reason, category')
    .eq('strategy_id', strategyId)
    .in('category', ['even'])
    .order('reason', { ascending: false })
    .range(0, 1);
  assert.equal(filtered.error, null);
  assert.deepEqual(filtered.data.map((r) => r.reason), ['reason e', 'reason c']);

  const embedded = await alice
    .from('strategies')
    .select('id, name, strategy_reasons(id, reason)')
    .eq('id', strategyId)
    .single();
  assert.equal(embedded.error, null);
  assert.equal(embedded.data.strategy_reasons.length, 5);
  const parent = await alice.from('strategy_reasons').select('id, strategies(name)').eq('id', `${strategyId}-a`).single();
  assert.equal(parent.error, null);
  assert.equal(parent.data.strategies.name, 'Compat strategy');

  const head = await alice
    .from('strategy_reasons')
    .select('*', { count: 'exact', head: true })
    .eq('strategy_id', strategyId);
  assert.equal(head.error, null);
  assert.equal(head.count, 5);
  assert.equal(head.data, null);
  const counted = await alice
    .from('strategy_reasons')
    .select('id', { count: 'exact' })
    .eq('strategy_id', strategyId)
    .range(1, 2);
  assert.equal(counted.error, null);
  assert.equal(counted.count, 5);
  assert.equal(counted.data.length, 2);
  const none = await alice.from('strategy_reasons').select('*', { count: 'exact', head: true }).eq('strategy_id', 'none');
  assert.equal(none.error, null);
  assert.equal(none.count, 0);

  const first = await alice.from('user_settings').upsert({ user_id: users.alice.id, locale: 'de' }).select().single();
  assert.equal(first.error, null);
  assert.equal(first.data.locale, 'de');
  const second = await alice
    .from('user_settings')
    .upsert({ user_id: users.alice.id, locale: 'fr' }, { onConflict: 'user_id' })
    .select()
    .single();
  assert.equal(second.error, null);
  assert.equal(second.data.locale, 'fr');
  const settings = await alice.from('user_settings').select('locale').eq('user_id', users.alice.id);
  assert.deepEqual(settings.data, [{ locale: 'fr' }]);

  const maybe = await alice.from('strategies').select('id').eq('id', 'no such strategy').maybeSingle();
  assert.equal(maybe.error, null);
  assert.equal(maybe.data, null);
  const notOne = await alice.from('strategies').select('id').eq('id', 'no such strategy').single();
  assert.equal(notOne.error?.code, 'PGRST116');
});

test('rows: the row rules keep one user out of the other user\'s rows', async () => {
  const alice = users.alice.client;
  const bob = users.bob.client;
  const note = { id: `compat-${randomUUID()}`, user_id: users.alice.id, title: 'for alice', message: 'private' };
  assert.equal((await alice.from('notifications').insert(note)).error, null);

  const seen = await bob.from('notifications').select('*').eq('id', note.id);
  assert.equal(seen.error, null);
  assert.deepEqual(seen.data, []);
  const counted = await bob.from('notifications').select('*', { count: 'exact', head: true }).eq('id', note.id);
  assert.equal(counted.count, 0);

  const changed = await bob.from('notifications').update({ title: 'taken' }).eq('id', note.id).select();
  assert.equal(changed.error, null);
  assert.deepEqual(changed.data, []);
  const forged = await bob.from('notifications').insert({ ...note, id: `compat-${randomUUID()}` });
  assert.equal(forged.error?.code, '42501');
  assert.equal((await bob.from('notifications').delete().eq('id', note.id)).error, null);

  const own = await alice.from('notifications').select('title').eq('id', note.id).single();
  assert.equal(own.error, null);
  assert.equal(own.data.title, 'for alice');
  const anonymous = await client().from('notifications').select('*').eq('id', note.id);
  assert.ok(anonymous.error || anonymous.data.length === 0);
});

test('procedures: rpc with arguments and a scalar result', async () => {
  const alice = users.alice.client;
  const strategyId = `compat-${randomUUID()}`;
  assert.equal((await alice.from('strategies').insert({ id: strategyId, author_id: users.alice.id })).error, null);
  const locked = await alice.rpc('is_strategy_locked', { p_strategy_id: strategyId });
  assert.equal(locked.error, null);
  assert.equal(locked.data, false);
  const missing = await alice.rpc('no_such_procedure', {});
  assert.equal(missing.error?.code, 'PGRST202');
});

test('edge functions: invoke sends the caller\'s token and hands the function\'s own refusals back', async () => {
  // Each refusal arrives as the client's HTTP error, with the function's status and JSON body.
  const cases = [
    { name: 'anonymous caller', c: client(), fn: 'strategy-chat', opts: { body: { history: [] } }, status: 401, field: ['code', 'UNAUTHENTICATED'] },
    { name: 'signed in, a body that is no object', c: users.alice.client, fn: 'strategy-chat', opts: { body: [1, 2] }, status: 400,
      field: ['error', 'The request body must be a JSON object'] },
    { name: 'signed in, an empty history', c: users.alice.client, fn: 'strategy-chat', opts: { body: { history: [] } }, status: 400,
      field: ['error', '"history" must be a non-empty list'] },
    { name: 'signed in, not a POST', c: users.alice.client, fn: 'strategy-chat', opts: { method: 'GET' }, status: 405,
      field: ['error', 'Use POST'] },
    { name: 'a function this backend does not have', c: users.bob.client, fn: 'no-such-function', opts: { body: {} }, status: 503,
      field: ['error', 'function_not_configured'] },
  ];
  for (const { name, c, fn, opts, status, field } of cases) {
    const { data, error } = await c.functions.invoke(fn, opts);
    assert.equal(data, null, name);
    assert.equal(error?.name, 'FunctionsHttpError', name);
    assert.equal(error.context.status, status, name);
    const body = await error.context.json();
    assert.equal(body[field[0]], field[1], name);
  }
});

test('storage: raw and multipart uploads, public URL read without a token', async () => {
  const alice = users.alice.client;
  const raw = await alice.storage
    .from('avatars')
    .upload(`${users.alice.id}/raw.png`, png, { contentType: 'image/png', upsert: true });
  assert.equal(raw.error, null);
  assert.equal(raw.data.path, `${users.alice.id}/raw.png`);

  const multipart = await alice.storage
    .from('avatars')
    .upload(`${users.alice.id}/avatar.png`, new Blob([png], { type: 'image/png' }), { upsert: true });
  assert.equal(multipart.error, null);
  assert.equal(multipart.data.fullPath, `avatars/${users.alice.id}/avatar.png`);

  const { data } = alice.storage.from('avatars').getPublicUrl(`${users.alice.id}/avatar.png`);
  const response = await fetch(data.publicUrl);
  assert.equal(response.status, 200);
  assert.equal(response.headers.get('content-type'), 'image/png');
  assert.deepEqual(Buffer.from(await response.arrayBuffer()), png);

  const intruder = await users.bob.client.storage
    .from('avatars')
    .upload(`${users.alice.id}/avatar.png`, new Blob([png], { type: 'image/png' }), { upsert: true });
  assert.ok(intruder.error, 'one user cannot write below another user\'s folder');
  const notImage = await alice.storage
    .from('avatars')
    .upload(`${users.alice.id}/page.png`, new Blob(['<html></html>'], { type: 'image/png' }), { upsert: true });
  assert.ok(notImage.error, 'the bytes must be the image they claim to be');
  const absent = await fetch(alice.storage.from('avatars').getPublicUrl(`${users.alice.id}/absent.png`).data.publicUrl);
  assert.ok([400, 404].includes(absent.status));
});

// Resolves with the channel once the server confirmed the join.
function subscribed(channel) {
  return new Promise((resolve, reject) => {
    channel.subscribe((status, error) => {
      if (status === 'SUBSCRIBED') resolve(channel);
      else if (status !== 'CLOSED') reject(error ?? new Error(status));
    });
  });
}

function waitFor(predicate, what, ms = 5000) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      if (predicate()) return resolve();
      if (Date.now() - started > ms) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(poll, 10);
    };
    poll();
  });
}

test('realtime: changes reach the callback of their binding, honour its filter, and not another user', async () => {
  const alice = users.alice.client;
  const bob = users.bob.client;
  alice.realtime.setAuth(users.alice.session.access_token);
  bob.realtime.setAuth(users.bob.session.access_token);

  const got = { all: [], inserts: [], own: [], other: [], strategies: [], ownStrategies: [], bob: [] };
  const bind = (channel, event, table, list, filter) =>
    channel.on('postgres_changes', { event, schema: 'public', table, ...(filter ? { filter } : {}) }, (p) => list.push(p));
  const aliceChannel = alice.channel(`compat-alice-${randomUUID()}`);
  bind(aliceChannel, '*', 'notifications', got.all);
  bind(aliceChannel, 'INSERT', 'notifications', got.inserts);
  bind(aliceChannel, '*', 'notifications', got.own, `user_id=eq.${users.alice.id}`);
  bind(aliceChannel, '*', 'chart_profiles', got.other);
  // Every signed-in user reads every published strategy: only the filter keeps bob's out of `ownStrategies`.
  bind(aliceChannel, '*', 'strategies', got.strategies);
  bind(aliceChannel, '*', 'strategies', got.ownStrategies, `author_id=eq.${users.alice.id}`);
  await subscribed(aliceChannel);
  const bobChannel = bob.channel(`compat-bob-${randomUUID()}`);
  bind(bobChannel, '*', 'notifications', got.bob);
  await subscribed(bobChannel);

  const id = `compat-${randomUUID()}`;
  assert.equal((await alice.from('notifications').insert({ id, user_id: users.alice.id, title: 'hello' })).error, null);
  await waitFor(() => got.all.length >= 1 && got.own.length >= 1 && got.inserts.length >= 1, 'the insert');
  assert.equal((await alice.from('notifications').update({ title: 'changed' }).eq('id', id)).error, null);
  await waitFor(() => got.all.length >= 2 && got.own.length >= 2, 'the update');
  const bobsId = `compat-${randomUUID()}`;
  assert.equal((await bob.from('notifications').insert({ id: bobsId, user_id: users.bob.id, title: 'bob' })).error, null);
  const bobsStrategy = `compat-${randomUUID()}`;
  const alicesStrategy = `compat-${randomUUID()}`;
  assert.equal((await bob.from('strategies').insert({ id: bobsStrategy, author_id: users.bob.id, is_published: true })).error, null);
  assert.equal((await alice.from('strategies').insert({ id: alicesStrategy, author_id: users.alice.id })).error, null);
  await waitFor(() => got.bob.length >= 1 && got.strategies.length >= 2 && got.ownStrategies.length >= 1, 'the rest');
  // Changes of one table arrive in order, so anything wrongly sent for the rows above would be here by now.
  const lastId = `compat-${randomUUID()}`;
  assert.equal((await alice.from('notifications').insert({ id: lastId, user_id: users.alice.id, title: 'last' })).error, null);
  await waitFor(() => got.all.some((p) => p.new.id === lastId), 'the last insert');

  assert.equal(got.all[0].eventType, 'INSERT');
  assert.equal(got.all[0].schema, 'public');
  assert.equal(got.all[0].table, 'notifications');
  assert.equal(got.all[0].new.id, id);
  assert.equal(got.all[0].new.title, 'hello');
  assert.equal(got.all[1].eventType, 'UPDATE');
  assert.equal(got.all[1].new.title, 'changed');
  assert.equal(got.all[1].old.id, id);
  assert.deepEqual(got.all.map((p) => p.new.id), [id, id, lastId], 'alice never sees bob\'s rows');
  assert.deepEqual(got.own.map((p) => p.eventType), ['INSERT', 'UPDATE', 'INSERT']);
  assert.deepEqual(got.inserts.map((p) => p.new.id), [id, lastId], 'an INSERT binding gets inserts only');
  assert.deepEqual(got.bob.map((p) => p.new.id), [bobsId], 'bob never sees alice\'s rows');
  assert.deepEqual(got.other, [], 'a binding of another table gets nothing');
  assert.deepEqual(got.strategies.map((p) => p.new.id), [bobsStrategy, alicesStrategy]);
  assert.deepEqual(got.ownStrategies.map((p) => p.new.id), [alicesStrategy], 'the server applies the binding\'s filter');
});
