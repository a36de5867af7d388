#pragma once

// Statements on the development database as its owner, for tests that seed rows or read what the
// program wrote: a connection from a libpq connection string (DevBackend::db), rows as texts, and
// parameters sent apart from the statement so that no value needs quoting. A statement that fails
// fails the test, with the server's message and the statement's start; it then answers no row.

#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace zedevid::testing {

using PgRow = std::vector<std::string>;

class PgConnection {
 public:
  explicit PgConnection(const std::string& connectionInfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  bool connected() const;
  std::string error() const;

  // Every row of a statement (none for a command), each value as text and NULL as empty; `$1`, `$2`
  // … stand for `params`.
  std::vector<PgRow> rows(const std::string& sql, const std::vector<std::string>& params = {});
  // The first value of the first row: none without a row, or when it is NULL.
  std::optional<std::string> value(const std::string& sql, const std::vector<std::string>& params = {});
  // The SQLSTATE that a statement is refused with; empty when it runs.
  std::string refusal(const std::string& sql);

 private:
  pg_conn* conn_;
};

// One statement on a connection of its own.
std::optional<std::string> pgValue(const std::string& connectionInfo, const std::string& sql,
                                   const std::vector<std::string>& params = {});
void pgExec(const std::string& connectionInfo, const std::string& sql, const std::vector<std::string>& params = {});

}  // namespace zedevid::testing
