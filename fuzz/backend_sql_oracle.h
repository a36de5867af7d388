#pragma once

// For the development backend's fuzz targets: a small schema of every column kind, and the oracle
// that a statement carries no value of the request in its text. Outside its quoted names, a
// statement may hold only the translator's own words, numbers, placeholders that name one of its
// parameters, and the translator's own literals; no statement separator and no comment.

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "rest_sql.h"

namespace zedevid::fuzz {

inline backend::Schema backendSchema() {
  backend::Schema s;
  s.tables["notes"] = {{"id", "text"},          {"user_id", "uuid"}, {"body", "text"},    {"n", "integer"},
                       {"at", "timestamptz"},   {"done", "boolean"}, {"meta", "jsonb"},   {"tags", "text[]"},
                       {"price", "numeric"}};
  s.tables["tags"] = {{"id", "text"}, {"note_id", "text"}, {"label", "text"}};
  s.tables["owners"] = {{"id", "uuid"}, {"name", "text"}};
  s.primaryKeys["notes"] = {"id"};
  s.primaryKeys["tags"] = {"id", "note_id"};
  s.relations.push_back({"tags", "note_id", "notes", "id"});
  s.relations.push_back({"notes", "user_id", "owners", "id"});
  backend::Function f;
  f.name = "add_note";
  f.argNames = {"p_body", "p_tags", "p_meta", "p_n"};
  f.argTypes = {"text", "text[]", "jsonb", "integer"};
  f.returnsRow = true;
  s.functions[f.name] = f;
  backend::Function v;
  v.name = "touch";
  v.returnsVoid = true;
  s.functions[v.name] = v;
  backend::Function set;
  set.name = "list_notes";
  set.argNames = {"p_limit"};
  set.argTypes = {"integer"};
  set.returnsSet = true;
  s.functions[set.name] = set;
  return s;
}

// Whether `statement` keeps every value of the request out of its text.
inline bool valuesAreParameters(const backend::Statement& statement, std::string* why = nullptr) {
  const auto refuse = [why](std::string_view what) {
    if (why) *why = std::string(what);
    return false;
  };
  static const std::set<std::string, std::less<>> words{
      "all",        "and",    "any",       "as",         "asc",      "by",        "coalesce",  "conflict",
      "count",      "delete", "desc",      "distinct",   "do",       "excluded",  "false",     "first",
      "from",       "ilike",  "in",        "insert",     "into",     "is",        "json",      "json_agg",
      "json_build_array",     "json_build_object",       "json_populate_record",  "jsonb",     "last",
      "like",       "limit",  "match",     "not",        "nothing",  "null",      "nulls",     "offset",
      "on",         "or",     "order",     "public",     "r",        "returning", "row",       "row_to_json",
      "select",     "set",    "text",      "to_json",    "true",     "unknown",   "update",    "values",
      "where",      "with",   "x",         "uuid",       "integer",  "timestamptz", "boolean", "numeric",
      "over",       "default", "exists", "case",      "when",       "then",     "else",      "end",       "cast"};
  const std::string_view sql = statement.sql;
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == '"') {  // a quoted name: a plain name, as the translator quotes only those
      const auto close = sql.find('"', i + 1);
      if (close == std::string_view::npos) return refuse(sql.substr(i, 40));
      for (const char n : sql.substr(i + 1, close - i - 1)) {
        if (!(std::isalnum(static_cast<unsigned char>(n)) || n == '_')) return refuse(sql.substr(i, 40));
      }
      i = close + 1;
    } else if (c == '\'') {  // the translator's own literals only
      const auto close = sql.find('\'', i + 1);
      if (close == std::string_view::npos) return refuse(sql.substr(i, 40));
      const std::string_view literal = sql.substr(i + 1, close - i - 1);
      if (literal != "[]" && literal != "row" && literal != "match") return refuse(sql.substr(i, 40));
      i = close + 1;
    } else if (c == '$') {
      std::size_t end = i + 1, n = 0;
      while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end]))) n = n * 10 + (sql[end++] - '0');
      if (end == i + 1 || n == 0 || n > statement.params.size()) return refuse(sql.substr(i, 40));
      i = end;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t end = i;
      while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) ++end;
      const std::string_view word = sql.substr(i, end - i);
      const bool alias = word.size() > 1 && word[0] == 't' &&
                         word.find_first_not_of("0123456789", 1) == std::string_view::npos;
      if (!alias && !words.count(word)) return refuse(sql.substr(i, 40));
      i = end;
    } else if (c == ';' || (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') ||
               (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') || static_cast<unsigned char>(c) >= 0x80 ||
               c == '\\') {
      return refuse(sql.substr(i, 40));
    } else {
      ++i;
    }
  }
  return true;
}

// Traps with the statement and the place that broke the rule.
inline void requireValuesAsParameters(const backend::Statement& statement) {
  std::string why;
  if (valuesAreParameters(statement, &why)) return;
  std::fprintf(stderr, "a value in the statement's text at \"%s\":\n%s\n", why.c_str(), statement.sql.c_str());
  __builtin_trap();
}

}  // namespace zedevid::fuzz
