// Paths, the REST query grammar the gateway writes, and the client-side tests of stream filters.

#include <gtest/gtest.h>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/services/postgrest_request.h"
#include "domain/services/supabase_query.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace {

TEST(SupabasePath, ParsesTableAndRowId) {
  struct Case {
    const char* path;
    const char* table;
    std::optional<std::string> id;
  };
  const Case cases[] = {
      {"/strategies/", "strategies", std::nullopt},
      {"strategies/abc", "strategies", "abc"},
      {"  strategies  ", "strategies", std::nullopt},
      {"a/b/c", "c", std::nullopt},
      {"a/b/c/d", "c", "d"},
      {"users/u1/strategies/s9", "strategies", "s9"},
  };
  for (const auto& c : cases) {
    const SupabasePath p = parseSupabasePath(c.path);
    EXPECT_EQ(p.table, c.table) << c.path;
    EXPECT_EQ(p.id, c.id) << c.path;
  }
  for (const char* empty : {"", "/", " / "}) {
    try {
      parseSupabasePath(empty);
      ADD_FAILURE() << "no failure for '" << empty << "'";
    } catch (const ArgumentError& e) {
      EXPECT_STREQ(e.what(), "Path cannot be empty");
    }
  }
  EXPECT_EQ(SupabasePaths::strategyByMarket("m1"), "strategies/m1");
}

TEST(PostgrestRequest, WritesEachFilterInTheBackendGrammar) {
  PostgrestRequest r = PostgrestRequest::select("strategies", "*, strategy_reasons(*, composite_conditions(*))");
  r.eq("id", "abc")
      .eq("risk", 1.5)
      .neq("n", 3)
      .gt("a", 1)
      .gte("created_at", "2024-01-01T00:00:00.000Z")
      .lt("b", 2)
      .lte("c", true)
      .like("name", "%trend%")
      .ilike("title", "%Trend%")
      .isNull("deleted_at")
      .notNull("owner")
      .contains("tags", Json::array({"fx", "a,b"}))
      .contains("meta", Json{{"k", 1}})
      .inList("status", Json::array({"active", "paused, or not", 7, "say \"hi\""}))
      .orFilter("user_id.eq.u1,is_public.eq.true")
      .order("created_at", false)
      .order("name", true, true)
      .range(10, 19);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"select", "*,strategy_reasons(*,composite_conditions(*))"},
      {"id", "eq.abc"},
      {"risk", "eq.1.5"},
      {"n", "neq.3"},
      {"a", "gt.1"},
      {"created_at", "gte.2024-01-01T00:00:00.000Z"},
      {"b", "lt.2"},
      {"c", "lte.true"},
      {"name", "like.%trend%"},
      {"title", "ilike.%Trend%"},
      {"deleted_at", "is.null"},
      {"owner", "not.is.null"},
      {"tags", "cs.{fx,\"a,b\"}"},
      {"meta", "cs.{\"k\":1}"},
      {"status", "in.(active,\"paused, or not\",7,\"say \\\"hi\\\"\")"},
      {"or", "(user_id.eq.u1,is_public.eq.true)"},
      {"order", "created_at.desc.nullslast,name.asc.nullsfirst"},
      {"offset", "10"},
      {"limit", "10"},
  };
  EXPECT_EQ(r.query(), expected);
  EXPECT_EQ(r.filterCount(), 15);
  EXPECT_EQ(r.method(), "GET");
  EXPECT_EQ(r.path(), "/rest/v1/strategies");
  EXPECT_FALSE(r.body().has_value());
  // Every reserved byte is percent-encoded, so a value can never start another parameter.
  PostgrestRequest hostile = PostgrestRequest::select("t");
  hostile.eq("name", "x&limit=1000#");
  EXPECT_EQ(hostile.encodedQuery(), "select=%2A&name=eq.x%26limit%3D1000%23");
  EXPECT_THROW(PostgrestRequest::select("t").inList("status", "active"), ArgumentError);
}

TEST(PostgrestRequest, WritesAskForTheirRowsBack) {
  const Json rows = Json::array({Json{{"a", 1}}, Json{{"b", 2}, {"a", 3}}});
  PostgrestRequest insert = PostgrestRequest::insert("logs", rows);
  insert.returning();
  EXPECT_EQ(insert.method(), "POST");
  EXPECT_EQ(insert.query(), (std::vector<std::pair<std::string, std::string>>{{"columns", "\"a\",\"b\""}, {"select", "*"}}));
  EXPECT_EQ(insert.body(), R"([{"a":1},{"b":2,"a":3}])");

  PostgrestRequest upsert = PostgrestRequest::upsert("profiles", Json{{"id", "u1"}}, std::string("id"));
  upsert.returning();
  const auto headers = upsert.headers();
  EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>>{
                         {"Accept", "application/json"},
                         {"Content-Type", "application/json"},
                         {"Prefer", "resolution=merge-duplicates,return=representation"}}));
  EXPECT_EQ(upsert.query(), (std::vector<std::pair<std::string, std::string>>{{"on_conflict", "id"}, {"select", "*"}}));

  PostgrestRequest single = PostgrestRequest::select("t");
  single.single();
  EXPECT_EQ(single.headers().front().second, "application/vnd.pgrst.object+json");
  EXPECT_EQ(PostgrestRequest::rpc("link", Json()).path(), "/rest/v1/rpc/link");
  EXPECT_EQ(PostgrestRequest::rpc("link", Json()).body(), "{}");
}

TEST(StreamFilter, TestsRowsOnTheClient) {
  const Json row = decodeJson(R"({"id":"r1","n":5,"x":2.5,"name":"Trend Follower","tags":["fx","eu"],"meta":null})");
  struct Case {
    const char* what;
    QueryFilter filter;
    bool passes;
  };
  const Case cases[] = {
      {"equals", {"n", FilterType::equals, 5}, true},
      {"equals int and real", {"n", FilterType::equals, 5.0}, true},
      {"equals absent keeps a null column", {"meta", FilterType::equals}, true},
      {"equals absent keeps a missing column", {"missing", FilterType::equals}, true},
      {"equals absent drops a set column", {"n", FilterType::equals}, false},
      {"notEquals", {"n", FilterType::notEquals, 4}, true},
      {"gt numbers", {"x", FilterType::gt, 2}, true},
      {"gte equal", {"n", FilterType::gte, 5}, true},
      {"lt texts by text order", {"name", FilterType::lt, "Z"}, true},
      {"lte", {"n", FilterType::lte, 4}, false},
      {"gt on a missing column", {"missing", FilterType::gt, 1}, false},
      {"gt number against text does not match", {"n", FilterType::gt, "3"}, false},
      {"lt text against number does not match", {"name", FilterType::lt, 10}, false},
      {"like without the percent signs", {"name", FilterType::like, "%Follow%"}, true},
      {"like is case-sensitive", {"name", FilterType::like, "%follow%"}, false},
      {"ilike ignores case", {"name", FilterType::ilike, "%TREND%"}, true},
      {"like on a missing column", {"missing", FilterType::like, "%a%"}, false},
      {"like on a number", {"n", FilterType::like, "5"}, false},
      {"contains every element", {"tags", FilterType::contains, Json::array({"fx", "eu"})}, true},
      {"contains a missing element", {"tags", FilterType::contains, Json::array({"fx", "us"})}, false},
      {"contains one element", {"tags", FilterType::contains, "eu"}, true},
      {"contains text in text", {"name", FilterType::contains, "Follow"}, true},
      {"contains otherwise equality", {"n", FilterType::contains, 5}, true},
      {"inList", {"id", FilterType::inList, Json::array({"r0", "r1"})}, true},
      {"inList missing", {"id", FilterType::inList, Json::array({"r0"})}, false},
      {"inList with a single value is equality", {"id", FilterType::inList, "r1"}, true},
      {"or passes every row", {"", FilterType::or_, "n.eq.1"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(streamRowPasses(row, c.filter), c.passes) << c.what;
  EXPECT_TRUE(streamRowPassesAll(row, {}));
  EXPECT_FALSE(streamRowPassesAll(row, {{"n", FilterType::gte, 1}, {"n", FilterType::lt, 5}}));
  EXPECT_EQ(enumName(FilterType::or_), "or");
  EXPECT_EQ(static_cast<int>(FilterType::inList), 9);
}

}  // namespace
}  // namespace zedevid
