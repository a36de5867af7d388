#pragma once

// Translates requests of the hosted row interface (table paths, filter parameters, select lists
// with embedded relations, writes with returned rows, remote procedures) into one SQL statement
// with its parameters. Names are checked against the schema and quoted; values are always
// parameters, never spliced into the text.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace zedevid::backend {

struct Column {
  std::string name;
  std::string type;
};

struct Relation {
  std::string childTable, childColumn, parentTable, parentColumn;
};

struct Function {
  std::string name;
  std::vector<std::string> argNames;
  std::vector<std::string> argTypes;
  bool returnsSet = false;
  bool returnsRow = false;  // a composite or table result
  bool returnsVoid = false;
};

struct Schema {
  std::map<std::string, std::vector<Column>> tables;
  std::map<std::string, std::vector<std::string>> primaryKeys;
  std::vector<Relation> relations;
  std::map<std::string, Function> functions;

  const Column* column(const std::string& table, const std::string& name) const;
};

// A request the client got wrong: an HTTP status and the row interface's error body.
struct RequestError : std::runtime_error {
  RequestError(int status, std::string code, std::string message, std::string details = {}, std::string hint = {})
      : std::runtime_error(message), status(status), code(std::move(code)), details(std::move(details)),
        hint(std::move(hint)) {}
  int status;
  std::string code;
  std::string details;
  std::string hint;
};

struct Statement {
  std::string sql;  // yields one row with one column: the JSON answer
  std::vector<std::string> params;
};

using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct RowRequest {
  std::string method;  // GET, POST, PATCH, DELETE
  std::string table;
  QueryParams query;
  std::string body;
  bool upsert = false;          // Prefer resolution=merge-duplicates
  bool ignoreDuplicates = false;  // Prefer resolution=ignore-duplicates
  // Prefer return=representation. An insert that asks nothing back needs no read right on the table
  // (the log tables are write-only), so it is run without RETURNING.
  bool readBack = true;
  // Prefer count=exact on a read: the statement yields [total, rows], the total before limit and offset.
  bool count = false;
};

Statement buildRowStatement(const Schema& schema, const RowRequest& request);
Statement buildRpcStatement(const Schema& schema, const std::string& function, const std::string& body);

// The row of `table` that `key` (column to value) names, read again for a realtime subscriber: one
// JSON object {"row": ..., "match": [...]} with, for each of `filters` (the hosted realtime filter
// text "column=op.value"), whether the row matches it. No row when the subscriber may not read it.
Statement buildChangeRead(const Schema& schema, const std::string& table, const nlohmann::json& key,
                          const std::vector<std::string>& filters);
// Throws a RequestError when `filter` is not a realtime filter on a column of `table`.
void checkChangeFilter(const Schema& schema, const std::string& table, const std::string& filter);

// Quotes an identifier after checking that it is a plain name.
std::string quoteName(const std::string& name);

}  // namespace zedevid::backend
