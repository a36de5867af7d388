#pragma once

// libpq connections of the backend server: a small pool, and one request's transaction run with
// the caller's role and token claims so that the row rules of the database apply.

#include <libpq-fe.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zedevid::backend {

struct PgError {
  std::string sqlState;
  std::string message;
  std::string details;
  std::string hint;
};

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class Pool {
 public:
  Pool(std::string conninfo, std::size_t size);
  ~Pool();

  class Lease {
   public:
    Lease(Pool& pool, PGconn* conn) : pool_(pool), conn_(conn) {}
    ~Lease() { pool_.release(conn_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return conn_; }

   private:
    Pool& pool_;
    PGconn* conn_;
  };

  std::unique_ptr<Lease> acquire();
  const std::string& conninfo() const { return conninfo_; }
  // Settings every connection opened from now on starts with (a libpq `options` value, "-c name=value").
  void setStartupOptions(std::string options);
  // A connection of the pool's database with its startup options, outside the pool.
  PGconn* connect() const;

 private:
  void release(PGconn* conn);

  std::string conninfo_;
  std::string options_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<PGconn*> idle_;
  std::size_t total_ = 0;
  std::size_t size_;
};

struct Caller {
  std::string role = "anon";  // anon, authenticated or service_role
  std::string sub;
  nlohmann::json claims = nlohmann::json::object();
};

// Runs `sql` with `params` in a transaction as `caller`: the JSON text of the last column of the
// first row, or the database's error (the transaction then rolls back). `commit` false rolls back
// a successful statement too.
struct StatementOutcome {
  std::optional<std::string> value;  // absent for SQL NULL
  std::optional<PgError> error;
};
StatementOutcome runAs(PGconn* conn, const Caller& caller, const std::string& sql, const std::vector<std::string>& params,
                       const std::function<bool(const std::optional<std::string>&)>& commit = nullptr);

// Runs each read-only statement in a transaction of its own as its caller, all in one pipeline: one
// round trip for many callers (a realtime change read again for each of its subscribers). A failed
// statement fails only its own outcome.
struct CallerStatement {
  Caller caller;
  std::string sql;
  std::vector<std::string> params;
};
std::vector<StatementOutcome> runReadsAs(PGconn* conn, const std::vector<CallerStatement>& statements);

// Runs a statement as the server itself (no role change); rows of text values.
struct Rows {
  std::vector<std::vector<std::optional<std::string>>> rows;
  std::optional<PgError> error;
};
Rows runOwner(PGconn* conn, const std::string& sql, const std::vector<std::string>& params = {});

PgError errorOf(const PGresult* r, PGconn* conn);

}  // namespace zedevid::backend
