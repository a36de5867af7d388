#include "domain/services/postgrest_request.h"

#include <array>
#include <set>
#include <string_view>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/services/url.h"

namespace zedevid {
namespace {

// Values inside "in.(...)" and array literals are quoted when they hold a character of the
// grammar, so that a value can never split into two or close the list.
std::string listElement(const Json& value) {
  if (!value.is_string()) return postgrestValueText(value);
  const std::string& text = value.get_ref<const std::string&>();
  bool needsQuotes = text.empty();
  for (const char c : text) {
    if (c == ',' || c == '(' || c == ')' || c == '{' || c == '}' || c == '"' || c == '\\' || c == ':' ||
        c == '.' || c == ' ') {
      needsQuotes = true;
    }
  }
  if (!needsQuotes) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string joinElements(const Json& list) {
  std::string out;
  for (const auto& v : list) {
    if (!out.empty()) out.push_back(',');
    out += listElement(v);
  }
  return out;
}

// For a list of rows, the union of their keys in first-seen order, so that rows without some key
// take the column default instead of the backend refusing the batch.
std::optional<std::string> columnsOf(const Json& values) {
  if (!values.is_array()) return std::nullopt;
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (const auto& row : values) {
    if (!row.is_object()) continue;
    for (const auto& [key, v] : row.items()) {
      if (seen.insert(key).second) keys.push_back(key);
    }
  }
  std::string out;
  for (const auto& k : keys) {
    if (!out.empty()) out.push_back(',');
    out += "\"" + k + "\"";
  }
  return out;
}

// Query parameters that are not row filters; a filter on a column of one of these names would be
// read as something else (or overwritten), and "or"/"and"/"not" start logic trees.
constexpr std::array<std::string_view, 9> kReservedNames{"select", "order",  "limit", "offset", "columns",
                                                        "on_conflict", "or", "and", "not"};

bool isModifier(const std::string& key) {
  return key == "select" || key == "order" || key == "limit" || key == "offset" || key == "columns" ||
         key == "on_conflict";
}

void requireFilterColumn(const std::string& column) {
  if (column.empty()) throw ArgumentError("A filter needs a column name");
  for (const auto name : kReservedNames) {
    if (column == name) throw ArgumentError("\"" + column + "\" is a reserved query parameter and cannot be filtered on");
  }
  if (column.rfind("not.", 0) == 0) throw ArgumentError("\"" + column + "\" cannot be filtered on");
}

// The REST grammar reads "*" in a pattern as "%". A star of the caller's text is sent escaped, so it
// can never act as a wildcard (the grammar has no literal star: the escaped form matches only a
// literal percent sign, which narrows the filter instead of widening it). Escapes the caller wrote
// stay as they are, and a trailing lone backslash is escaped.
std::string wirePattern(const std::string& pattern) {
  std::string out;
  out.reserve(pattern.size() + 4);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      out.push_back('\\');
      out.push_back(i + 1 < pattern.size() ? pattern[++i] : '\\');
    } else if (c == '*') {
      out += "\\*";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string escapeLikeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (const char c : text) {
    if (c == '\\' || c == '%' || c == '_' || c == '*') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string postgrestValueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "null";
  return encodeJson(value);
}

std::string cleanSelectColumns(const std::string& columns) {
  std::string out;
  bool quoted = false;
  for (const char c : columns) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) continue;
    out.push_back(c);
  }
  return out;
}

PostgrestRequest::PostgrestRequest(std::string method, std::string table, bool rpc)
    : method_(std::move(method)), table_(std::move(table)), rpc_(rpc) {}

PostgrestRequest PostgrestRequest::select(const std::string& table, const std::string& columns) {
  PostgrestRequest r("GET", table, false);
  r.setParam("select", cleanSelectColumns(columns));
  return r;
}

PostgrestRequest PostgrestRequest::insert(const std::string& table, const Json& values) {
  PostgrestRequest r("POST", table, false);
  r.body_ = encodeJson(values);
  if (auto cols = columnsOf(values)) r.setParam("columns", *cols);
  return r;
}

PostgrestRequest PostgrestRequest::upsert(const std::string& table, const Json& values,
                                          const std::optional<std::string>& onConflict) {
  PostgrestRequest r("POST", table, false);
  r.body_ = encodeJson(values);
  r.prefer_.push_back("resolution=merge-duplicates");
  if (onConflict) r.setParam("on_conflict", *onConflict);
  if (auto cols = columnsOf(values)) r.setParam("columns", *cols);
  return r;
}

PostgrestRequest PostgrestRequest::update(const std::string& table, const Json& values) {
  PostgrestRequest r("PATCH", table, false);
  r.body_ = encodeJson(values);
  return r;
}

PostgrestRequest PostgrestRequest::remove(const std::string& table) { return PostgrestRequest("DELETE", table, false); }

PostgrestRequest PostgrestRequest::rpc(const std::string& function, const Json& params) {
  PostgrestRequest r("POST", function, true);
  r.body_ = encodeJson(params.is_null() ? Json::object() : params);
  return r;
}

PostgrestRequest& PostgrestRequest::returning(const std::string& columns) {
  setParam("select", cleanSelectColumns(columns));
  prefer_.push_back("return=representation");
  return *this;
}

PostgrestRequest& PostgrestRequest::filter(const std::string& column, const std::string& expression) {
  requireFilterColumn(column);
  query_.emplace_back(column, expression);
  return *this;
}

int PostgrestRequest::filterCount() const {
  int n = 0;
  for (const auto& [k, v] : query_) {
    if (!isModifier(k)) ++n;
  }
  return n;
}

PostgrestRequest& PostgrestRequest::eq(const std::string& c, const Json& v) { return filter(c, "eq." + postgrestValueText(v)); }
PostgrestRequest& PostgrestRequest::neq(const std::string& c, const Json& v) { return filter(c, "neq." + postgrestValueText(v)); }
PostgrestRequest& PostgrestRequest::gt(const std::string& c, const Json& v) { return filter(c, "gt." + postgrestValueText(v)); }
PostgrestRequest& PostgrestRequest::gte(const std::string& c, const Json& v) { return filter(c, "gte." + postgrestValueText(v)); }
PostgrestRequest& PostgrestRequest::lt(const std::string& c, const Json& v) { return filter(c, "lt." + postgrestValueText(v)); }
PostgrestRequest& PostgrestRequest::lte(const std::string& c, const Json& v) { return filter(c, "lte." + postgrestValueText(v)); }
PostgrestRequest& PostgrestRequest::like(const std::string& c, const std::string& p) {
  return filter(c, "like." + wirePattern(p));
}
PostgrestRequest& PostgrestRequest::ilike(const std::string& c, const std::string& p) {
  return filter(c, "ilike." + wirePattern(p));
}
PostgrestRequest& PostgrestRequest::isNull(const std::string& c) { return filter(c, "is.null"); }
PostgrestRequest& PostgrestRequest::notNull(const std::string& c) { return filter(c, "not.is.null"); }

PostgrestRequest& PostgrestRequest::contains(const std::string& column, const Json& value) {
  if (value.is_array()) return filter(column, "cs.{" + joinElements(value) + "}");
  if (value.is_object()) return filter(column, "cs." + encodeJson(value));
  return filter(column, "cs." + postgrestValueText(value));
}

PostgrestRequest& PostgrestRequest::inList(const std::string& column, const Json& values) {
  if (!values.is_array()) throw ArgumentError("An inList filter needs a list of values (column \"" + column + "\")");
  return filter(column, "in.(" + joinElements(values) + ")");
}

PostgrestRequest& PostgrestRequest::orFilter(const std::string& expression) {
  if (expression.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw ArgumentError("An or filter needs an expression");
  }
  query_.emplace_back("or", "(" + expression + ")");
  return *this;
}

PostgrestRequest& PostgrestRequest::order(const std::string& column, bool ascending, bool nullsFirst) {
  const std::string term = column + (ascending ? ".asc" : ".desc") + (nullsFirst ? ".nullsfirst" : ".nullslast");
  for (auto& [k, v] : query_) {
    if (k == "order") {
      v += "," + term;
      return *this;
    }
  }
  query_.emplace_back("order", term);
  return *this;
}

PostgrestRequest& PostgrestRequest::limit(std::int64_t count) {
  setParam("limit", std::to_string(count));
  return *this;
}

PostgrestRequest& PostgrestRequest::range(std::int64_t from, std::int64_t to) {
  setParam("offset", std::to_string(from));
  setParam("limit", std::to_string(to - from + 1));
  return *this;
}

PostgrestRequest& PostgrestRequest::single() {
  expect_ = Expect::single;
  return *this;
}

PostgrestRequest& PostgrestRequest::maybeSingle() {
  expect_ = Expect::maybeSingle;
  return *this;
}

void PostgrestRequest::setParam(const std::string& key, const std::string& value) {
  for (auto& [k, v] : query_) {
    if (k == key) {
      v = value;
      return;
    }
  }
  query_.emplace_back(key, value);
}

std::string PostgrestRequest::path() const {
  return rpc_ ? "/rest/v1/rpc/" + percentEncode(table_) : "/rest/v1/" + percentEncode(table_);
}

std::string PostgrestRequest::encodedQuery() const {
  std::string out;
  for (const auto& [k, v] : query_) {
    if (!out.empty()) out.push_back('&');
    out += percentEncode(k) + "=" + percentEncode(v);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> PostgrestRequest::headers() const {
  std::vector<std::pair<std::string, std::string>> out;
  // A single object is asked for by media type; zero-or-one is checked on the list instead, so that
  // no rows is an answer rather than an error.
  out.emplace_back("Accept", expect_ == Expect::single ? "application/vnd.pgrst.object+json" : "application/json");
  if (body_) out.emplace_back("Content-Type", "application/json");
  if (!prefer_.empty()) {
    std::string prefer;
    for (const auto& p : prefer_) {
      if (!prefer.empty()) prefer.push_back(',');
      prefer += p;
    }
    out.emplace_back("Prefer", prefer);
  }
  return out;
}

}  // namespace zedevid
