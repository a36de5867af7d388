/*
 * Runs SQL through libpq and turns results into strings, with each result freed by its handle.
 * `rows` and `value` go through `ranPgStatement`, which reports a refused statement as a test
 * failure, while `refusal` calls `runPgStatement` directly because there an error is the expected
 * answer.
 */
#include "support/backend/pg_connection.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <memory>

namespace zedevid::testing {

namespace {

using PgResultHandle = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Without parameters through the simple protocol, which takes several statements at once (a
// migration file, "begin; set local role anon").
PgResultHandle runPgStatement(PGconn* conn, const std::string& sql, const std::vector<std::string>& params) {
  if (params.empty()) return PgResultHandle(PQexec(conn, sql.c_str()), &PQclear);
  // These pointers borrow from `params`, which outlives the call, so no text is copied.
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p.c_str());
  return PgResultHandle(
      PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
      &PQclear);
}

// The result of a statement that ran; a refused one fails the test and answers null.
PgResultHandle ranPgStatement(PGconn* conn, const std::string& sql, const std::vector<std::string>& params) {
  auto result = runPgStatement(conn, sql, params);
  // libpq reports a null result as a fatal error, so a missing result also takes the failure path
  // below.
  const auto status = PQresultStatus(result.get());
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return result;
  // Without a connection there is no result, and the reason is the connection's.
  const char* reason = result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn);
  // This failure does not end the test function, so callers must handle the null handle that
  // follows.
  ADD_FAILURE() << reason << "\n" << sql.substr(0, 200);
  return PgResultHandle(nullptr, &PQclear);
}

}  // namespace

PgConnection::PgConnection(const std::string& connectionInfo) : conn_(PQconnectdb(connectionInfo.c_str())) {}

// A failed connection attempt also leaves an object to free, so this runs whether or not
// `connected` was true.
PgConnection::~PgConnection() { PQfinish(conn_); }

bool PgConnection::connected() const { return PQstatus(conn_) == CONNECTION_OK; }

std::string PgConnection::error() const { return PQerrorMessage(conn_); }

std::vector<PgRow> PgConnection::rows(const std::string& sql, const std::vector<std::string>& params) {
  const auto result = ranPgStatement(conn_, sql, params);
  std::vector<PgRow> out;
  if (!result) return out;
  for (int i = 0; i < PQntuples(result.get()); ++i) {
    PgRow row;
    // libpq gives an empty string for NULL, so a caller that must tell the two apart needs
    // `value`, which checks `PQgetisnull`.
    for (int j = 0; j < PQnfields(result.get()); ++j) row.emplace_back(PQgetvalue(result.get(), i, j));
    out.push_back(std::move(row));
  }
  return out;
}

std::optional<std::string> PgConnection::value(const std::string& sql, const std::vector<std::string>& params) {
  const auto result = ranPgStatement(conn_, sql, params);
  if (!result || PQntuples(result.get()) == 0 || PQnfields(result.get()) == 0 || PQgetisnull(result.get(), 0, 0)) {
    return std::nullopt;
  }
  return std::string(PQgetvalue(result.get(), 0, 0));
}

std::string PgConnection::refusal(const std::string& sql) {
  const auto result = runPgStatement(conn_, sql, {});
  // A successful result has no SQLSTATE field, and the null pointer becomes the empty string.
  const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
  return state != nullptr ? state : "";
}

std::optional<std::string> pgValue(const std::string& connectionInfo, const std::string& sql,
                                   const std::vector<std::string>& params) {
  // The connection closes on return, so session settings and open transactions do not carry over
  // to the next call.
  PgConnection conn(connectionInfo);
  return conn.value(sql, params);
}

void pgExec(const std::string& connectionInfo, const std::string& sql, const std::vector<std::string>& params) {
  PgConnection conn(connectionInfo);
  conn.rows(sql, params);
}

}  // namespace zedevid::testing
