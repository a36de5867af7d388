#pragma once

// One request of the backend's REST row interface, in its documented query grammar: the table or
// procedure, the select list, filters as query parameters ("status=eq.active"), ordering, limit and
// range, and the headers that ask for returned rows, merge-upserts or a single object.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>

namespace zedevid {

class PostgrestRequest {
 public:
  enum class Expect { rows, single, maybeSingle };

  static PostgrestRequest select(const std::string& table, const std::string& columns = "*");
  // `values` is one row map or a list of them.
  static PostgrestRequest insert(const std::string& table, const Json& values);
  static PostgrestRequest upsert(const std::string& table, const Json& values,
                                 const std::optional<std::string>& onConflict = std::nullopt);
  static PostgrestRequest update(const std::string& table, const Json& values);
  static PostgrestRequest remove(const std::string& table);
  static PostgrestRequest rpc(const std::string& function, const Json& params);

  // After a write: return the affected rows with these columns.
  PostgrestRequest& returning(const std::string& columns = "*");

  // Filters, each one query parameter in call order; the backend combines them with "and". An empty
  // column, or one named like a reserved parameter ("select", "order", "limit", "offset", "columns",
  // "on_conflict", "or", "and", "not"), fails with ArgumentError.
  PostgrestRequest& eq(const std::string& column, const Json& value);
  PostgrestRequest& neq(const std::string& column, const Json& value);
  PostgrestRequest& gt(const std::string& column, const Json& value);
  PostgrestRequest& gte(const std::string& column, const Json& value);
  PostgrestRequest& lt(const std::string& column, const Json& value);
  PostgrestRequest& lte(const std::string& column, const Json& value);
  // `%` and `_` are the pattern's wildcards and a backslash escapes the next character; a `*` is an
  // ordinary character (see `escapeLikeText` for text a user typed).
  PostgrestRequest& like(const std::string& column, const std::string& pattern);
  PostgrestRequest& ilike(const std::string& column, const std::string& pattern);
  PostgrestRequest& isNull(const std::string& column);
  PostgrestRequest& notNull(const std::string& column);
  // Containment: a list becomes an array literal, a map a JSON document, a text a range literal.
  PostgrestRequest& contains(const std::string& column, const Json& value);
  // `values` must be a list; its texts are quoted where the list grammar needs it.
  PostgrestRequest& inList(const std::string& column, const Json& values);
  // A raw "or" expression in the backend's filter grammar, without the enclosing parentheses; a
  // blank one fails with ArgumentError.
  PostgrestRequest& orFilter(const std::string& expression);

  // Modifiers.
  PostgrestRequest& order(const std::string& column, bool ascending, bool nullsFirst = false);
  PostgrestRequest& limit(std::int64_t count);
  // Rows `from` to `to`, both counted from 0 and included.
  PostgrestRequest& range(std::int64_t from, std::int64_t to);
  PostgrestRequest& single();
  PostgrestRequest& maybeSingle();

  const std::string& method() const { return method_; }
  // "/rest/v1/<table>" or "/rest/v1/rpc/<function>".
  std::string path() const;
  const std::vector<std::pair<std::string, std::string>>& query() const { return query_; }
  // The query string, percent-encoded, without "?".
  std::string encodedQuery() const;
  std::vector<std::pair<std::string, std::string>> headers() const;
  const std::optional<std::string>& body() const { return body_; }
  Expect expect() const { return expect_; }
  const std::string& table() const { return table_; }
  bool isRpc() const { return rpc_; }
  // The row filters in the query as it stands: every parameter but the modifiers.
  int filterCount() const;

 private:
  PostgrestRequest(std::string method, std::string table, bool rpc);
  PostgrestRequest& filter(const std::string& column, const std::string& expression);
  void setParam(const std::string& key, const std::string& value);

  std::string method_;
  std::string table_;
  bool rpc_ = false;
  std::vector<std::pair<std::string, std::string>> query_;
  std::vector<std::string> prefer_;
  std::optional<std::string> body_;
  Expect expect_ = Expect::rows;
};

// The text of a filter value: texts as they are, numbers in the system's form, true/false, null.
std::string postgrestValueText(const Json& value);
// User text for a like/ilike pattern, matched literally: `\`, `%`, `_` and `*` escaped. The caller
// adds its own wildcards ("%" + escapeLikeText(text) + "%").
std::string escapeLikeText(std::string_view text);
// A select list without the blanks outside double quotes.
std::string cleanSelectColumns(const std::string& columns);

}  // namespace zedevid
