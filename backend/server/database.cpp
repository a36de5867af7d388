#include "database.h"

#include <stdexcept>

namespace zedevid::backend {
namespace {

std::string field(const PGresult* r, int code) {
  const char* v = r ? PQresultErrorField(r, code) : nullptr;
  return v ? v : "";
}

std::string literal(PGconn* conn, const std::string& text) {
  char* quoted = PQescapeLiteral(conn, text.data(), text.size());
  if (!quoted) throw std::runtime_error("cannot quote a literal");
  std::string out(quoted);
  PQfreemem(quoted);
  return out;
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
  for (PGconn* c : idle_) PQfinish(c);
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
  if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
  return std::make_unique<Lease>(*this, conn);
}

void Pool::release(PGconn* conn) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(conn);
  }
  available_.notify_one();
}

StatementOutcome runAs(PGconn* conn, const Caller& caller, const std::string& sql, const std::vector<std::string>& params,
                       const std::function<bool(const std::optional<std::string>&)>& commit) {
  StatementOutcome out;
  const std::string role = caller.role == "service_role" ? "service_role"
                           : caller.role == "authenticated" ? "authenticated"
                                                            : "anon";
  const std::string setup = "begin; set local role " + role + "; select set_config('request.jwt.claims', " +
                            literal(conn, caller.claims.dump()) + ", true), set_config('request.jwt.claim.sub', " +
                            literal(conn, caller.sub) + ", true), set_config('request.jwt.claim.role', " +
                            literal(conn, role) + ", true)";
  Result begin(PQexec(conn, setup.c_str()));
  if (!ok(begin.get())) {
    out.error = errorOf(begin.get(), conn);
    Result(PQexec(conn, "rollback"));
    return out;
  }
  Result r = exec(conn, sql, params);
  if (!ok(r.get())) {
    out.error = errorOf(r.get(), conn);
    Result(PQexec(conn, "rollback"));
    return out;
  }
  if (PQntuples(r.get()) > 0 && PQnfields(r.get()) > 0) {
    const int column = PQnfields(r.get()) - 1;
    if (!PQgetisnull(r.get(), 0, column)) out.value = PQgetvalue(r.get(), 0, column);
  }
  if (commit && !commit(out.value)) {
    Result(PQexec(conn, "rollback"));
    return out;
  }
  Result end(PQexec(conn, "commit"));
  if (!ok(end.get())) {
    out.value.reset();
    out.error = errorOf(end.get(), conn);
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
