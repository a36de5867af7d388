// The row interface's translation into SQL, as a table: each request with the statement text and the
// parameters it must give, or the error status and code it must refuse with. Values only ever reach
// the statement as parameters.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "multipart.h"
#include "realtime_bindings.h"
#include "rest_sql.h"

namespace zedevid::backend {
namespace {

using nlohmann::json;

// Gives fixed requests to the SQL builders, the realtime binding parser and the multipart reader,
// and compares what they return with exact expected text, without a database. Every test but the
// multipart one starts from the small schema built here, and a name missing from it must be
// refused. Statements and their parameter lists are checked together, because the position of a
// value in the list has to match its $n in the text. Refusals are expected as a thrown
// RequestError, or as an empty optional from the form reader.
Schema notesSchema() {
  Schema s;
  s.tables["notes"] = {{"id", "text"}, {"user_id", "uuid"}, {"body", "text"}, {"n", "integer"}};
  s.tables["tags"] = {{"id", "text"}, {"note_id", "text"}, {"label", "text"}};
  // The upsert case takes its conflict target from this entry: "on conflict ("id")".
  s.primaryKeys["notes"] = {"id"};
  // Child table and column come first, then the parent's. This is what lets "tags(label)" inside a
  // read of notes become a subquery with t1."note_id" = t0."id".
  s.relations.push_back({"tags", "note_id", "notes", "id"});
  Function f;
  f.name = "add_note";
  f.argNames = {"p_body", "p_tags", "p_meta"};
  // Types pair with the names above by index, and each becomes the cast on its argument, so p_tags
  // is passed as $n::text[].
  f.argTypes = {"text", "text[]", "jsonb"};
  s.functions[f.name] = f;
  Function v;
  v.name = "touch";
  // A void function gets a different statement shape: the call stands alone, followed by
  // null::json, instead of being wrapped in to_json.
  v.returnsVoid = true;
  s.functions[v.name] = v;
  return s;
}

struct RowCase {
  const char* name;
  // Filled by position in the table below. Of the flags after the body, the first turns an insert
  // into an upsert, the third asks for the rows back, and the optional fourth adds the total
  // count.
  RowRequest request;
  std::string sql;  // empty: the request is refused with `status` and `code`
  std::vector<std::string> params;
  int status = 0;
  std::string code = "";
};

// The row object used when a request names no columns. It refers to t0, so every statement that
// embeds it must expose its rows under that alias, whether from a subquery or from a "with t0 as"
// clause.
const std::string kRow = "(select row_to_json(x) from (select t0.*) x)";

// Filter values are bound while page numbers are written into the text: "n=gte.3" gives $1 with
// "3", and limit 5 appears as digits. A like pattern has its star changed, so "a*" is bound as
// "a%". For "in.(a,"b,c")" the quotes keep the comma inside the second element, and the whole list
// travels as one array literal compared with any($1). "is.null" uses no parameter, so the "n.lt.0"
// after it takes $2.
TEST(RestSql, RowRequestsTranslateIntoOneStatementWithTheirValuesAsParameters) {
  const Schema schema = notesSchema();
  // Writes bind the whole JSON object once as $1 and let json_populate_record convert each field
  // to its column's type, so the filter of an update starts at $2. In the counted page the filter
  // is built twice and its value bound twice: the rows use $1 and the count, though it stands
  // first in the text, uses $2. The count leaves out the limit, so it covers all matching rows.
  const std::vector<RowCase> cases{
      {"plain read", {"GET", "notes", {}, "", false, false, true},
       "select coalesce(json_agg(" + kRow + "), '[]'::json) from (select t0.* from public.\"notes\" t0 where true) t0",
       {}},
      {"filters, order and a page",
       {"GET", "notes", {{"n", "gte.3"}, {"body", "like.a*"}, {"order", "n.desc"}, {"limit", "5"}, {"offset", "10"}}, "",
        false, false, true},
       "select coalesce(json_agg(" + kRow +
           "), '[]'::json) from (select t0.* from public.\"notes\" t0 where t0.\"n\" >= $1 and t0.\"body\"::text like $2"
           " order by t0.\"n\" desc nulls last limit 5 offset 10) t0",
       {"3", "a%"}},
      {"a quote in a value stays a parameter",
       {"GET", "notes", {{"body", "eq.x' or '1'='1"}}, "", false, false, true},
       "select coalesce(json_agg(" + kRow +
           "), '[]'::json) from (select t0.* from public.\"notes\" t0 where t0.\"body\" = $1) t0",
       {"x' or '1'='1"}},
      {"in list and a negated or group",
       {"GET", "notes", {{"id", "in.(a,\"b,c\")"}, {"not.or", "(n.is.null,n.lt.0)"}}, "", false, false, true},
       "select coalesce(json_agg(" + kRow +
           "), '[]'::json) from (select t0.* from public.\"notes\" t0 where t0.\"id\" = any($1) and "
           "not (t0.\"n\" is null or t0.\"n\" < $2)) t0",
       {"{\"a\",\"b,c\"}", "0"}},
      {"columns and an embedded child list",
       {"GET", "notes", {{"select", "id,tags(label)"}}, "", false, false, true},
       "select coalesce(json_agg((select row_to_json(x) from (select t0.\"id\" as \"id\", (select "
       "coalesce(json_agg((select row_to_json(x) from (select t1.\"label\" as \"label\") x)), '[]'::json) from "
       "public.\"tags\" t1 where t1.\"note_id\" = t0.\"id\") as \"tags\") x)), '[]'::json) from (select t0.* from "
       "public.\"notes\" t0 where true) t0",
       {}},
      {"insert without reading back", {"POST", "notes", {}, R"({"id":"a","n":1})", false, false, false},
       "insert into public.\"notes\" as t0 (\"id\", \"n\") values ((json_populate_record(null::public.\"notes\", "
       "$1::json)).\"id\", (json_populate_record(null::public.\"notes\", $1::json)).\"n\")",
       {R"({"id":"a","n":1})"}},
      {"upsert on the primary key, read back", {"POST", "notes", {}, R"([{"id":"a"}])", true, false, true},
       "with t0 as (insert into public.\"notes\" as t0 (\"id\") values ((json_populate_record(null::public.\"notes\", "
       "$1::json)).\"id\") on conflict (\"id\") do update set \"id\" = excluded.\"id\" returning t0.*) select "
       "coalesce(json_agg(" + kRow + "), '[]'::json) from t0",
       {R"({"id":"a"})"}},
      {"update by filter", {"PATCH", "notes", {{"id", "eq.a"}}, R"({"body":"b"})", false, false, true},
       "with t0 as (update public.\"notes\" t0 set \"body\" = (json_populate_record(null::public.\"notes\", "
       "$1::json)).\"body\" where t0.\"id\" = $2 returning t0.*) select coalesce(json_agg(" + kRow +
           "), '[]'::json) from t0",
       {R"({"body":"b"})", "a"}},
      {"delete by filter", {"DELETE", "notes", {{"user_id", "eq.u1"}}, "", false, false, true},
       "with t0 as (delete from public.\"notes\" t0 where t0.\"user_id\" = $1 returning t0.*) select "
       "coalesce(json_agg(" + kRow + "), '[]'::json) from t0",
       {"u1"}},
      {"counted page: the total before limit and offset, then the rows",
       {"GET", "notes", {{"n", "gte.3"}, {"limit", "2"}}, "", false, false, true, true},
       "select json_build_array((select count(*) from public.\"notes\" t0 where t0.\"n\" >= $2), (select "
       "coalesce(json_agg(" + kRow + "), '[]'::json) from (select t0.* from public.\"notes\" t0 where t0.\"n\" >= $1"
       " limit 2) t0))",
       {"3", "3"}},
      {"unknown table", {"GET", "secrets", {}, "", false, false, true}, "", {}, 404, "42P01"},
      {"unknown filter column", {"GET", "notes", {{"owner", "eq.1"}}, "", false, false, true}, "", {}, 400, "42703"},
      {"a name that is not plain", {"GET", "notes", {{"select", "id;drop"}}, "", false, false, true}, "", {}, 400,
       "PGRST100"},
      {"unknown operator", {"GET", "notes", {{"n", "regex.x"}}, "", false, false, true}, "", {}, 400, "PGRST100"},
      {"negative limit", {"GET", "notes", {{"limit", "-1"}}, "", false, false, true}, "", {}, 400, "PGRST100"},
      {"unknown write column", {"POST", "notes", {}, R"({"id":"a","role":"x"})", false, false, true}, "", {}, 400,
       "PGRST204"},
      {"body that is not JSON", {"POST", "notes", {}, "{", false, false, true}, "", {}, 400, "PGRST102"},
      {"unsupported method", {"PUT", "notes", {}, "{}", false, false, true}, "", {}, 405, "PGRST117"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No valid statement is empty, so an empty expected text can mark the cases that must throw.
    if (c.sql.empty()) {
      try {
        buildRowStatement(schema, c.request);
        // Reached only if the builder returned normally. The failure is not fatal, so the
        // remaining cases still run.
        ADD_FAILURE() << "not refused";
      } catch (const RequestError& e) {
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.code, c.code);
      }
      continue;
    }
    const Statement st = buildRowStatement(schema, c.request);
    EXPECT_EQ(st.sql, c.sql);
    EXPECT_EQ(st.params, c.params);
  }
}

// Arguments follow the sorted key order of the parsed JSON object, not the declared order, so
// p_meta gets $2 and p_tags $3. Passing them by name keeps that correct. The JSON array
// ["a","b\"c"] is bound as the array literal {"a","b\"c"}.
TEST(RestSql, ProcedureCallsNameTheirArgumentsAndCastEachParameter) {
  const Schema schema = notesSchema();
  struct Case {
    const char* name;
    std::string function;
    std::string body;
    std::string sql;
    std::vector<std::string> params;
    int status = 0;
  };
  // A null is written into the text with its cast and binds nothing, which leaves the parameter
  // list empty. An empty body counts as a call without arguments. An unknown argument is answered
  // with 404 like an unknown procedure, while a body of the wrong shape gives 400.
  const std::vector<Case> cases{
      {"text, array and json arguments", "add_note", R"({"p_body":"hi","p_tags":["a","b\"c"],"p_meta":{"k":1}})",
       "select to_json(public.\"add_note\"(\"p_body\" => $1::text, \"p_meta\" => $2::jsonb, \"p_tags\" => $3::text[]))",
       {"hi", R"({"k":1})", R"({"a","b\"c"})"}},
      {"a null argument is a typed null", "add_note", R"({"p_body":null})",
       "select to_json(public.\"add_note\"(\"p_body\" => null::text))", {}},
      {"void procedure", "touch", "", "select public.\"touch\"(), null::json", {}},
      {"unknown procedure", "drop_all", "{}", "", {}, 404},
      {"unknown argument", "add_note", R"({"p_owner":"x"})", "", {}, 404},
      {"arguments that are not an object", "add_note", "[1]", "", {}, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sql.empty()) {
      try {
        buildRpcStatement(schema, c.function, c.body);
        ADD_FAILURE() << "not refused";
      } catch (const RequestError& e) {
        EXPECT_EQ(e.status, c.status);
      }
      continue;
    }
    const Statement st = buildRpcStatement(schema, c.function, c.body);
    EXPECT_EQ(st.sql, c.sql);
    EXPECT_EQ(st.params, c.params);
  }
}

// A change's row read again for one subscriber: by its key, with one match flag per filter of the
// subscriber's bindings, each the row interface's own condition.
TEST(RestSql, ChangeReadsFindTheRowByItsKeyAndJudgeEachFilter) {
  const Schema schema = notesSchema();
  // The filters are numbered first and the key last, so three filters take $1 to $3 and the key
  // takes $4. Each condition is wrapped in coalesce, because comparing a null column gives null
  // and the match list should hold plain true or false.
  const Statement st = buildChangeRead(schema, "notes", {{"id", "a"}}, {"user_id=eq.u1", "n=in.(1,2)", "n=lt.5"});
  EXPECT_EQ(st.sql,
            "select json_build_object('row', row_to_json(t0), 'match', json_build_array(coalesce(t0.\"user_id\" = $1, "
            "false), coalesce(t0.\"n\" = any($2), false), coalesce(t0.\"n\" < $3, false))) from public.\"notes\" t0 "
            "where t0.\"id\"::text = $4");
  EXPECT_EQ(st.params, (std::vector<std::string>{"u1", "{\"1\",\"2\"}", "5", "a"}));
  // The key column is compared as text, so the number 7 is bound as "7". Without filters the match
  // list is empty, but the row is still read.
  const Statement plain = buildChangeRead(schema, "notes", {{"id", 7}}, {});
  EXPECT_EQ(plain.sql, "select json_build_object('row', row_to_json(t0), 'match', json_build_array()) from "
                       "public.\"notes\" t0 where t0.\"id\"::text = $1");
  EXPECT_EQ(plain.params, std::vector<std::string>{"7"});
}

TEST(RestSql, RealtimeJoinsNumberTheirBindingsAndRefuseWhatTheyCannotServe) {
  const Schema schema = notesSchema();
  // The counter is passed by reference and advanced before use: starting at 40, the two bindings
  // get 41 and 42.
  std::atomic<std::int64_t> ids{40};
  const auto bindings = parseChangeBindings(
      schema,
      json::parse(R"({"postgres_changes":[{"event":"*","schema":"public","table":"notes"},
                                          {"event":"INSERT","schema":"public","table":"tags","filter":"note_id=eq.a"}]})"),
      ids);
  // The confirmation lists the bindings in the order they were asked for, and "filter" appears
  // only where one was given. Keys come out sorted, as the JSON library stores them.
  EXPECT_EQ(confirmedBindings(bindings).dump(),
            R"([{"event":"*","id":41,"schema":"public","table":"notes"},)"
            R"({"event":"INSERT","filter":"note_id=eq.a","id":42,"schema":"public","table":"tags"}])");
  EXPECT_TRUE(bindingTakes(bindings[0], "DELETE"));
  EXPECT_TRUE(bindingTakes(bindings[1], "INSERT"));
  EXPECT_FALSE(bindingTakes(bindings[1], "UPDATE"));
  // A join without a postgres_changes key is valid and simply has no bindings.
  EXPECT_TRUE(parseChangeBindings(schema, json::parse("{}"), ids).empty());
  // The entries go from a wrong JSON shape through unknown tables, schemas and events to bad
  // filters. "body=like.a*" is among them although row reads accept like, so bindings support
  // fewer operators.
  const char* refused[] = {
      R"({"postgres_changes":{"table":"notes"}})",
      R"({"postgres_changes":[1]})",
      R"({"postgres_changes":[{"table":7}]})",
      R"({"postgres_changes":[{"table":"secrets"}]})",
      R"({"postgres_changes":[{"schema":"auth","table":"notes"}]})",
      R"({"postgres_changes":[{"event":"TRUNCATE","table":"notes"}]})",
      R"({"postgres_changes":[{"table":"notes","filter":"owner=eq.1"}]})",
      R"({"postgres_changes":[{"table":"notes","filter":"body=like.a*"}]})",
      R"({"postgres_changes":[{"table":"notes","filter":"no operator"}]})",
  };
  for (const char* config : refused) {
    SCOPED_TRACE(config);
    EXPECT_THROW(parseChangeBindings(schema, json::parse(config), ids), RequestError);
  }
}

TEST(RestSql, MultipartFormsGiveTheirFilePart) {
  // The first part is an ordinary field without a filename. The second has an empty name, so it is
  // the filename that marks it as the file. Its bytes hold "--XyZ" after a bare line feed, which
  // must not count as a delimiter because no carriage return comes before that line feed.
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\nContent-Type: image/png\r\n\r\n"
      "\x89PNG\r\n\x1a\n--XyZ\r\n--XyZ--\r\n";
  const auto file = formFile("multipart/form-data; boundary=XyZ", body);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->contentType, "image/png");
    // The boundary text inside the bytes ends nothing: only a line that starts with it does.
  EXPECT_EQ(file->bytes, "\x89PNG\r\n\x1a\n--XyZ");
  // The media type is matched without regard to case, and quotes around the boundary are removed
  // before it is used.
  const auto quoted = formFile("Multipart/Form-Data; boundary=\"XyZ\"", body);
  ASSERT_TRUE(quoted.has_value());
  EXPECT_EQ(quoted->bytes, file->bytes);
  // The first 80 bytes hold the complete cacheControl part and end a few characters into the
  // second part's headers, so the file part never becomes readable.
  const struct {
    const char* what;
    std::string type;
    std::string body;
  } refused[] = {
      {"not a form", "image/png", body},
      {"no boundary", "multipart/form-data", body},
      {"no file part", "multipart/form-data; boundary=XyZ",
       "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n--XyZ--\r\n"},
      {"cut short", "multipart/form-data; boundary=XyZ", body.substr(0, 80)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // Bad input is reported by an empty optional, not by an exception.
    EXPECT_FALSE(formFile(c.type, c.body).has_value());
  }
}

}  // namespace
}  // namespace zedevid::backend
