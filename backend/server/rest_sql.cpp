/*
 * Translates REST-style row requests, realtime filters and function calls into one SQL statement
 * each, with its parameters. The query text is first cut into parts by small parsers, then a
 * Builder that lives for one statement checks names against the schema and writes the SQL. Values
 * from the client go into the parameter list and appear in the SQL only as $1, $2 and so on, while
 * names are written out only after a check. Input that does not fit ends in a RequestError with an
 * HTTP status and a code. The row being read or written has the alias t0 throughout, and the
 * pieces of SQL rely on that.
 */
#include "rest_sql.h"

#include "bounded_json.h"

#include <algorithm>
#include <set>

namespace zedevid::backend {
namespace {

using nlohmann::json;

// Accepts 1 to 63 letters, digits and underscores, not starting with a digit; PostgreSQL cuts
// longer names at 63 bytes by default. As no quote can pass, quoteName() has nothing to escape.
// The casts to unsigned char matter, since the character tests are undefined for negative values.
bool isPlainName(const std::string& name) {
  if (name.empty() || name.size() > 63) return false;
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

RequestError badRequest(const std::string& message, const std::string& code = "PGRST100") {
  return RequestError(400, code, message);
}

// Splits at commas outside parentheses and double quotes.
std::vector<std::string> splitTopLevel(const std::string& text) {
  // For example, a,b(c,d),"x,y" gives three parts: a, b(c,d) and "x,y". Quotes and backslashes
  // stay in the parts, so a caller that wants the bare text runs unquote() on them. An empty text
  // gives one empty part, not none.
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      current.push_back(c);
      // The character after a backslash is copied unexamined, so that an escaped quote does not
      // end the quoted stretch.
      if (c == '\\' && i + 1 < text.size()) {
        current.push_back(text[++i]);
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Tested at every step and not only at the end, because ")(" would come out balanced.
    if (depth < 0) throw badRequest("Unbalanced parentheses in \"" + text + "\"");
    if (c == ',' && depth == 0) {
      parts.push_back(current);
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  if (depth != 0 || quoted) throw badRequest("Unbalanced parentheses or quotes in \"" + text + "\"");
  parts.push_back(current);
  return parts;
}

// Text without a quote at both ends comes back unchanged. Otherwise the outer quotes go and each
// backslash gives way to the character after it: "a\"b" becomes a"b.
std::string unquote(const std::string& text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return text;
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    // The bound keeps the closing quote out of reach: a backslash directly before it is copied as
    // itself.
    if (text[i] == '\\' && i + 2 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// An array literal of PostgreSQL from list elements, each quoted.
std::string arrayLiteral(const std::vector<std::string>& elements) {
  std::string out = "{";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) out.push_back(',');
    out.push_back('"');
    for (const char c : elements[i]) {
      // Only the quote and the backslash are special inside a quoted element; commas, braces and
      // the word NULL are plain text there. The elements a and b"c give {"a","b\"c"}, and an empty
      // list gives {}.
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out + "}";
}

// One item of a select list. The default is the star, which has no name; the children are filled
// only for an embedded relation and are select items themselves, so lists nest.
struct SelectItem {
  enum class Kind { star, column, embed } kind = Kind::star;
  std::string name;
  std::string alias;
  std::vector<SelectItem> children;
};

// An item has the form alias:name or alias:name(children), with the alias optional. For example,
// writer:users!key(id,name) becomes an embed of users under the alias writer with the children id
// and name. An empty text means the star, so users() embeds all columns.
std::vector<SelectItem> parseSelect(const std::string& text) {
  std::vector<SelectItem> items;
  if (text.empty()) {
    items.push_back({});
    return items;
  }
  for (std::string part : splitTopLevel(text)) {
    if (part.empty()) throw badRequest("Empty item in the select list");
    SelectItem item;
    const auto open = part.find('(');
    // Only the text before the parenthesis is searched for an alias, a cast or a hint, so that
    // those of the children are left to the recursive call.
    std::string head = open == std::string::npos ? part : part.substr(0, open);
    // The first colon marks an alias unless it begins a cast: day:created_at has the alias day,
    // while created_at::date has none.
    if (const auto colon = head.find(':'); colon != std::string::npos && head.compare(colon, 2, "::") != 0) {
      item.alias = head.substr(0, colon);
      head = head.substr(colon + 1);
    }
    // A cast and a hint after "!" are accepted but cut off here; neither reaches the SQL.
    if (const auto cast = head.find("::"); cast != std::string::npos) head = head.substr(0, cast);
    if (const auto bang = head.find('!'); bang != std::string::npos) head = head.substr(0, bang);
    if (open != std::string::npos) {
      if (part.back() != ')') throw badRequest("Malformed embedded select \"" + part + "\"");
      item.kind = SelectItem::Kind::embed;
      item.name = head;
      item.children = parseSelect(part.substr(open + 1, part.size() - open - 2));
    } else if (head == "*") {
      item.kind = SelectItem::Kind::star;
    } else {
      item.kind = SelectItem::Kind::column;
      item.name = head;
    }
    if (item.kind != SelectItem::Kind::star && !isPlainName(item.name)) {
      throw badRequest("Invalid name \"" + item.name + "\" in the select list");
    }
    if (!item.alias.empty() && !isPlainName(item.alias)) throw badRequest("Invalid alias \"" + item.alias + "\"");
    items.push_back(std::move(item));
  }
  return items;
}

// Gathers the SQL pieces and parameters of one statement. Each piece carries the numbers of its
// own parameters, so pieces may be joined in another order than they were built, but pieces of two
// Builders must not be mixed. It holds the schema by reference, so the schema must outlive it.
class Builder {
 public:
  explicit Builder(const Schema& schema) : schema_(schema) {}

  std::string param(std::string value) {
    params_.push_back(std::move(value));
    // The size after the push is the number, as PostgreSQL counts parameters from 1.
    return "$" + std::to_string(params_.size());
  }
  // Empties the Builder's list, so it comes last, once every piece of the SQL is built.
  std::vector<std::string> takeParams() { return std::move(params_); }

  void requireTable(const std::string& table) const {
    if (!schema_.tables.count(table)) {
      throw RequestError(404, "42P01", "relation \"public." + table + "\" does not exist");
    }
  }

  void requireColumn(const std::string& table, const std::string& name) const {
    if (!schema_.column(table, name)) {
      throw RequestError(400, "42703", "column " + table + "." + name + " does not exist");
    }
  }

  // The JSON of row `alias` of `table` with the select items, embedded relations included.
  std::string projection(const std::string& table, const std::string& alias, const std::vector<SelectItem>& items,
                         int depth) {
    // The outer row has depth 0 and each embed adds one, so four levels of embedding pass and a
    // fifth is refused.
    if (depth > 4) throw badRequest("Embedded selects are nested too deeply");
    std::vector<std::string> parts;
    for (const auto& item : items) {
      switch (item.kind) {
        case SelectItem::Kind::star:
          parts.push_back(alias + ".*");
          break;
        case SelectItem::Kind::column:
          requireColumn(table, item.name);
          parts.push_back(alias + "." + quoteName(item.name) + " as " +
                          quoteName(item.alias.empty() ? item.name : item.alias));
          break;
        case SelectItem::Kind::embed:
          parts.push_back(embed(table, alias, item, depth) + " as " +
                          quoteName(item.alias.empty() ? item.name : item.alias));
          break;
      }
    }
    // The inner select has no table of its own and reads the row of the enclosing query, so it
    // gives exactly one row. Its column names, aliases included, become the keys of the JSON
    // object.
    return "(select row_to_json(x) from (select " + join(parts, ", ") + ") x)";
  }

  // Each query entry that is not one of the reserved words is taken as a filter, and all of them
  // must hold. The same column may come twice: age=gte.18 and age=lt.65 give a range. With no
  // filter the result is "true", so that the text can always follow "where".
  std::string conditions(const std::string& table, const std::string& alias, const QueryParams& query) {
    std::vector<std::string> out;
    for (const auto& [key, value] : query) {
      if (key == "select" || key == "order" || key == "limit" || key == "offset" || key == "columns" ||
          key == "on_conflict") {
        continue;
      }
      if (key == "or" || key == "and" || key == "not.or" || key == "not.and") {
        out.push_back(group(table, alias, key, value));
        continue;
      }
      out.push_back(condition(table, alias, key, value));
    }
    return out.empty() ? "true" : join(out, " and ");
  }

  // Each term is a column followed by words after dots, such as created_at.desc. The column must
  // be in the schema and the other words are matched against a fixed set, so no client text
  // reaches the SQL unchecked.
  std::string ordering(const std::string& table, const std::string& alias, const std::string& order) {
    std::vector<std::string> terms;
    for (const auto& term : splitTopLevel(order)) {
      std::vector<std::string> bits;
      std::size_t start = 0;
      while (true) {
        const auto dot = term.find('.', start);
        bits.push_back(term.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
      }
      requireColumn(table, bits[0]);
      std::string sql = alias + "." + quoteName(bits[0]);
      bool nullsSet = false;
      for (std::size_t i = 1; i < bits.size(); ++i) {
        if (bits[i] == "asc") sql += " asc";
        else if (bits[i] == "desc") sql += " desc";
        else if (bits[i] == "nullsfirst") sql += " nulls first", nullsSet = true;
        else if (bits[i] == "nullslast") sql += " nulls last", nullsSet = true;
        else throw badRequest("Invalid ordering \"" + term + "\"");
      }
      // PostgreSQL puts nulls first in a descending order by default; this puts them last in both
      // directions unless the term says otherwise.
      if (!nullsSet) sql += " nulls last";
      terms.push_back(sql);
    }
    return join(terms, ", ");
  }

  static std::string join(const std::vector<std::string>& parts, const std::string& glue) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) out += glue;
      out += parts[i];
    }
    return out;
  }

 private:
  // Writes a related table as a subselect tied to the outer row by the schema's relations, of
  // which the first that fits is used. Children come as an array, which is [] when there are none;
  // a parent comes as one object, or null when no row matches. For a table related to itself both
  // directions fit, and the children win.
  std::string embed(const std::string& table, const std::string& alias, const SelectItem& item, int depth) {
    requireTable(item.name);
    // A fresh alias for each embed keeps the inner row apart from the outer one, even when both
    // come from the same table. The count starts at t1 because t0 is the main row.
    const std::string inner = "t" + std::to_string(++aliasCount_);
    for (const auto& r : schema_.relations) {
      if (r.childTable == item.name && r.parentTable == table) {  // one to many
        return "(select coalesce(json_agg(" + projection(item.name, inner, item.children, depth + 1) +
               "), '[]'::json) from public." + quoteName(item.name) + " " + inner + " where " + inner + "." +
               quoteName(r.childColumn) + " = " + alias + "." + quoteName(r.parentColumn) + ")";
      }
    }
    for (const auto& r : schema_.relations) {
      if (r.childTable == table && r.parentTable == item.name) {  // many to one
        return "(select " + projection(item.name, inner, item.children, depth + 1) + " from public." +
               quoteName(item.name) + " " + inner + " where " + inner + "." + quoteName(r.parentColumn) + " = " +
               alias + "." + quoteName(r.childColumn) + ")";
      }
    }
    throw RequestError(400, "PGRST200",
                       "Could not find a relationship between '" + table + "' and '" + item.name + "' in the schema cache");
  }

  // Handles a list joined by "or" or "and", with nested groups by recursion. For example, or with
  // (age.lt.18,name.eq.Ann) becomes (t0."age" < $1 or t0."name" = $2). Inside a group the column
  // is separated by a dot instead of an equals sign.
  std::string group(const std::string& table, const std::string& alias, const std::string& key, const std::string& value) {
    const bool negate = key.rfind("not.", 0) == 0;
    const std::string op = negate ? key.substr(4) : key;
    if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
      throw badRequest("\"" + key + "\" needs a parenthesised list");
    }
    std::vector<std::string> out;
    for (const auto& part : splitTopLevel(value.substr(1, value.size() - 2))) {
      std::string p = part;
      bool n = false;
      // Only a "not." directly before a nested group is taken off here. A negated single filter
      // has it after the column, as in age.not.eq.5, and condition() deals with it.
      if (p.rfind("not.", 0) == 0 && (p.compare(4, 4, "and(") == 0 || p.compare(4, 3, "or(") == 0)) {
        n = true;
        p = p.substr(4);
      }
      if (p.rfind("and(", 0) == 0 || p.rfind("or(", 0) == 0) {
        const auto open = p.find('(');
        // The recursive call receives the same shape as a top-level entry: the operator, with
        // "not." put back, as the key and the parenthesised list as the value.
        out.push_back(group(table, alias, (n ? "not." : "") + p.substr(0, open), p.substr(open)));
        continue;
      }
      const auto dot = p.find('.');
      if (dot == std::string::npos) throw badRequest("Invalid filter \"" + p + "\"");
      out.push_back(condition(table, alias, p.substr(0, dot), p.substr(dot + 1)));
    }
    // The parentheses keep the group whole when it is joined to others, since "and" binds tighter
    // than "or".
    const std::string sql = "(" + join(out, op == "or" ? " or " : " and ") + ")";
    return negate ? "not " + sql : sql;
  }

  // Turns one filter of the form operator.value, optionally after "not.", into SQL. For example,
  // the column age with not.gte.18 gives not (t0."age" >= $1) and the parameter 18. The column is
  // checked and quoted, the operator comes from a fixed set, and the value goes to the parameters.
  std::string condition(const std::string& table, const std::string& alias, const std::string& column,
                        std::string expression) {
    if (!isPlainName(column)) throw badRequest("Invalid filter column \"" + column + "\"");
    requireColumn(table, column);
    const std::string col = alias + "." + quoteName(column);
    bool negate = false;
    if (expression.rfind("not.", 0) == 0) {
      negate = true;
      expression = expression.substr(4);
    }
    const auto dot = expression.find('.');
    if (dot == std::string::npos) throw badRequest("Invalid filter \"" + column + "=" + expression + "\"");
    const std::string op = expression.substr(0, dot);
    // The split is at the first dot only, so the value may hold dots itself: eq.1.5 compares with
    // 1.5.
    const std::string value = expression.substr(dot + 1);
    std::string sql;
    static const std::map<std::string, std::string> comparisons{{"eq", "="},  {"neq", "<>"}, {"gt", ">"},
                                                                {"gte", ">="}, {"lt", "<"},  {"lte", "<="}};
    if (const auto it = comparisons.find(op); it != comparisons.end()) {
      sql = col + " " + it->second + " " + param(value);
    } else if (op == "like" || op == "ilike") {
      std::string pattern = value;
      // The client's wildcard is "*", so Jo* is sent as Jo%. A "%" or "_" in the value keeps its
      // pattern meaning. The cast to text below lets columns of other types be matched too.
      std::replace(pattern.begin(), pattern.end(), '*', '%');
      sql = col + "::text " + (op == "like" ? "like " : "ilike ") + param(pattern);
    } else if (op == "is") {
      // SQL takes a keyword after "is" and no parameter, so only these four words are accepted and
      // written out.
      if (value == "null") sql = col + " is null";
      else if (value == "true") sql = col + " is true";
      else if (value == "false") sql = col + " is false";
      else if (value == "unknown") sql = col + " is unknown";
      else throw badRequest("Invalid \"is\" value \"" + value + "\"");
    } else if (op == "in") {
      if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
        throw badRequest("\"in\" needs a parenthesised list");
      }
      std::vector<std::string> elements;
      const std::string inner = value.substr(1, value.size() - 2);
      // An empty list must stay empty and match no row. Splitting it would give one empty element,
      // which a number column, for one, could not take.
      if (!inner.empty()) {
        for (const auto& e : splitTopLevel(inner)) elements.push_back(unquote(e));
      }
      // The whole list travels as one parameter: in.(1,2) gives = any($1) with {"1","2"}.
      sql = col + " = any(" + param(arrayLiteral(elements)) + ")";
    } else if (op == "cs" || op == "cd" || op == "ov") {
      // The value is passed on as the client wrote it, so it must already be a literal that
      // PostgreSQL can read for the column, such as {a,b} for an array.
      sql = col + (op == "cs" ? " @> " : op == "cd" ? " <@ " : " && ") + param(value);
    } else {
      throw badRequest("Unknown filter operator \"" + op + "\"");
    }
    // Negating a comparison with null is still null, so a row with a null in the column matches
    // neither eq.5 nor not.eq.5.
    return negate ? "not (" + sql + ")" : sql;
  }

  const Schema& schema_;
  std::vector<std::string> params_;
  int aliasCount_ = 0;
};

// The first entry wins when a key is repeated. A key that is present with no value gives an empty
// string, which is not the same as an absent key.
std::optional<std::string> queryValue(const QueryParams& query, const std::string& key) {
  for (const auto& [k, v] : query) {
    if (k == key) return v;
  }
  return std::nullopt;
}

long long parseCount(const std::string& text, const std::string& what) {
  try {
    std::size_t used = 0;
    const long long n = std::stoll(text, &used);
    // stoll stops at the first character that is no digit, so "10abc" would pass as 10 without the
    // length test. This throw, like stoll's own for overflow or missing digits, is caught below
    // and answered with status 400.
    if (used != text.size() || n < 0) throw std::invalid_argument(what);
    return n;
  } catch (const std::exception&) {
    throw badRequest("Invalid " + what + " \"" + text + "\"");
  }
}

json parseBody(const std::string& body) {
  try {
    // An empty body counts as {}, so a function without parameters can be called with no body. The
    // branches for writes refuse it further on, as it names no column.
    return body.empty() ? json::object() : parseClientJson(body);
  } catch (const JsonTooDeep&) {
    throw RequestError(400, "PGRST102", "The JSON body is nested more than " + std::to_string(kMaxClientJsonDepth) +
                                            " levels deep");
  } catch (const std::exception&) {
    throw RequestError(400, "PGRST102", "Empty or invalid json");
  }
}

// The columns a write names: those of "columns" when given, else the keys of the rows, in
// first-seen order; each must be a column of the table.
std::vector<std::string> writeColumns(Builder& b, const std::string& table, const json& rows, const QueryParams& query) {
  std::vector<std::string> columns;
  std::set<std::string> seen;
  // With an explicit list, keys of the rows that are not in it are not written.
  if (const auto listed = queryValue(query, "columns")) {
    for (const auto& c : splitTopLevel(*listed)) {
      const std::string name = unquote(c);
      // PostgreSQL refuses a column named twice in a write, so repeats are dropped.
      if (seen.insert(name).second) columns.push_back(name);
    }
  } else {
    for (const auto& row : rows) {
      for (const auto& [key, v] : row.items()) {
        if (seen.insert(key).second) columns.push_back(key);
      }
    }
  }
  for (const auto& c : columns) {
    if (!isPlainName(c)) throw badRequest("Invalid column name \"" + c + "\"");
    try {
      // The plain "no such column" failure is replaced by the code and text meant for writes.
      b.requireColumn(table, c);
    } catch (const RequestError&) {
      throw RequestError(400, "PGRST204", "Could not find the '" + c + "' column of '" + table + "' in the schema cache");
    }
  }
  return columns;
}

// Selects the requested columns of the rows that a write returned, as one JSON array. The source
// named by "from" must provide the alias t0, since the projection refers to it.
std::string answer(Builder& b, const std::string& table, const std::string& from, const QueryParams& query) {
  const auto items = parseSelect(queryValue(query, "select").value_or("*"));
  return "select coalesce(json_agg(" + b.projection(table, "t0", items, 0) + "), '[]'::json) from " + from;
}

}  // namespace

// The pointer leads into the schema's own list and holds only while that list is unchanged. It is
// null for an unknown table as well as for an unknown column.
const Column* Schema::column(const std::string& table, const std::string& name) const {
  const auto it = tables.find(table);
  if (it == tables.end()) return nullptr;
  for (const auto& c : it->second) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Checks the name before quoting it, so it may be called on client input. The quotes keep
// upper-case letters as they are and allow reserved words such as order.
std::string quoteName(const std::string& name) {
  if (!isPlainName(name)) throw badRequest("Invalid name \"" + name + "\"");
  return "\"" + name + "\"";
}

// Reading gives one JSON value: the array of rows, or the pair of total and rows when a count is
// asked for. The writes run inside a "with" clause named t0, from which the answer is then
// selected; only an insert that need not be read back is sent bare. The table is checked first, so
// the branches can use its name freely.
Statement buildRowStatement(const Schema& schema, const RowRequest& request) {
  Builder b(schema);
  b.requireTable(request.table);
  const std::string table = "public." + quoteName(request.table);
  Statement st;
  if (request.method == "GET") {
    const auto items = parseSelect(queryValue(request.query, "select").value_or("*"));
    // Filters, order and limit work on whole rows inside, and the projection is applied outside.
    // So columns that are not selected can still be filtered and sorted on, and the limit counts
    // rows instead of the single aggregated result.
    std::string inner = "select t0.* from " + table + " t0 where " + b.conditions(request.table, "t0", request.query);
    if (const auto order = queryValue(request.query, "order")) inner += " order by " + b.ordering(request.table, "t0", *order);
    if (const auto limit = queryValue(request.query, "limit")) inner += " limit " + std::to_string(parseCount(*limit, "limit"));
    if (const auto offset = queryValue(request.query, "offset")) {
      inner += " offset " + std::to_string(parseCount(*offset, "offset"));
    }
    st.sql = "select coalesce(json_agg(" + b.projection(request.table, "t0", items, 0) + "), '[]'::json) from (" + inner +
             ") t0";
    // The conditions are built a second time and add their parameters again: with one filter the
    // page uses $1 and the count uses $2, both with the same value.
    if (request.count) {
      // The rows that match the filters, before limit and offset: [total, rows].
      st.sql = "select json_build_array((select count(*) from " + table + " t0 where " +
               b.conditions(request.table, "t0", request.query) + "), (" + st.sql + "))";
    }
  } else if (request.method == "POST") {
    json rows = parseBody(request.body);
    if (rows.is_object()) rows = json::array({rows});
    if (!rows.is_array() || rows.empty()) throw RequestError(400, "PGRST102", "Empty or invalid json");
    for (const auto& row : rows) {
      if (!row.is_object()) throw RequestError(400, "PGRST102", "All object keys must match");
    }
    const auto columns = writeColumns(b, request.table, rows, request.query);
    if (columns.empty()) throw RequestError(400, "PGRST102", "No columns to write");
    std::vector<std::string> tuples;
    for (const auto& row : rows) {
      // The whole row is one parameter that all its cells share.
      const std::string p = b.param(row.dump());
      std::vector<std::string> cells;
      for (const auto& c : columns) {
        // The database converts the JSON to the column's type. A column missing from this row gets
        // its default, while an explicit null is written as null: with columns a and b, the row
        // {"a":null} gives null for a and the default for b.
        cells.push_back(row.contains(c) ? "(json_populate_record(null::" + table + ", " + p + "::json))." + quoteName(c)
                                        : "default");
      }
      tuples.push_back("(" + Builder::join(cells, ", ") + ")");
    }
    std::vector<std::string> quoted;
    for (const auto& c : columns) quoted.push_back(quoteName(c));
    std::string sql = "insert into " + table + " as t0 (" + Builder::join(quoted, ", ") + ") values " +
                      Builder::join(tuples, ", ");
    // If both flags are set, ignoring duplicates wins: conflicting rows are skipped and not
    // updated.
    if (request.upsert || request.ignoreDuplicates) {
      std::vector<std::string> target;
      if (const auto conflict = queryValue(request.query, "on_conflict")) {
        for (const auto& c : splitTopLevel(*conflict)) {
          const std::string name = unquote(c);
          b.requireColumn(request.table, name);
          target.push_back(quoteName(name));
        }
      } else {
        const auto pk = schema.primaryKeys.find(request.table);
        if (pk == schema.primaryKeys.end()) throw badRequest("The table has no primary key to upsert on");
        for (const auto& c : pk->second) target.push_back(quoteName(c));
      }
      sql += " on conflict (" + Builder::join(target, ", ") + ")";
      if (request.ignoreDuplicates) {
        sql += " do nothing";
      } else {
        std::vector<std::string> sets;
        // "excluded" is PostgreSQL's name for the row that could not be inserted, so the existing
        // row takes the new values of the written columns and keeps the others.
        for (const auto& c : columns) sets.push_back(quoteName(c) + " = excluded." + quoteName(c));
        sql += " do update set " + Builder::join(sets, ", ");
      }
    }
    if (request.ignoreDuplicates) {
      // A row skipped for a conflict with a row the caller cannot read is no duplicate of theirs:
      // the request fails as a conflict, and `201 []` never says that someone else's row exists.
      std::vector<std::string> target;
      if (const auto conflict = queryValue(request.query, "on_conflict")) {
        for (const auto& c : splitTopLevel(*conflict)) target.push_back(quoteName(unquote(c)));
      } else {
        // The lookup cannot fail here, because a table without a primary key was refused above.
        for (const auto& c : schema.primaryKeys.at(request.table)) target.push_back(quoteName(c));
      }
      // The rows are passed once more as a single array, so that the check below can go through
      // them by key.
      const std::string all = b.param(rows.dump());
      std::vector<std::string> given, inserted, visible;
      for (const auto& c : target) {
        const std::string value = "(json_populate_record(null::" + table + ", r))." + c;
        // A row with a missing or null key column is left out of the check: its final key is not
        // in the body, or is a null.
        given.push_back(value + " is not null");
        inserted.push_back("x." + c + " = " + value);
        visible.push_back("v." + c + " = " + value);
      }
      // A key counts as hidden when it is neither among the rows just inserted nor among those the
      // caller can read. Say ids 1, 2 and 3 are sent: 1 is inserted, 2 exists and is readable, 3
      // was skipped and cannot be seen, so only 3 is listed. Both tests are needed, because a read
      // of the table in the same statement does not see the rows this insert added.
      const std::string hidden =
          "hidden as (select 1 from json_array_elements(" + all + "::json) r where " + Builder::join(given, " and ") +
          " and not exists (select 1 from t0 x where " + Builder::join(inserted, " and ") + ")" +
          " and not exists (select 1 from " + table + " v where " + Builder::join(visible, " and ") + "))";
      const std::string refusal = "zedevid_private.hidden_conflict(" + b.param(request.table) + ")";
      // The insert runs even if nothing reads its rows. Without a read-back the "case" has no
      // "else" and gives null when no row is hidden.
      st.sql = "with t0 as (" + sql + " returning t0.*), " + hidden + " select case when exists (select 1 from hidden) then " +
               refusal + (request.readBack ? " else (" + answer(b, request.table, "t0", request.query) + ")" : "") +
               " end";
    } else {
      st.sql = request.readBack ? "with t0 as (" + sql + " returning t0.*) " + answer(b, request.table, "t0", request.query)
                                : sql;
    }
  } else if (request.method == "PATCH") {
    const json values = parseBody(request.body);
    if (!values.is_object() || values.empty()) throw RequestError(400, "PGRST102", "Empty or invalid json");
    // The empty query means that the keys of the body decide what is written; a "columns" entry in
    // the request has no effect on an update.
    const auto columns = writeColumns(b, request.table, json::array({values}), {});
    // The body takes $1 and the filters follow: {"name":"Ann"} with id=eq.5 sets "name" from $1
    // where t0."id" = $2.
    const std::string p = b.param(values.dump());
    std::vector<std::string> sets;
    for (const auto& c : columns) {
      sets.push_back(quoteName(c) + " = (json_populate_record(null::" + table + ", " + p + "::json))." + quoteName(c));
    }
    st.sql = "with t0 as (update " + table + " t0 set " + Builder::join(sets, ", ") + " where " +
             b.conditions(request.table, "t0", request.query) + " returning t0.*) " +
             answer(b, request.table, "t0", request.query);
  } else if (request.method == "DELETE") {
    // The deleted rows come back as they were, since "returning" hands them over before they are
    // gone.
    st.sql = "with t0 as (delete from " + table + " t0 where " + b.conditions(request.table, "t0", request.query) +
             " returning t0.*) " + answer(b, request.table, "t0", request.query);
  } else {
    throw RequestError(405, "PGRST117", "Unsupported HTTP method: " + request.method);
  }
  st.params = b.takeParams();
  return st;
}

// Builds the read and throws it away: what counts is that it throws for the same filters that the
// later read would refuse.
void checkChangeFilter(const Schema& schema, const std::string& table, const std::string& filter) {
  buildChangeRead(schema, table, nlohmann::json::object(), {filter});
}

// Reads one row together with a list of truth values, one per filter and in the same order, so
// position i of "match" belongs to filters[i]. The filters are not in the "where", so one read
// serves bindings that disagree about the row.
Statement buildChangeRead(const Schema& schema, const std::string& table, const nlohmann::json& key,
                          const std::vector<std::string>& filters) {
  Builder b(schema);
  b.requireTable(table);
  std::vector<std::string> matches;
  for (const auto& filter : filters) {
    const auto eq = filter.find('=');
    if (eq == std::string::npos) throw badRequest("Invalid filter \"" + filter + "\"");
    const std::string expression = filter.substr(eq + 1);
    // The operator ends at the first dot, so not.eq.5 gives "not", which is not in the set and is
    // refused.
    const std::string op = expression.substr(0, expression.find('.'));
    // The operators the hosted realtime interface filters on.
    static const std::set<std::string> allowed{"eq", "neq", "lt", "lte", "gt", "gte", "in"};
    if (!allowed.count(op)) throw badRequest("Unsupported filter operator \"" + op + "\"");
    // A comparison with a null column is null; the coalesce turns it into a plain false.
    matches.push_back("coalesce(" + b.conditions(table, "t0", {{filter.substr(0, eq), expression}}) + ", false)");
  }
  std::vector<std::string> where;
  // Key columns are compared as text, with strings taken without their JSON quotes: after one
  // filter, the key {"id":7} adds t0."id"::text = $2 with the parameter 7.
  for (const auto& [column, value] : key.items()) {
    b.requireColumn(table, column);
    where.push_back("t0." + quoteName(column) + "::text = " + b.param(value.is_string() ? value.get<std::string>() : value.dump()));
  }
  Statement st;
  // An empty key gives "where false": no row is read, though the statement still holds the filters
  // and their parameters.
  st.sql = "select json_build_object('row', row_to_json(t0), 'match', json_build_array(" + Builder::join(matches, ", ") +
           ")) from public." + quoteName(table) + " t0 where " + (where.empty() ? "false" : Builder::join(where, " and "));
  st.params = b.takeParams();
  return st;
}

// Calls a function with its arguments by name, each cast to the type the schema lists for it.
// Parameters that the body leaves out are not mentioned in the call, which leaves their defaults
// to the database. The result is shaped into JSON by what the function returns.
Statement buildRpcStatement(const Schema& schema, const std::string& function, const std::string& body) {
  const auto it = schema.functions.find(function);
  json args = parseBody(body);
  if (!args.is_object()) throw RequestError(400, "PGRST102", "The parameters must be a JSON object");
  // Shared by two failures, an unknown function and an argument name it does not have; the text
  // lists the names that were sent.
  auto notFound = [&] {
    std::vector<std::string> names;
    for (const auto& [k, v] : args.items()) names.push_back(k);
    return RequestError(404, "PGRST202",
                        "Could not find the function public." + function + "(" + Builder::join(names, ", ") +
                            ") in the schema cache");
  };
  if (it == schema.functions.end()) throw notFound();
  const Function& f = it->second;
  Builder b(schema);
  std::vector<std::string> named;
  for (const auto& [key, value] : args.items()) {
    const auto pos = std::find(f.argNames.begin(), f.argNames.end(), key);
    if (pos == f.argNames.end()) throw notFound();
    // The two lists run in parallel. The type text goes into the SQL as it stands, and it comes
    // from the schema, not from the client.
    const std::string& type = f.argTypes[static_cast<std::size_t>(pos - f.argNames.begin())];
    std::string text;
    // Null is handled first because a dump would send the word null, which a json parameter would
    // take as a JSON null and not as an SQL one.
    if (value.is_null()) {
      named.push_back(quoteName(key) + " => null::" + type);
      continue;
    }
    if (type == "json" || type == "jsonb" || !value.is_string()) {
      // A JSON parameter needs the dumped form: the string a is sent as "a" with its quotes, while
      // a text parameter gets the bare a. Numbers and booleans are dumped for either.
      text = (type == "json" || type == "jsonb") ? value.dump() : (value.is_string() ? value.get<std::string>() : value.dump());
    } else {
      text = value.get<std::string>();
    }
    // For other types an array becomes a PostgreSQL literal: [1,2] for an integer[] parameter is
    // sent as {"1","2"}.
    if (value.is_array() && type != "json" && type != "jsonb") {
      std::vector<std::string> elements;
      for (const auto& e : value) elements.push_back(e.is_string() ? e.get<std::string>() : e.dump());
      text = arrayLiteral(elements);
    }
    named.push_back(quoteName(key) + " => " + b.param(text) + "::" + type);
  }
  const std::string call = "public." + quoteName(function) + "(" + Builder::join(named, ", ") + ")";
  Statement st;
  // A set gives an array, which is [] when it is empty. A function that returns one row uses the
  // second form instead, which gives a bare object.
  if (f.returnsSet || f.returnsRow) {
    st.sql = "select coalesce(json_agg(" + std::string(f.returnsRow ? "row_to_json(r)" : "to_json(r.*)") +
             "), '[]'::json) from " + call + " r";
    if (!f.returnsSet) st.sql = "select row_to_json(r) from " + call + " r";
  } else if (f.returnsVoid) {
    // A void result has no JSON form, so the call stands in the first column to be run and the
    // JSON null follows in the second.
    st.sql = "select " + call + ", null::json";
  } else {
    st.sql = "select to_json(" + call + ")";
  }
  st.params = b.takeParams();
  return st;
}

}  // namespace zedevid::backend
