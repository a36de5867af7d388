/*
 * Turns paths and queries into backend requests, runs them, and keeps table streams connected. The
 * `build...` methods check the path and query and return a request, which `execute` builds and
 * sends once, turning anything thrown into a failed outcome. Function calls and downloads go
 * through `runWithRetry`, which may refresh the session or wait before another attempt. A stream
 * cycles through `connect`, `open`, a failure or an end, a pause and `connect` again until it is
 * cancelled. Callbacks and timers hold a weak reference to `alive_` or to the stream's state, so
 * they do nothing once their owner is gone.
 */
#include "domain/services/supabase_service.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/services/backend_exception.h"

namespace zedevid {
namespace {

constexpr std::string_view kSupabaseServiceTag = "SupabaseService";
constexpr std::string_view kStreamTag = "SupabaseService.stream";
// Counts the repeats after the first attempt, so an operation that keeps failing runs four times;
// the rerun after a token refresh is not counted.
constexpr int kMaxRetries = 3;

// Gives the backend exception inside `error`, or null for any other type. Rethrowing is the only
// standard way to look inside an `exception_ptr`, and it needs a non-null one, so callers test for
// success first.
const BackendException* asBackend(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    // The exception object lives as long as `error` does.
    return &e;
  } catch (...) {
    return nullptr;
  }
}

// A closed client fails everything later too, so callers use this to stop at once instead of
// retrying.
bool isClientClosed(const std::exception_ptr& error) {
  const auto* e = asBackend(error);
  return e && e->kind() == BackendFailureKind::clientClosed;
}

// The stream's own view of a passing network drop: the connection failures, a closed or failed
// channel, a refused join.
bool isTransientStreamFailure(const std::exception_ptr& error) {
  const auto* e = asBackend(error);
  if (!e) return false;
  switch (e->kind()) {
    case BackendFailureKind::connectionRefused:
    case BackendFailureKind::hostNotFound:
    case BackendFailureKind::tlsHandshakeFailed:
    case BackendFailureKind::badCertificate:
    case BackendFailureKind::connectionReset:
    case BackendFailureKind::connectionClosed:
    case BackendFailureKind::clientClosed:
    case BackendFailureKind::channelError:
    case BackendFailureKind::subscribeFailed: return true;
    default: return false;
  }
}

// The `or_` expression is sent as written, so a value that is not text is refused before the
// request can be built from it.
void requireText(const QueryFilter& f) {
  if (!f.value.is_string()) {
    throw ArgumentError("An or filter needs its expression as text (column \"" + f.column + "\")");
  }
}

void applyFilters(PostgrestRequest& request, const std::optional<SupabaseQuery>& query) {
  if (!query) return;
  for (const auto& f : query->filters()) {
    // Patterns go out with their percent signs intact, unlike in the client-side test of a stream.
    // A value that is not text is first written in the backend's text form.
    const auto patternOf = [&f] { return f.value.is_string() ? f.value.get<std::string>() : postgrestValueText(f.value); };
    switch (f.type) {
      case FilterType::equals:
        // In SQL a comparison with null is never true, so a null value must become an "is null"
        // test; `notEquals` below turns into "is not null" for the same reason.
        if (f.value.is_null()) {
          request.isNull(f.column);
        } else {
          request.eq(f.column, f.value);
        }
        break;
      case FilterType::notEquals:
        if (f.value.is_null()) {
          request.notNull(f.column);
        } else {
          request.neq(f.column, f.value);
        }
        break;
      case FilterType::gt: request.gt(f.column, f.value); break;
      case FilterType::gte: request.gte(f.column, f.value); break;
      case FilterType::lt: request.lt(f.column, f.value); break;
      case FilterType::lte: request.lte(f.column, f.value); break;
      case FilterType::like: request.like(f.column, patternOf()); break;
      case FilterType::ilike: request.ilike(f.column, patternOf()); break;
      case FilterType::contains: request.contains(f.column, f.value); break;
      case FilterType::inList: request.inList(f.column, f.value); break;
      case FilterType::or_:
        requireText(f);
        request.orFilter(f.value.get<std::string>());
        break;
    }
  }
}

void applyModifiers(PostgrestRequest& request, const std::optional<SupabaseQuery>& query) {
  if (!query) return;
  // The `orderBy` column is handed over before the `orders` list, and its flag is inverted because
  // the request takes "ascending" while the query stores "descending".
  if (query->orderBy()) request.order(*query->orderBy(), !query->descending());
  for (const auto& o : query->orders()) request.order(o.column, o.ascending);
  if (query->limit()) request.limit(*query->limit());
  if (query->range()) request.range(query->range()->first, query->range()->second);
  // `single` wins when both flags are set.
  if (query->single()) {
    request.single();
  } else if (query->maybeSingle()) {
    request.maybeSingle();
  }
}

// An update or delete must name its rows; without an id or a filter it would reach the whole table.
void requireRowSelection(const std::string& verb, const SupabasePath& p, const std::optional<SupabaseQuery>& query) {
  // Runs before the request is built and looks only at what the caller gave: "strategies/42"
  // passes without a query, while "strategies" needs a query with at least one filter.
  if (p.id || (query && !query->filters().empty())) return;
  throw ArgumentError("Refusing to " + verb + " every row of \"" + p.table +
                      "\": give a row id in the path or at least one filter");
}

// The same, on the request as built: at least one row filter must be on the wire after the
// modifiers, whatever the query's filters turned into.
void requireBuiltRowFilter(const std::string& verb, const std::string& table, const PostgrestRequest& request) {
  if (request.filterCount() > 0) return;
  throw ArgumentError("Refusing to " + verb + " every row of \"" + table +
                      "\": give a row id in the path or at least one filter");
}

// Log lines carry a backend error's log form: a row error's details quote the row.
std::string logTextOf(const std::exception_ptr& error) {
  if (const auto* e = asBackend(error)) return e->logText();
  return errorText(error);
}

}  // namespace

LogSink appLogSink() {
  return [](LogLevel level, std::string_view message, std::string_view tag, const std::optional<std::string>& error) {
    AppLog::log(level, message, error, std::nullopt, tag);
  };
}

// Reads the table, and perhaps a row id, from the end of a slash-separated path; one leading and
// one trailing slash are ignored. An odd number of parts ends in a table and an even number in a
// row id: "users/7/trades" gives table "trades" without an id, and "users/7/trades/9" gives table
// "trades" with id "9". The parent parts "users/7" are not turned into a filter.
SupabasePath parseSupabasePath(std::string_view path) {
  std::string_view p = trim(path);
  if (startsWith(p, "/")) p.remove_prefix(1);
  if (endsWith(p, "/")) p.remove_suffix(1);
  if (p.empty()) throw ArgumentError("Path cannot be empty");
  const std::vector<std::string> parts = split(p, "/");
  SupabasePath out;
  if (parts.size() == 1) {
    out = {parts[0], std::nullopt};
  } else if (parts.size() == 2) {
    out = {parts[0], parts[1]};
  } else if (parts.size() % 2 == 1) {
    out = {parts.back(), std::nullopt};
  } else {
    out = {parts[parts.size() - 2], parts.back()};
  }
  // "strategies//" would name the row with an empty id, and a request for it filter on nothing.
  if (out.table.empty() || (out.id && out.id->empty())) {
    throw ArgumentError("Path has an empty table or row id: \"" + std::string(path) + "\"");
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

SupabaseClient& SupabaseRepository::client() const {
  if (!client_) throw StateError(std::string(kSupabaseNotInitialized));
  return *client_;
}

// Unlike `client()`, this does not throw without a client; the answer is then the same as for a
// guest.
std::optional<AuthUser> SupabaseRepository::currentUser() const {
  return client_ ? client_->currentUser() : std::nullopt;
}

PostgrestRequest SupabaseRepository::select(const std::string& table, const std::string& columns) const {
  client();
  return PostgrestRequest::select(table, columns);
}

PostgrestRequest SupabaseRepository::insert(const std::string& table, const Json& data) const {
  client();
  return PostgrestRequest::insert(table, data);
}

PostgrestRequest SupabaseRepository::upsert(const std::string& table, const Json& data,
                                            const std::optional<std::string>& onConflict) const {
  client();
  return PostgrestRequest::upsert(table, data, onConflict);
}

PostgrestRequest SupabaseRepository::update(const std::string& table, const Json& values) const {
  client();
  return PostgrestRequest::update(table, values);
}

PostgrestRequest SupabaseRepository::remove(const std::string& table) const {
  client();
  return PostgrestRequest::remove(table);
}

PostgrestRequest SupabaseRepository::rpc(const std::string& function, const Json& params) const {
  client();
  return PostgrestRequest::rpc(function, params);
}

void SupabaseRepository::uploadBinary(std::string bytes, const std::string& path,
                                      std::function<void(Outcome<std::string>)> done) const {
  client().uploadBinary(std::string(kSupabaseUploadBucket), path, std::move(bytes), std::move(done));
}

// ---------------------------------------------------------------------------------------------

SupabaseService::SupabaseService(EventLoop& loop, LogSink log)
    : loop_(loop), log_(log ? std::move(log) : appLogSink()), alive_(std::make_shared<int>(0)) {
  // The generator sits behind a shared pointer because `std::function` copies its target: copies
  // of `backoff_.random` then advance one sequence instead of each repeating the same numbers.
  auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
  backoff_.random = [generator] { return std::uniform_real_distribution<double>(0.0, 1.0)(*generator); };
}

void SupabaseService::setStreamBackoff(StreamBackoff backoff) {
  // A backoff given without a random source keeps the one in use, so callers can change the
  // timings alone.
  if (!backoff.random) backoff.random = backoff_.random;
  backoff_ = std::move(backoff);
}

SupabaseService::~SupabaseService() = default;

void SupabaseService::log(LogLevel level, std::string_view message, std::string_view tag,
                          const std::optional<std::string>& error) const {
  log_(level, message, tag, error);
}

// Queues a task that runs only if the service still exists by then. A completion posted this way
// is dropped without a call when the service is destroyed first.
void SupabaseService::post(Task task) {
  loop_.post([alive = std::weak_ptr<int>(alive_), task = std::move(task)] {
    if (alive.lock()) task();
  });
}

PostgrestRequest SupabaseService::buildSelect(const std::string& path, const std::string& columns,
                                              const std::optional<SupabaseQuery>& query) const {
  const SupabasePath p = parseSupabasePath(path);
  PostgrestRequest request = repository_.select(p.table, columns);
  // The id from the path is added alongside the query's own filters, not instead of them.
  if (p.id) request.eq("id", *p.id);
  applyFilters(request, query);
  applyModifiers(request, query);
  return request;
}

PostgrestRequest SupabaseService::buildInsert(const std::string& path, const Json& data, bool readBack) const {
  const SupabasePath p = parseSupabasePath(path);
  PostgrestRequest request = repository_.insert(p.table, data);
  if (readBack) request.returning("*");
  return request;
}

PostgrestRequest SupabaseService::buildUpsert(const std::string& path, const Json& data,
                                              const std::optional<std::string>& onConflict) const {
  const SupabasePath p = parseSupabasePath(path);
  Json payload = data;
  // The path's id fills in only for a single object that lacks one: "strategies/42" with {"name":
  // "x"} sends {"name": "x", "id": "42"}, the id being text. An id already in the data wins over
  // the path, and a list of rows is left as it is.
  if (p.id && data.is_object() && !data.contains("id")) payload["id"] = *p.id;
  PostgrestRequest request = repository_.upsert(p.table, payload, onConflict);
  request.returning("*");
  return request;
}

PostgrestRequest SupabaseService::buildUpdate(const std::string& path, const Json& values,
                                              const std::optional<SupabaseQuery>& query) const {
  const SupabasePath p = parseSupabasePath(path);
  // Checked twice: here on the caller's input, and at the end on the finished request. Keep the
  // second check after every step that can alter the request, since it vouches for what is really
  // sent.
  requireRowSelection("update", p, query);
  PostgrestRequest request = repository_.update(p.table, values);
  if (p.id) request.eq("id", *p.id);
  applyFilters(request, query);
  request.returning("*");
  applyModifiers(request, query);
  requireBuiltRowFilter("update", p.table, request);
  return request;
}

PostgrestRequest SupabaseService::buildDelete(const std::string& path, const std::optional<SupabaseQuery>& query) const {
  const SupabasePath p = parseSupabasePath(path);
  requireRowSelection("delete", p, query);
  PostgrestRequest request = repository_.remove(p.table);
  if (p.id) request.eq("id", *p.id);
  applyFilters(request, query);
  request.returning("*");
  applyModifiers(request, query);
  requireBuiltRowFilter("delete", p.table, request);
  return request;
}

PostgrestRequest SupabaseService::buildRpc(const std::string& function, const Json& params) const {
  return repository_.rpc(function, params);
}

// Sends a request once, with no retry. `build` runs inside the try, so a bad path or a refused
// update reaches `done` as a failure rather than as an exception in the caller. Such a failure is
// posted to the loop, so `done` does not run before this call returns.
void SupabaseService::execute(const std::function<PostgrestRequest()>& build, std::function<void(Outcome<Json>)> done) {
  std::optional<PostgrestRequest> request;
  try {
    request = build();
    // Checked here as well, so that a closed client's failure comes from the client.
    repository_.client().execute(*request, std::move(done));
  } catch (...) {
    post([done = std::move(done), error = std::current_exception()] { done(Outcome<Json>::failure(error)); });
  }
}

// Runs an edge function with retries. It counts as a write, because the function may have had
// effects even when its reply was lost. `via` is kept as a bare pointer for every attempt, so the
// requester must outlive the whole operation, pauses included.
void SupabaseService::invokeFunction(const std::string& name, const Json& body, Completion<FunctionResponse> done,
                                     std::optional<Duration> timeout, HttpRequester* via) {
  // The retry code passes on only an error or null, so the reply travels beside it in this shared
  // slot. Each attempt fills the slot before it reports null, which is why the final step may read
  // it unchecked.
  auto out = std::make_shared<std::optional<FunctionResponse>>();
  runWithRetry(
      "Function: " + name, Operation::write,
      [this, name, body, out, timeout, via](std::function<void(std::exception_ptr)> finished) {
        try {
          repository_.client().invokeFunction(
              name, body,
              [out, finished](Outcome<FunctionResponse> r) {
                if (!r) return finished(r.error());
                *out = std::move(r).value();
                finished(nullptr);
              },
              timeout, via);
        } catch (...) {
          // A throw from the client, for instance because none is set, is reported like any failed
          // attempt, but from the loop, so that it takes the same path through the retry code.
          post([finished, error = std::current_exception()] { finished(error); });
        }
      },
      [out, done](std::exception_ptr error) {
        if (error) return done(Outcome<FunctionResponse>::failure(error));
        done(Outcome<FunctionResponse>::success(std::move(**out)));
      });
}

// Makes one attempt only, since the bytes are moved into the request and not kept for another.
// `done` is passed as a copy, so the handler below can still call it.
void SupabaseService::uploadBinary(std::string bytes, const std::string& storagePath, Completion<std::string> done) {
  try {
    repository_.uploadBinary(std::move(bytes), storagePath, done);
  } catch (...) {
    post([done, error = std::current_exception()] { done(Outcome<std::string>::failure(error)); });
  }
}

// Reading a file changes nothing at the backend, so this is retried as a read, on any transient
// failure.
void SupabaseService::downloadBinary(const std::string& storagePath, Completion<std::string> done) {
  auto out = std::make_shared<std::string>();
  runWithRetry(
      "Download: " + storagePath, Operation::read,
      [this, storagePath, out](std::function<void(std::exception_ptr)> finished) {
        try {
          repository_.client().downloadBinary(std::string(kSupabaseUploadBucket), storagePath,
                                              [out, finished](Outcome<std::string> r) {
                                                if (!r) return finished(r.error());
                                                *out = std::move(r).value();
                                                finished(nullptr);
                                              });
        } catch (...) {
          post([finished, error = std::current_exception()] { finished(error); });
        }
      },
      [out, done](std::exception_ptr error) {
        if (error) return done(Outcome<std::string>::failure(error));
        done(Outcome<std::string>::success(std::move(*out)));
      });
}

// ---------------------------------------------------------------------------------------------
// Retry: one-shot operations run again after 2, 4 and 8 seconds while their failure is a passing
// network drop; a write runs again only when the failed attempt certainly did not reach the server.

struct SupabaseService::RetryState {
  std::string label;
  Operation operation = Operation::read;
  int failures = 0;
  // Set by the first token refresh, so that a second refusal is handled as an ordinary failure
  // instead of refreshing forever.
  bool refreshed = false;
  Attempt attempt;
  std::function<void(std::exception_ptr)> done;
};

// Starts the first attempt at once, in the caller's stack. Each attempt must report exactly once,
// with null for success, and `done` then gets null or the error that ended the operation.
void SupabaseService::runWithRetry(std::string label, Operation operation, Attempt attempt,
                                   std::function<void(std::exception_ptr)> done) {
  auto state = std::make_shared<RetryState>();
  state->label = std::move(label);
  state->operation = operation;
  state->attempt = std::move(attempt);
  state->done = std::move(done);
  attemptOnce(state);
}

void SupabaseService::attemptOnce(const std::shared_ptr<RetryState>& state) {
  state->attempt([this, state, alive = std::weak_ptr<int>(alive_)](std::exception_ptr error) {
    if (!alive.lock()) return;
    if (!error) return state->done(nullptr);
    // Tried before the failure is counted, so a refused token uses up none of the retries.
    if (refreshAndRunAgain(state, error)) return;
    const int attemptNumber = ++state->failures;
    logError(state->label, error);
    const std::string text = logTextOf(error);
    if (isClientClosed(error)) return state->done(error);
    // The failures numbered 1 to 3 may each lead to a pause and a new attempt; the fourth ends
    // here.
    if (attemptNumber > kMaxRetries) {
      log(LogLevel::error,
          "Supabase operation permanently failed after " + std::to_string(kMaxRetries) + " retries. Last error: " + text,
          kSupabaseServiceTag, text);
      return state->done(error);
    }
    const auto* backend = asBackend(error);
    // A host paused by the requester's breaker refuses every retry that would fall in its pause.
    const bool retriable =
        backend && !backend->isHostPaused() &&
        (state->operation == Operation::write ? backend->certainlyNotDelivered() : backend->isTransient());
    if (!retriable) return state->done(error);
    // Doubles with each failure: 1 << 1 is 2 seconds, 1 << 2 is 4 and 1 << 3 is 8.
    const int pause = 1 << attemptNumber;
    log(LogLevel::warn,
        "Supabase connection error (Attempt " + std::to_string(attemptNumber) + "/" + std::to_string(kMaxRetries) +
            "). Retrying in " + std::to_string(pause) + "s... Error: " + text,
        kSupabaseServiceTag);
    loop_.schedule(seconds(pause), [this, state, alive] {
      if (alive.lock()) attemptOnce(state);
    });
  });
}

// A reply that refused the access token (it expired, say) was not applied: with a session that can
// be refreshed, the operation runs once more on the new token before the refusal is reported.
bool SupabaseService::refreshAndRunAgain(const std::shared_ptr<RetryState>& state, const std::exception_ptr& error) {
  const auto* backend = asBackend(error);
  // True means that the refresh callback now finishes the operation, and the caller must not touch
  // it again; false leaves the error with the caller. `hasClient` is tested because `client()`
  // would throw.
  if (state->refreshed || !backend || !backend->isAccessRefused() || !repository_.hasClient()) return false;
  SupabaseClient& c = repository_.client();
  const auto session = c.currentSession();
  if (!session || session->refreshToken.empty()) return false;
  state->refreshed = true;
  log(LogLevel::info, "Supabase access token refused [" + state->label + "]. Refreshing session...", kSupabaseServiceTag);
  c.refreshSession([this, state, error, alive = std::weak_ptr<int>(alive_)](Outcome<AuthSession> r) {
    if (!alive.lock()) return;
    if (!r) {
      log(LogLevel::error, "Failed to refresh session: " + logTextOf(r.error()), kSupabaseServiceTag);
      logError(state->label, error);
      // The caller gets the refusal that started this, not the error of the refresh, which is only
      // logged.
      return state->done(error);
    }
    log(LogLevel::info, "Session refreshed successfully", kSupabaseServiceTag);
    attemptOnce(state);
  });
  return true;
}

// Picks the log level by kind of failure: closed clients and transient drops are expected and stay
// at debug level, and only the rest are logged as errors.
void SupabaseService::logError(const std::string& label, const std::exception_ptr& error) const {
  const std::string text = logTextOf(error);
  if (isClientClosed(error)) {
    log(LogLevel::debug, "Supabase operation aborted due to closed client [" + label + "]: " + text, kSupabaseServiceTag);
    return;
  }
  if (const auto* backend = asBackend(error); backend && backend->isTransient()) {
    log(LogLevel::debug, "Transient network drop during [" + label + "]: " + text, kSupabaseServiceTag);
    return;
  }
  log(LogLevel::error, "Supabase Error [" + label + "]", kSupabaseServiceTag, text);
}

void SupabaseService::logMappingFailure(bool inList, const std::exception& error, const Json& row) const {
  // The row's values may hold personal or secret data: only its keys are logged.
  std::string keys;
  if (row.is_object()) {
    for (const auto& [key, value] : row.items()) {
      if (!keys.empty()) keys += ", ";
      keys += key;
    }
  }
  log(LogLevel::error,
      std::string(inList ? "Mapping Error inside List: " : "Mapping Error inside Map: ") + errorText(error) +
          "\nJSON keys: [" + keys + "]",
      kSupabaseServiceTag, errorText(error));
}

// ---------------------------------------------------------------------------------------------
// Streams: one connection attempt after another until the listener cancels.

struct StreamSubscription::State : std::enable_shared_from_this<StreamSubscription::State> {
  SupabaseService* service = nullptr;
  std::weak_ptr<int> alive;
  std::string path;
  std::vector<std::string> primaryKey;
  std::optional<SupabaseQuery> query;
  std::function<void(const std::vector<Json>&)> deliver;
  std::function<void(std::exception_ptr)> onError;
  std::unique_ptr<TableStream> current;
  std::optional<TimerId> timer;
  bool cancelled = false;
  // Reconnections in a row without a connection that stayed up, and when the current one first
  // delivered rows.
  int reconnects = 0;
  std::optional<DateTime> deliveringSince;

  // `service` is a bare pointer and may be used only while this holds, so every callback tests it
  // before doing anything else.
  bool live() const { return !cancelled && alive.lock(); }

  void log(LogLevel level, const std::string& message, const std::optional<std::string>& error = std::nullopt) const {
    service->log(level, message, kStreamTag, error);
  }

  // Starts one connection attempt, from `streamRows` or from the reconnect timer. A session that
  // has run out is refreshed first, and the stream opens once that is answered.
  void connect() {
    timer.reset();
    deliveringSince.reset();
    if (!live()) return;
    SupabasePath parsed;
    try {
      service->repository_.client();
      parsed = parseSupabasePath(path);
    } catch (...) {
      // Without a client, or with a path that cannot be read, the stream cannot ever run.
      cancelled = true;
      // The only place that calls `onError`. Later failures are logged and followed by a
      // reconnection, so a listener hears of an error only when the stream has given up for good.
      if (onError) onError(std::current_exception());
      return;
    }
    try {
      const auto user = service->repository_.currentUser();
      log(LogLevel::debug, "Connecting to '" + path + "' for user: " + (user ? user->id : std::string("guest")));
      const auto session = service->currentSession();
      if (!session) {
        log(LogLevel::debug, "No active session (connecting as guest/anon)");
      } else {
        const bool expired = session->isExpired(service->loop_.now());
        log(LogLevel::debug, "Session expires at " +
                                 (session->expiresAt ? session->expiresAt->toIso8601String() : std::string("never")) +
                                 " (expired: " + (expired ? "true" : "false") + ")");
        if (expired) {
          log(LogLevel::debug, "Token is expired, requesting refresh...");
          service->client().refreshSession([weak = weak_from_this(), parsed](Outcome<AuthSession> r) {
            auto self = weak.lock();
            if (!self || !self->live()) return;
            if (r) {
              self->log(LogLevel::info, "Token refreshed successfully.");
            } else {
              self->log(LogLevel::warn, "Failed to log/refresh auth state: " + logTextOf(r.error()));
            }
            // Opens even when the refresh failed; if the backend then refuses the token, `failed`
            // deals with it.
            self->open(parsed);
          });
          // Without this return the stream would be opened twice, now and again when the refresh
          // answers.
          return;
        }
      }
    } catch (const std::exception& e) {
      // Trouble with the session does not stop the stream: it is logged, and the connection is
      // tried anyway.
      log(LogLevel::warn, std::string("Failed to log/refresh auth state: ") + errorText(e));
    }
    open(parsed);
  }

  void open(const SupabasePath& parsed) {
    TableStreamOptions options;
    options.table = parsed.table;
    options.primaryKey = primaryKey;
    if (query) {
      // The realtime stream keeps one ordering: the last one asked for wins.
      if (query->orderBy()) options.order = std::make_pair(*query->orderBy(), !query->descending());
      for (const auto& o : query->orders()) options.order = std::make_pair(o.column, o.ascending);
      options.limit = query->limit();
      // Asked for, the first equality filter on a text or number goes to the backend, so that the
      // limit counts the matching rows; every filter is still checked here.
      for (const auto& f : query->equalityAtBackend() ? query->filters() : std::vector<QueryFilter>{}) {
        // Null, boolean and list values are not handed over; such a filter is checked only on the
        // rows that arrive.
        if (f.type == FilterType::equals && (f.value.is_string() || f.value.is_number())) {
          options.equals = std::make_pair(f.column, f.value);
          break;
        }
      }
    }
    std::weak_ptr<State> weak = weak_from_this();
    TableStreamEvents events;
    events.onRows = [weak](const std::vector<Json>& rows) {
      auto self = weak.lock();
      if (!self || !self->live()) return;
      // Noted once per connection, at its first rows; `nextPause` measures from here whether the
      // connection was stable.
      if (!self->deliveringSince) self->deliveringSince = self->service->loop_.now();
      try {
        if (self->query && !self->query->filters().empty()) {
          std::vector<Json> kept;
          for (const auto& row : rows) {
            // Runs after the backend has applied the limit: with a limit of 50 and 3 matching rows
            // among those 50, the listener gets 3. It gets an empty list when nothing matches, not
            // silence.
            if (streamRowPassesAll(row, self->query->filters())) kept.push_back(row);
          }
          self->deliver(kept);
        } else {
          self->deliver(rows);
        }
      } catch (...) {
        // An exception from the listener, such as a row that cannot be mapped, is treated like a
        // failed connection, so the stream reconnects after a pause.
        self->failed(std::current_exception());
      }
    };
    events.onError = [weak](std::exception_ptr error) {
      if (auto self = weak.lock(); self && self->live()) self->failed(error);
    };
    events.onDone = [weak] {
      if (auto self = weak.lock(); self && self->live()) self->endedNormally();
    };
    try {
      current = service->client().streamTable(std::move(options), std::move(events));
    } catch (...) {
      failed(std::current_exception());
    }
  }

  void endedNormally() {
    current.reset();
    log(LogLevel::warn, "Supabase stream closed unexpectedly [" + path + "]. Reconnecting...");
    // An orderly end starts from a pause of 1 second, while failures start from 3.
    reconnectAfter(nextPause(seconds(1)));
  }

  // Releases the broken connection, then refreshes the session or just logs, depending on the
  // cause. Each branch ends in one `retryLater`, so exactly one timer is set per failure.
  void failed(std::exception_ptr error) {
    current.reset();
    const std::string text = logTextOf(error);
    bool expired = false;
    try {
      const auto session = service->currentSession();
      expired = session && session->isExpired(service->loop_.now());
    } catch (const std::exception&) {
      expired = false;
    }
    const auto* backend = asBackend(error);
    // Either sign is enough: the local clock says the session has run out, or the backend rejected
    // the token although it still looked valid here.
    if (expired || (backend && backend->isTokenRejected())) {
      log(LogLevel::info, "Supabase stream token expired [" + path + "]. Refreshing session...");
      try {
        service->client().refreshSession([weak = weak_from_this()](Outcome<AuthSession> r) {
          auto self = weak.lock();
          if (!self || !self->live()) return;
          if (r) {
            self->log(LogLevel::info, "Session refreshed successfully");
          } else {
            self->log(LogLevel::error, "Failed to refresh session: " + logTextOf(r.error()));
          }
          // Reconnects whether or not the refresh worked; a failed one is tried again after the
          // next failure if the token is still refused.
          self->retryLater();
        });
        return;
      } catch (const std::exception& e) {
        log(LogLevel::error, std::string("Failed to refresh session: ") + errorText(e));
      }
    } else if (isTransientStreamFailure(error)) {
      log(LogLevel::warn,
          "Supabase stream connection dropped [" + path + "] (transient network/sleep disconnect). Reconnecting...");
    } else {
      log(LogLevel::error, "Supabase Stream Error [" + path + "]", text);
    }
    retryLater();
  }

  void retryLater() {
    const Duration pause = nextPause(seconds(3));
    log(LogLevel::debug, "Retrying stream [" + path + "] in " + secondsText(pause) + " seconds...");
    reconnectAfter(pause);
  }

  // The first reconnections in a row wait the plain pause; later ones double it up to the cap, each
  // shortened by a random share so that many streams do not come back at the same moment. A
  // connection that delivered for long enough starts the count again.
  Duration nextPause(Duration plain) {
    const StreamBackoff& b = service->backoff_;
    // Durations count microseconds, so the two times are compared in that unit. A connection that
    // never delivered rows has no start time and cannot reset the count.
    if (deliveringSince && service->loop_.now().microsecondsSinceEpoch() - deliveringSince->microsecondsSinceEpoch() >=
                               b.stableAfter.count()) {
      reconnects = 0;
    }
    deliveringSince.reset();
    ++reconnects;
    if (reconnects <= b.plainAttempts) return plain;
    // Suppose 2 plain attempts and a plain pause of 3 seconds: reconnections 1 and 2 wait 3
    // seconds, the third 6 and the fourth 12, until the cap. The limit of 30 keeps the power small
    // however long the outage lasts.
    const int doublings = std::min(reconnects - b.plainAttempts, 30);
    const double grown = std::min(static_cast<double>(plain.count()) * std::pow(2.0, doublings),
                                  static_cast<double>(b.cap.count()));
    // Both factors are held between 0 and 1, so the random share can only shorten the pause and
    // never lift it above the cap. With a jitter of 0.5 and a draw of 0.4 the share is 0.2, and 12
    // seconds become about 9.6.
    const double share = std::clamp(b.random ? b.random() : 0.0, 0.0, 1.0) * std::clamp(b.jitter, 0.0, 1.0);
    return Duration(static_cast<std::int64_t>(grown * (1.0 - share)));
  }

  // Whole seconds print without decimals, others with three: 3,000,000 microseconds give "3" and
  // 9,600,000 give "9.600".
  static std::string secondsText(Duration d) {
    if (d.count() % 1'000'000 == 0) return std::to_string(d.count() / 1'000'000);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(d.count()) / 1e6);
    return buffer;
  }

  void reconnectAfter(Duration pause) {
    // The id is kept so that `cancel` can withdraw the timer.
    timer = service->loop_.schedule(pause, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->connect();
    });
  }

  void cancel() {
    if (cancelled) return;
    // Set before the connection is released, so that any callback arriving during the teardown
    // finds the stream no longer live.
    cancelled = true;
    // The loop is reached through `service`, so the timer can be withdrawn only while the service
    // exists; otherwise the timer finds no live state and does nothing.
    if (timer && alive.lock()) service->loop_.cancel(*timer);
    timer.reset();
    current.reset();
  }
};

StreamSubscription& StreamSubscription::operator=(StreamSubscription&& other) noexcept {
  if (this != &other) {
    // The stream held so far is stopped before the other one is taken over; `other` is left empty
    // and inactive.
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

// May be called repeatedly, and on an empty subscription. Letting go of the state also makes the
// weak references in pending callbacks expire.
void StreamSubscription::cancel() {
  if (!state_) return;
  state_->cancel();
  state_.reset();
}

bool StreamSubscription::isActive() const { return state_ && state_->live(); }

// Sets up a stream and returns its subscription without connecting yet, so nothing is delivered
// during this call. A malformed path does not throw here but arrives through `onError`.
StreamSubscription SupabaseService::streamRows(const std::string& path, std::vector<std::string> primaryKey,
                                               const std::optional<SupabaseQuery>& query,
                                               std::function<void(const std::vector<Json>&)> deliver,
                                               std::function<void(std::exception_ptr)> onError) {
  auto state = std::make_shared<StreamSubscription::State>();
  state->service = this;
  state->alive = alive_;
  state->path = path;
  state->primaryKey = std::move(primaryKey);
  state->query = query;
  state->deliver = std::move(deliver);
  state->onError = std::move(onError);
  // The stream starts on the loop, after the caller has its subscription in hand.
  post([weak = std::weak_ptr<StreamSubscription::State>(state)] {
    if (auto s = weak.lock()) s->connect();
  });
  return StreamSubscription(state);
}

}  // namespace zedevid
