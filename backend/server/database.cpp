/*
 * Lends libpq connections from a bounded pool and runs SQL on them, either under a caller's role
 * and claims or as the connection's own user. Pool::acquire gives out a Lease whose destructor
 * hands the connection back for reuse. On a leased connection, runAs pipelines one whole
 * transaction and can leave the commit to a callback, while runReadsAs pipelines many read-only
 * statements, each ended by its own sync. Database failures come back as PgError values in the
 * outcomes. A process-wide map under its own mutex records what each connection has prepared, and
 * must be cleared whenever a session ends.
 */
#include "database.h"

#include <stdexcept>
#include <unordered_map>

namespace zedevid::backend {
namespace {

// A null result and a field the server did not send both give an empty string, which errorOf takes
// as absent.
std::string field(const PGresult* r, int code) {
  const char* v = r ? PQresultErrorField(r, code) : nullptr;
  return v ? v : "";
}

// The pointers in `values` borrow from `params`, which must stay alive until the call returns.
// Parameters travel as zero-terminated text with their types left to the server, so an empty
// string is an empty text and not NULL.
Result exec(PGconn* conn, const std::string& sql, const std::vector<std::string>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p.c_str());
  return Result(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0));
}

// A null result, which libpq gives when it could not send the command at all, counts as a fatal
// error.
bool ok(const PGresult* r) {
  const auto s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Statements prepared on each connection, by their text; a bounded number, so that requests of
// ever new shapes cannot grow it without end.
constexpr std::size_t kMaxPrepared = 500;
// Guards the map below and the name counter in runAs; all pools of the process share both.
std::mutex preparedMutex;
std::unordered_map<PGconn*, std::unordered_map<std::string, std::string>> preparedByConnection;

std::optional<std::string> preparedName(PGconn* conn, const std::string& sql) {
  std::lock_guard lock(preparedMutex);
  auto& map = preparedByConnection[conn];
  const auto it = map.find(sql);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Needed wherever a session ends: PQreset starts a new server session without the old prepared
// statements, and after PQfinish a new connection may get the same address and would inherit names
// it never prepared.
void forgetPrepared(PGconn* conn) {
  std::lock_guard lock(preparedMutex);
  preparedByConnection.erase(conn);
}

}  // namespace

// Works without a result too: the message then comes from the connection, and the state becomes
// 08006 (connection failure), which statusOfSqlState turns into 503.
PgError errorOf(const PGresult* r, PGconn* conn) {
  PgError e;
  e.sqlState = field(r, PG_DIAG_SQLSTATE);
  e.message = field(r, PG_DIAG_MESSAGE_PRIMARY);
  e.details = field(r, PG_DIAG_MESSAGE_DETAIL);
  e.hint = field(r, PG_DIAG_MESSAGE_HINT);
  if (e.message.empty()) e.message = conn ? PQerrorMessage(conn) : "database failure";
  if (e.sqlState.empty()) e.sqlState = "08006";
  return e;
}

Pool::Pool(std::string conninfo, std::size_t size) : conninfo_(std::move(conninfo)), size_(size) {}

void Pool::setStartupOptions(std::string options) {
  std::lock_guard lock(mutex_);
  options_ = std::move(options);
}

// With empty options the second key is null and ends the list after dbname. The caller owns the
// connection and must check its status, since a failed attempt also returns an object.
PGconn* Pool::connect() const {
  // The connection string comes first and expands; options given here replace any it names.
  const char* keys[] = {"dbname", options_.empty() ? nullptr : "options", nullptr};
  const char* values[] = {conninfo_.c_str(), options_.empty() ? nullptr : options_.c_str(), nullptr};
  return PQconnectdbParams(keys, values, 1);
}

// Closes the idle connections only. A Lease keeps a reference to its pool, so every lease must be
// gone before the pool is.
Pool::~Pool() {
  for (PGconn* c : idle_) {
    forgetPrepared(c);
    PQfinish(c);
  }
}

// Blocks while no connection is idle and size_ are already open. The most recently returned
// connection is reused first.
std::unique_ptr<Pool::Lease> Pool::acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !idle_.empty() || total_ < size_; });
  PGconn* conn = nullptr;
  if (!idle_.empty()) {
    conn = idle_.back();
    idle_.pop_back();
  } else {
    // Counted before the lock goes: with size_ 4 and total_ 3, a second thread then sees 4 and
    // waits instead of opening a fifth. Connecting happens unlocked so that a slow handshake does
    // not hold up other threads.
    ++total_;
    lock.unlock();
    conn = connect();
  }
  // The prepared names go before the reset, because the new session knows none of them.
  if (PQstatus(conn) != CONNECTION_OK) {
    forgetPrepared(conn);
    PQreset(conn);
  }
  return std::make_unique<Lease>(*this, conn);
}

// A broken connection goes back to the idle list as well and still counts in total_; the acquire
// that picks it up resets it.
void Pool::release(PGconn* conn) {
  // A request that ended inside a transaction must not hand it to the next one.
  if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_IDLE) Result(PQexec(conn, "rollback"));
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(conn);
  }
  available_.notify_one();
}

// The set-up, the statement and (without a commit check) the commit go to the server in one
// pipeline: one round trip per request instead of three.
StatementOutcome runAs(PGconn* conn, const Caller& caller, const std::string& sql, const std::vector<std::string>& params,
                       const std::function<bool(const std::optional<std::string>&)>& commit) {
  StatementOutcome out;
  // SET ROLE takes no bind parameter, so the role becomes part of the SQL text. Only these three
  // fixed names can get there: a caller role of "postgres" runs as "anon".
  const std::string role = caller.role == "service_role" ? "service_role"
                           : caller.role == "authenticated" ? "authenticated"
                                                            : "anon";
  const std::string claims = caller.claims.dump();
  const std::vector<const char*> setup{claims.c_str(), caller.sub.c_str(), role.c_str()};
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p.c_str());
  const std::string setRole = "set local role " + role;

  if (PQenterPipelineMode(conn) != 1) {
    out.error = PgError{"08006", PQerrorMessage(conn), "", ""};
    return out;
  }
  int sent = 0;
  // Counts only what was queued, because the loop below reads one result per counted query. A send
  // that fails shows up in the count check near the end.
  auto send = [&](const char* text, const std::vector<const char*>& args) {
    if (PQsendQueryParams(conn, text, static_cast<int>(args.size()), nullptr, args.data(), nullptr, nullptr, 0) == 1) ++sent;
  };
  send("begin", {});
  send(setRole.c_str(), {});
  send("select set_config('request.jwt.claims', $1, true), set_config('request.jwt.claim.sub', $2, true), "
       "set_config('request.jwt.claim.role', $3, true)",
       setup);
  const auto prepared = preparedName(conn, sql);
  std::optional<std::string> preparing;
  if (!prepared) {
    std::lock_guard lock(preparedMutex);
    auto& map = preparedByConnection[conn];
    static std::size_t lastName = 0;
    // The counter is shared by all connections, so a name such as "zs7" is given out once per
    // process. With 500 texts on record for this connection, a new one is sent unprepared instead.
    if (map.size() < kMaxPrepared) preparing = "zs" + std::to_string(++lastName);
  }
  // Position of the statement among the results: begin is 0, the role 1, the claims 2, so the
  // statement is 3, or 4 when a prepare goes before it.
  int statementIndex = 3;
  bool prepareOk = false;
  if (prepared || preparing) {
    if (preparing) {
      if (PQsendPrepare(conn, preparing->c_str(), sql.c_str(), static_cast<int>(values.size()), nullptr) == 1) ++sent;
      statementIndex = 4;
    }
    const std::string& name = prepared ? *prepared : *preparing;
    if (PQsendQueryPrepared(conn, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0) == 1) {
      ++sent;
    }
  } else {
    send(sql.c_str(), values);
  }
  if (!commit) send("commit", {});
  // After an error the server skips everything up to this sync, a queued commit included.
  PQpipelineSync(conn);
  // Results come in order: one result (then a null) per query, then the sync marker.
  for (int i = 0; i < sent; ++i) {
    Result r(PQgetResult(conn));
    if (!r) continue;
    const auto status = PQresultStatus(r.get());
    // Only the first error counts; the queries behind it come back as PGRES_PIPELINE_ABORTED and
    // would hide the cause.
    if (status == PGRES_FATAL_ERROR && !out.error) out.error = errorOf(r.get(), conn);
    if (preparing && i == statementIndex - 1 && status == PGRES_COMMAND_OK) prepareOk = true;
    // No rows and a NULL both leave the value absent without an error.
    if (i == statementIndex && status == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0) {
      const int column = PQnfields(r.get()) - 1;
      if (!PQgetisnull(r.get(), 0, column)) out.value = PQgetvalue(r.get(), 0, column);
    }
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
  }
  // The sync marker must be read as well, since libpq refuses to leave pipeline mode while results
  // are pending.
  while (PGresult* r = PQgetResult(conn)) {
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) break;
  }
  PQexitPipelineMode(conn);
  // A pipelined commit can fail (a deferred constraint, say) after the statement's value was
  // already read; that value was never stored, so it goes.
  if (out.error) out.value.reset();
  // Recorded even if the statement then failed, because a prepared statement belongs to the
  // session and outlasts a rollback. A failed prepare is not recorded, or later calls would use a
  // name the server does not know.
  if (preparing && prepareOk) {
    std::lock_guard lock(preparedMutex);
    preparedByConnection[conn][sql] = *preparing;
  }
  // Catches sends that failed without any error result. A prepared statement with a pipelined
  // commit needs 4 + 2 = 6 sends; with a commit check the commit is not among them, so 5 are
  // enough.
  if (sent < statementIndex + (commit ? 1 : 2) && !out.error) out.error = PgError{"08006", PQerrorMessage(conn), "", ""};
  const bool open = PQtransactionStatus(conn) != PQTRANS_IDLE;
  // The callback runs only after success and while the transaction is still open. If it refuses,
  // the work rolls back, but the outcome keeps its value and carries no error.
  if (out.error || (commit && !commit(out.value))) {
    if (open) Result(PQexec(conn, "rollback"));
    return out;
  }
  if (commit) {
    Result end(PQexec(conn, "commit"));
    if (!ok(end.get())) {
      out.value.reset();
      out.error = errorOf(end.get(), conn);
    }
  }
  return out;
}

namespace {

// Sends the statements as one pipeline and fills their outcomes; returns how many it sent.
// Each statement runs in the implicit transaction that ends at its own sync, with the caller's role
// and claims set local to it: a statement that fails rolls back at its sync and leaves nothing open,
// so the statements behind it run as if it had not been there.
std::size_t pipelineReads(PGconn* conn, const std::vector<CallerStatement>& statements,
                          std::vector<StatementOutcome>& out) {
  const std::size_t n = statements.size();
  if (PQenterPipelineMode(conn) != 1) return 0;
  std::size_t sent = 0;
  for (; sent < n; ++sent) {
    const auto& s = statements[sent];
    const std::string role = s.caller.role == "service_role"    ? "service_role"
                             : s.caller.role == "authenticated" ? "authenticated"
                                                                : "anon";
    const std::string claims = s.caller.claims.dump();
    const std::vector<const char*> setup{claims.c_str(), s.caller.sub.c_str(), role.c_str()};
    std::vector<const char*> values;
    for (const auto& p : s.params) values.push_back(p.c_str());
    // The last argument `true` limits each setting to the transaction, so nothing reaches the next
    // caller. A statement that writes fails with 25006, which statusOfSqlState maps to 405.
    const bool ok =
        PQsendQueryParams(conn,
                          "select set_config('transaction_read_only', 'on', true), set_config('role', $3, true), "
                          "set_config('request.jwt.claims', $1, true), set_config('request.jwt.claim.sub', $2, true), "
                          "set_config('request.jwt.claim.role', $3, true)",
                          3, nullptr, setup.data(), nullptr, nullptr, 0) == 1 &&
        PQsendQueryParams(conn, s.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                          0) == 1 &&
        PQpipelineSync(conn) == 1;
    // `sent` counts only statements whose set-up, text and sync were all queued; runReadsAs gives
    // the others an error.
    if (!ok) break;
  }
  for (std::size_t i = 0; i < sent; ++i) {
    // The set-up, the statement; then the sync.
    for (int q = 0; q < 2; ++q) {
      Result r(PQgetResult(conn));
      if (!r) continue;
      const auto status = PQresultStatus(r.get());
      // When the set-up fails, the statement behind it is reported as aborted; the first error is
      // kept because it names the cause.
      if ((status == PGRES_FATAL_ERROR || status == PGRES_PIPELINE_ABORTED) && !out[i].error) {
        out[i].error = errorOf(r.get(), conn);
      }
      if (q == 1 && status == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0) {
        const int column = PQnfields(r.get()) - 1;
        if (!PQgetisnull(r.get(), 0, column)) out[i].value = PQgetvalue(r.get(), 0, column);
      }
      while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
    }
    while (PGresult* r = PQgetResult(conn)) {
      const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (sync) break;
    }
    if (out[i].error) out[i].value.reset();
  }
  PQexitPipelineMode(conn);
  if (PQtransactionStatus(conn) != PQTRANS_IDLE) Result(PQexec(conn, "rollback"));
  return sent;
}

}  // namespace

// Outcomes stand in the order of the statements, one for each, whether or not it could be sent.
std::vector<StatementOutcome> runReadsAs(PGconn* conn, const std::vector<CallerStatement>& statements) {
  std::vector<StatementOutcome> out(statements.size());
  const std::size_t sent = pipelineReads(conn, statements, out);
  // Those that could not be sent (a lost connection) fail with the connection's error.
  for (std::size_t i = sent; i < statements.size(); ++i) out[i].error = PgError{"08006", PQerrorMessage(conn), "", ""};
  return out;
}

// Runs outside any explicit transaction, so on an idle connection a successful statement commits
// by itself. A command that returns no rows gives empty `rows` and no error.
Rows runOwner(PGconn* conn, const std::string& sql, const std::vector<std::string>& params) {
  Rows out;
  Result r = exec(conn, sql, params);
  if (!ok(r.get())) {
    out.error = errorOf(r.get(), conn);
    return out;
  }
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    std::vector<std::optional<std::string>> row;
    for (int j = 0; j < PQnfields(r.get()); ++j) {
      // NULL becomes an absent value, so callers can tell it from an empty text.
      if (PQgetisnull(r.get(), i, j)) {
        row.emplace_back();
      } else {
        row.emplace_back(PQgetvalue(r.get(), i, j));
      }
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace zedevid::backend
