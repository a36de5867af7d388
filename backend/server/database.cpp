#include "database.h"

#include <stdexcept>
#include <unordered_map>

namespace zedevid::backend {
namespace {

std::string field(const PGresult* r, int code) {
  const char* v = r ? PQresultErrorField(r, code) : nullptr;
  return v ? v : "";
}

Result exec(PGconn* conn, const std::string& sql, const std::vector<std::string>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p.c_str());
  return Result(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                             nullptr, 0));
}

bool ok(const PGresult* r) {
  const auto s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Statements prepared on each connection, by their text; a bounded number, so that requests of
// ever new shapes cannot grow it without end.
constexpr std::size_t kMaxPrepared = 500;
std::mutex preparedMutex;
std::unordered_map<PGconn*, std::unordered_map<std::string, std::string>> preparedByConnection;

std::optional<std::string> preparedName(PGconn* conn, const std::string& sql) {
  std::lock_guard lock(preparedMutex);
  auto& map = preparedByConnection[conn];
  const auto it = map.find(sql);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

void forgetPrepared(PGconn* conn) {
  std::lock_guard lock(preparedMutex);
  preparedByConnection.erase(conn);
}

}  // namespace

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

Pool::~Pool() {
  for (PGconn* c : idle_) {
    forgetPrepared(c);
    PQfinish(c);
  }
}

std::unique_ptr<Pool::Lease> Pool::acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !idle_.empty() || total_ < size_; });
  PGconn* conn = nullptr;
  if (!idle_.empty()) {
    conn = idle_.back();
    idle_.pop_back();
  } else {
    ++total_;
    lock.unlock();
    conn = PQconnectdb(conninfo_.c_str());
  }
  if (PQstatus(conn) != CONNECTION_OK) {
    forgetPrepared(conn);
    PQreset(conn);
  }
  return std::make_unique<Lease>(*this, conn);
}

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
    if (map.size() < kMaxPrepared) preparing = "zs" + std::to_string(++lastName);
  }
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
  PQpipelineSync(conn);
  // Results come in order: one result (then a null) per query, then the sync marker.
  for (int i = 0; i < sent; ++i) {
    Result r(PQgetResult(conn));
    if (!r) continue;
    const auto status = PQresultStatus(r.get());
    if (status == PGRES_FATAL_ERROR && !out.error) out.error = errorOf(r.get(), conn);
    if (preparing && i == statementIndex - 1 && status == PGRES_COMMAND_OK) prepareOk = true;
    if (i == statementIndex && status == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0) {
      const int column = PQnfields(r.get()) - 1;
      if (!PQgetisnull(r.get(), 0, column)) out.value = PQgetvalue(r.get(), 0, column);
    }
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
  }
  while (PGresult* r = PQgetResult(conn)) {
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) break;
  }
  PQexitPipelineMode(conn);
  if (out.error) out.value.reset();
  if (preparing && prepareOk) {
    std::lock_guard lock(preparedMutex);
    preparedByConnection[conn][sql] = *preparing;
  }
  if (sent < statementIndex + (commit ? 1 : 2) && !out.error) out.error = PgError{"08006", PQerrorMessage(conn), "", ""};
  const bool open = PQtransactionStatus(conn) != PQTRANS_IDLE;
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

// Sends statements[from...] as one pipeline, a transaction and a sync each, and fills their
// outcomes. Returns the index of the first that failed, or statements.size(): after a failure the
// transactions behind it may have run in its aborted block, so their outcomes do not count.
std::size_t pipelineReads(PGconn* conn, const std::vector<CallerStatement>& statements, std::size_t from,
                          std::vector<StatementOutcome>& out) {
  const std::size_t n = statements.size();
  if (PQenterPipelineMode(conn) != 1) {
    out[from].error = PgError{"08006", PQerrorMessage(conn), "", ""};
    return from;
  }
  std::size_t sent = from;
  for (; sent < n; ++sent) {
    const auto& s = statements[sent];
    const std::string role = s.caller.role == "service_role"    ? "service_role"
                             : s.caller.role == "authenticated" ? "authenticated"
                                                                : "anon";
    const std::string setRole = "set local role " + role;
    const std::string claims = s.caller.claims.dump();
    const std::vector<const char*> setup{claims.c_str(), s.caller.sub.c_str(), role.c_str()};
    std::vector<const char*> values;
    for (const auto& p : s.params) values.push_back(p.c_str());
    const bool ok =
        PQsendQueryParams(conn, "begin read only", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        PQsendQueryParams(conn, setRole.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        PQsendQueryParams(conn,
                          "select set_config('request.jwt.claims', $1, true), set_config('request.jwt.claim.sub', $2, "
                          "true), set_config('request.jwt.claim.role', $3, true)",
                          3, nullptr, setup.data(), nullptr, nullptr, 0) == 1 &&
        PQsendQueryParams(conn, s.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                          0) == 1 &&
        PQsendQueryParams(conn, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 && PQpipelineSync(conn) == 1;
    if (!ok) break;
  }
  std::size_t failed = n;
  for (std::size_t i = from; i < sent; ++i) {
    // begin, role, claims, the statement, commit; then the sync.
    for (int q = 0; q < 5; ++q) {
      Result r(PQgetResult(conn));
      if (!r) continue;
      const auto status = PQresultStatus(r.get());
      if ((status == PGRES_FATAL_ERROR || status == PGRES_PIPELINE_ABORTED) && !out[i].error) {
        out[i].error = errorOf(r.get(), conn);
      }
      if (q == 3 && status == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0) {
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
    if (out[i].error && failed == n) failed = i;
  }
  PQexitPipelineMode(conn);
  if (sent < n && failed == n) {
    failed = sent;
    out[sent].error = PgError{"08006", PQerrorMessage(conn), "", ""};
  }
  if (PQtransactionStatus(conn) != PQTRANS_IDLE) Result(PQexec(conn, "rollback"));
  return failed;
}

}  // namespace

std::vector<StatementOutcome> runReadsAs(PGconn* conn, const std::vector<CallerStatement>& statements) {
  std::vector<StatementOutcome> out(statements.size());
  std::size_t from = 0;
  while (from < statements.size()) {
    const std::size_t failed = pipelineReads(conn, statements, from, out);
    if (failed >= statements.size()) break;
    // The ones behind a failure run again: a failure is rare (a filter value its column cannot take).
    for (std::size_t i = failed + 1; i < statements.size(); ++i) out[i] = StatementOutcome{};
    if (PQstatus(conn) != CONNECTION_OK) {
      for (std::size_t i = failed + 1; i < statements.size(); ++i) out[i].error = out[failed].error;
      break;
    }
    from = failed + 1;
  }
  return out;
}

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
