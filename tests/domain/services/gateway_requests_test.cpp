// The exact requests the gateway sends to the backend's REST, function and storage interfaces, and
// what it makes of the answers.

#include <gtest/gtest.h>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/services/backend_error_mapping.h"
#include "domain/services/backend_exception.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::FakeBackend;
using testing::GatewayHarness;
using testing::kAnonKey;
using testing::RecordedRequest;
using testing::Reply;
using Rows = std::vector<Json>;
using Params = std::vector<std::pair<std::string, std::string>>;

struct Strategy {
  std::string id;
  std::string name;
};

Strategy strategyFromRow(const Json& row) {
  if (!row.contains("id") || !row["id"].is_string()) throw TypeError("id: expected text");
  return {row["id"].get<std::string>(), row.value("name", std::string())};
}

const RowMapper<Json> gatewayRequestsIdentity = [](const Json& row) { return row; };

class GatewayRequests : public ::testing::Test {
 protected:
  FakeBackend backend;
  GatewayHarness h{backend.url()};

  template <typename T>
  Outcome<T> await(const std::function<void(Completion<T>)>& start) {
    return h.await<T>(start);
  }

  RecordedRequest only(const std::string& method, const std::string& path) {
    const auto all = backend.requestsTo(method, path);
    EXPECT_EQ(all.size(), 1u) << method << " " << path;
    return all.empty() ? RecordedRequest{} : all.front();
  }
};

TEST_F(GatewayRequests, SelectSendsFiltersAndModifiersAndMapsRows) {
  backend.enqueue("GET", "/rest/v1/strategies", Reply{200, R"([{"id":"s1","name":"Trend"},{"id":"s2","name":"Range"}])"});
  const SupabaseQuery query = SupabaseQuery()
                                  .withFilter({"user_id", FilterType::equals, "u1"})
                                  .withFilter({"deleted_at", FilterType::equals})
                                  .withFilter({"created_at", FilterType::gte, "2024-01-01T00:00:00.000Z"})
                                  .withFilter({"name", FilterType::ilike, "%tr%"})
                                  .withFilter({"status", FilterType::inList, Json::array({"active", "paused"})})
                                  .withOrderBy("created_at", true)
                                  .withOrder({"name", true})
                                  .withLimit(20);
  auto result = await<std::vector<Strategy>>([&](auto done) {
    h.gateway.select<Strategy>(strategyFromRow, "/strategies/", "*, strategy_reasons(*, composite_conditions(*))",
                               query, done);
  });
  ASSERT_TRUE(result.ok()) << errorText(result.error());
  ASSERT_EQ(result.value().size(), 2u);
  EXPECT_EQ(result.value()[1].name, "Range");

  const RecordedRequest r = only("GET", "/rest/v1/strategies");
  EXPECT_EQ(r.params, (Params{{"select", "*,strategy_reasons(*,composite_conditions(*))"},
                              {"user_id", "eq.u1"},
                              {"deleted_at", "is.null"},
                              {"created_at", "gte.2024-01-01T00:00:00.000Z"},
                              {"name", "ilike.%tr%"},
                              {"status", "in.(active,paused)"},
                              {"order", "created_at.desc.nullslast,name.asc.nullslast"},
                              {"limit", "20"}}));
  EXPECT_EQ(r.header("apikey"), kAnonKey);
  EXPECT_EQ(r.header("authorization"), std::string("Bearer ") + kAnonKey);
  EXPECT_EQ(r.header("accept"), "application/json");
  EXPECT_EQ(r.body, "");
}

TEST_F(GatewayRequests, SelectByRowIdAndSingleRows) {
  backend.enqueue("GET", "/rest/v1/strategies", Reply{200, R"({"id":"abc","name":"One"})"});
  auto one = await<std::vector<Strategy>>([&](auto done) {
    h.gateway.select<Strategy>(strategyFromRow, "strategies/abc", SupabaseQuery().withSingle(), done);
  });
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one.value().size(), 1u);
  EXPECT_EQ(one.value()[0].id, "abc");
  const RecordedRequest r = only("GET", "/rest/v1/strategies");
  EXPECT_EQ(r.params, (Params{{"select", "*"}, {"id", "eq.abc"}}));
  EXPECT_EQ(r.header("accept"), "application/vnd.pgrst.object+json");

  // Zero or one row: no row is an empty answer, two rows fail.
  backend.enqueue("GET", "/rest/v1/profiles", Reply{200, "[]"});
  backend.enqueue("GET", "/rest/v1/profiles", Reply{200, R"([{"id":"a"},{"id":"b"}])"});
  const auto maybe = SupabaseQuery().withMaybeSingle();
  auto none = await<Rows>([&](auto done) { h.gateway.select<Json>(gatewayRequestsIdentity, "profiles", maybe, done); });
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
  auto two = await<Rows>([&](auto done) { h.gateway.select<Json>(gatewayRequestsIdentity, "profiles", maybe, done); });
  ASSERT_FALSE(two.ok());
  try {
    std::rethrow_exception(two.error());
  } catch (const BackendException& e) {
    EXPECT_EQ(e.code(), "PGRST116");
  }
}

TEST_F(GatewayRequests, WritesSendTheirRowsAndReturnThem) {
  auto inserted = await<Rows>([&](auto done) {
    h.gateway.insert<Json>(gatewayRequestsIdentity, "logs/ignored-id", Json::array({Json{{"a", 1}}, Json{{"b", "x"}}}), done);
  });
  ASSERT_TRUE(inserted.ok());
  EXPECT_EQ(inserted.value().size(), 2u);
  const RecordedRequest ins = only("POST", "/rest/v1/logs");
  EXPECT_EQ(ins.params, (Params{{"columns", "\"a\",\"b\""}, {"select", "*"}}));
  EXPECT_EQ(ins.header("prefer"), "return=representation");
  EXPECT_EQ(ins.header("content-type"), "application/json");
  EXPECT_EQ(ins.body, R"([{"a":1},{"b":"x"}])");

  // An upsert to a row path gets the row's id when its map lacks one; a map with an id is kept.
  auto up = await<Rows>([&](auto done) {
    h.gateway.upsert<Json>(gatewayRequestsIdentity, "profiles/u1", Json{{"name", "Ann"}}, std::string("id"), done);
  });
  ASSERT_TRUE(up.ok());
  await<Rows>([&](auto done) {
    h.gateway.upsert<Json>(gatewayRequestsIdentity, "profiles/u1", Json{{"id", "other"}, {"name", "Bo"}}, std::nullopt, done);
  });
  const auto upserts = backend.requestsTo("POST", "/rest/v1/profiles");
  ASSERT_EQ(upserts.size(), 2u);
  EXPECT_EQ(upserts[0].body, R"({"name":"Ann","id":"u1"})");
  EXPECT_EQ(upserts[0].params, (Params{{"on_conflict", "id"}, {"select", "*"}}));
  EXPECT_EQ(upserts[0].header("prefer"), "resolution=merge-duplicates,return=representation");
  EXPECT_EQ(upserts[1].body, R"({"id":"other","name":"Bo"})");
  EXPECT_EQ(upserts[1].params, (Params{{"select", "*"}}));

  backend.enqueue("PATCH", "/rest/v1/strategies", Reply{200, R"([{"id":"s1","is_active":false}])"});
  auto updated = await<Rows>([&](auto done) {
    h.gateway.update<Json>(gatewayRequestsIdentity, "strategies/s1", Json{{"is_active", false}},
                           SupabaseQuery().withFilter({"user_id", FilterType::equals, "u1"}), done);
  });
  ASSERT_TRUE(updated.ok());
  const RecordedRequest patch = only("PATCH", "/rest/v1/strategies");
  EXPECT_EQ(patch.params, (Params{{"id", "eq.s1"}, {"user_id", "eq.u1"}, {"select", "*"}}));
  EXPECT_EQ(patch.body, R"({"is_active":false})");
  EXPECT_EQ(patch.header("prefer"), "return=representation");

  backend.enqueue("DELETE", "/rest/v1/chart_drawings", Reply{200, R"([{"id":"d1"},{"id":"d2"}])"});
  auto removed = await<Rows>([&](auto done) {
    h.gateway.remove<Json>(gatewayRequestsIdentity, "chart_drawings",
                           SupabaseQuery().withFilter({"profile_id", FilterType::equals, "p1"}), done);
  });
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed.value().size(), 2u);
  EXPECT_EQ(only("DELETE", "/rest/v1/chart_drawings").params, (Params{{"profile_id", "eq.p1"}, {"select", "*"}}));
}

TEST_F(GatewayRequests, UpdateOrDeleteWithoutAnyFilterIsRefused) {
  auto update = await<Rows>([&](auto done) {
    h.gateway.update<Json>(gatewayRequestsIdentity, "strategies", Json{{"is_active", false}}, std::nullopt, done);
  });
  auto remove = await<Rows>([&](auto done) {
    h.gateway.remove<Json>(gatewayRequestsIdentity, "strategies", SupabaseQuery().withLimit(1), done);
  });
  for (const auto* r : {&update, &remove}) {
    ASSERT_FALSE(r->ok());
    EXPECT_THROW(std::rethrow_exception(r->error()), ArgumentError);
    EXPECT_NE(errorText(r->error()).find("every row of \"strategies\""), std::string::npos);
  }
  EXPECT_TRUE(backend.requests().empty());
}

TEST_F(GatewayRequests, RemoteProceduresAndFunctions) {
  backend.enqueue("POST", "/rest/v1/rpc/get_leaderboard", Reply{200, R"([{"id":"a"},{"id":"b"}])"});
  backend.enqueue("POST", "/rest/v1/rpc/count_strategies", Reply{200, "42"});
  auto rows = await<Rows>([&](auto done) {
    h.gateway.rpc<Json>(gatewayRequestsIdentity, "get_leaderboard", Json{{"limit_count", 2}}, done);
  });
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows.value().size(), 2u);
  EXPECT_EQ(only("POST", "/rest/v1/rpc/get_leaderboard").body, R"({"limit_count":2})");
  auto scalar = await<int>([&](auto done) { h.gateway.rpcScalar<int>("count_strategies", Json(), done); });
  ASSERT_TRUE(scalar.ok());
  EXPECT_EQ(scalar.value(), 42);
  EXPECT_EQ(only("POST", "/rest/v1/rpc/count_strategies").body, "{}");

  backend.enqueue("POST", "/functions/v1/ai-chat", Reply{200, R"({"reply":"hi"})"});
  auto fn = await<FunctionResponse>([&](auto done) { h.gateway.invokeFunction("ai-chat", Json{{"prompt", "hello"}}, done); });
  ASSERT_TRUE(fn.ok());
  EXPECT_EQ(fn.value().status, 200);
  EXPECT_EQ(fn.value().data["reply"], "hi");
  const RecordedRequest f = only("POST", "/functions/v1/ai-chat");
  EXPECT_EQ(f.body, R"({"prompt":"hello"})");
  EXPECT_EQ(f.header("authorization"), std::string("Bearer ") + kAnonKey);

  backend.enqueue("POST", "/storage/v1/object/avatars/u1/face.png", Reply{200, R"({"Key":"avatars/u1/face.png","Id":"9"})"});
  auto key = await<std::string>([&](auto done) { h.gateway.uploadBinary(std::string("\x89PNG", 4), "u1/face.png", done); });
  ASSERT_TRUE(key.ok()) << errorText(key.error());
  EXPECT_EQ(key.value(), "avatars/u1/face.png");
  const RecordedRequest up = only("POST", "/storage/v1/object/avatars/u1/face.png");
  EXPECT_EQ(up.body, std::string("\x89PNG", 4));
  EXPECT_EQ(up.header("content-type"), "application/octet-stream");
  auto escape = await<std::string>([&](auto done) { h.gateway.uploadBinary("x", "../other/face.png", done); });
  EXPECT_FALSE(escape.ok());
}

TEST_F(GatewayRequests, StorageDownloadGivesTheBytesAndAMissingObjectFailsOnce) {
  const std::string picture = std::string("\x89PNG\r\n\x1A\n", 8) + std::string("\0\xFF pixels", 9);
  backend.enqueue("GET", "/storage/v1/object/avatars/u1/avatar.jpg", Reply{200, picture, "image/png"});
  auto bytes = await<std::string>([&](auto done) { h.gateway.downloadBinary("u1/avatar.jpg", done); });
  ASSERT_TRUE(bytes.ok()) << errorText(bytes.error());
  EXPECT_EQ(bytes.value(), picture) << "binary, zero bytes included";
  EXPECT_EQ(only("GET", "/storage/v1/object/avatars/u1/avatar.jpg").header("authorization"), std::string("Bearer ") + kAnonKey);

  backend.enqueue("GET", "/storage/v1/object/avatars/u2/avatar.jpg",
                  Reply{404, R"({"statusCode":"404","error":"not_found","message":"Object not found"})"});
  auto missing = await<std::string>([&](auto done) { h.gateway.downloadBinary("u2/avatar.jpg", done); });
  ASSERT_FALSE(missing.ok());
  try {
    std::rethrow_exception(missing.error());
  } catch (const BackendException& e) {
    EXPECT_EQ(e.service(), BackendService::storage);
    EXPECT_EQ(e.httpStatus(), 404);
    EXPECT_EQ(e.code(), std::optional<std::string>("not_found"));
  }
  EXPECT_EQ(backend.count("GET", "/storage/v1/object/avatars/u2/avatar.jpg"), 1u) << "an answer is not retried";

  const std::size_t sent = backend.requests().size();
  auto escape = await<std::string>([&](auto done) { h.gateway.downloadBinary("u1/../../secret", done); });
  EXPECT_FALSE(escape.ok());
  EXPECT_EQ(backend.requests().size(), sent) << "a path out of the bucket is never sent";
}

TEST_F(GatewayRequests, BackendErrorFailsAtOnceWithItsCode) {
  backend.enqueue("POST", "/rest/v1/strategies",
                  Reply{409, R"({"code":"23505","details":"Key (id)=(s1) already exists.","hint":null,"message":"duplicate key value violates unique constraint \"strategies_pkey\""})"});
  auto r = await<Rows>([&](auto done) { h.gateway.insert<Json>(gatewayRequestsIdentity, "strategies", Json{{"id", "s1"}}, done); });
  ASSERT_FALSE(r.ok());
  try {
    std::rethrow_exception(r.error());
  } catch (const BackendException& e) {
    EXPECT_EQ(e.kind(), BackendFailureKind::backendError);
    EXPECT_EQ(e.httpStatus(), 409);
    EXPECT_EQ(e.code(), "23505");
    EXPECT_EQ(e.postgrestError()->details, "Key (id)=(s1) already exists.");
  }
  EXPECT_EQ(backend.count("POST", "/rest/v1/strategies"), 1u);
  EXPECT_EQ(h.loop.scheduledDelays().size(), 0u);
  EXPECT_EQ(h.logs.count(LogLevel::error, "Supabase Error [strategies]"), 1u);
  EXPECT_EQ(h.logs.count(LogLevel::warn), 0u);
}

TEST_F(GatewayRequests, MappingFailureLogsKeysNeverValues) {
  backend.enqueue("GET", "/rest/v1/broker_accounts",
                  Reply{200, R"([{"id":"a1","name":"ok"},{"id":7,"api_secret":"s3cr3t-value","owner_email":"ann@example.com"}])"});
  auto r = await<std::vector<Strategy>>([&](auto done) {
    h.gateway.select<Strategy>(strategyFromRow, "broker_accounts", done);
  });
  ASSERT_FALSE(r.ok());
  EXPECT_THROW(std::rethrow_exception(r.error()), TypeError);
  EXPECT_EQ(h.logs.count(LogLevel::error, "Mapping Error inside List: id: expected text\nJSON keys: [id, api_secret, owner_email]"), 1u);
  const std::string logged = h.logs.allText();
  EXPECT_EQ(logged.find("s3cr3t-value"), std::string::npos);
  EXPECT_EQ(logged.find("ann@example.com"), std::string::npos);
  EXPECT_EQ(backend.count("GET", "/rest/v1/broker_accounts"), 1u);
}

TEST_F(GatewayRequests, SignedInSessionCarriesItsToken) {
  AuthSession s;
  s.accessToken = "user-access-token";
  s.refreshToken = "r1";
  s.user.id = "u1";
  h.client->setSession(s);
  await<Rows>([&](auto done) { h.gateway.select<Json>(gatewayRequestsIdentity, "strategies", done); });
  EXPECT_EQ(only("GET", "/rest/v1/strategies").header("authorization"), "Bearer user-access-token");
  EXPECT_EQ(h.gateway.repository().currentUser()->id, "u1");
}

TEST_F(GatewayRequests, FilterGuardRefusesWhatWouldNotFilterRows) {
  struct Case {
    const char* what;
    std::string path;
    SupabaseQuery query;
  };
  const auto by = [](QueryFilter f) { return SupabaseQuery().withFilter(std::move(f)); };
  const Case cases[] = {
      {"a column named select", "orders", by({"select", FilterType::equals, "*"})},
      {"a column named limit", "orders", by({"limit", FilterType::equals, 1})},
      {"a column named offset", "orders", by({"offset", FilterType::gte, 0})},
      {"a column named order", "orders", by({"order", FilterType::equals, "id.asc"})},
      {"a column named columns", "orders", by({"columns", FilterType::equals, "id"})},
      {"a column named on_conflict", "orders", by({"on_conflict", FilterType::equals, "id"})},
      {"a column named or", "orders", by({"or", FilterType::equals, "(id.eq.1)"})},
      {"a column named and", "orders", by({"and", FilterType::inList, Json::array({1})})},
      {"a column named not", "orders", by({"not", FilterType::equals, 1})},
      {"a logic key as a column", "orders", by({"not.or", FilterType::equals, "(id.eq.1)"})},
      {"an empty column", "orders", by({"", FilterType::equals, "x"})},
      {"an empty or expression", "orders", by({"", FilterType::or_, ""})},
      {"a blank or expression", "orders", by({"", FilterType::or_, "  "})},
      {"an or expression that is not text", "orders", by({"", FilterType::or_, 3})},
      {"an empty row id", "orders//", SupabaseQuery()},
      {"an empty row id after other filters", "users/u1/orders//", by({"user_id", FilterType::equals, "u1"})},
      {"an empty row id and a reserved column", "orders//", by({"select", FilterType::equals, "*"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto update = await<Rows>([&](auto done) { h.gateway.update<Json>(gatewayRequestsIdentity, c.path, Json{{"a", 1}}, c.query, done); });
    auto remove = await<Rows>([&](auto done) { h.gateway.remove<Json>(gatewayRequestsIdentity, c.path, c.query, done); });
    auto select = await<Rows>([&](auto done) { h.gateway.select<Json>(gatewayRequestsIdentity, c.path, c.query, done); });
    for (const auto* r : {&update, &remove, &select}) {
      ASSERT_FALSE(r->ok());
      EXPECT_THROW(std::rethrow_exception(r->error()), ArgumentError);
    }
  }
  EXPECT_TRUE(backend.requests().empty());
  EXPECT_TRUE(h.loop.scheduledDelays().empty());
}

TEST_F(GatewayRequests, LikePatternsNeverTurnAUsersStarIntoAWildcard) {
  // The REST grammar reads "*" as "%": a star reaches the wire escaped, whoever wrote it.
  struct Case {
    const char* what;
    FilterType type;
    std::string pattern;
    std::string wire;
  };
  const Case cases[] = {
      {"a bare star", FilterType::like, "*", "like.\\*"},
      {"stars around user text", FilterType::ilike, "*ann*", "ilike.\\*ann\\*"},
      {"the caller's percent signs stay wildcards", FilterType::ilike, "%ann%", "ilike.%ann%"},
      {"user text escaped by the caller", FilterType::ilike, "%" + escapeLikeText("50%_off*\\") + "%",
       "ilike.%50\\%\\_off\\*\\\\%"},
      {"a star the caller escaped is not escaped twice", FilterType::like, "a\\*", "like.a\\*"},
      {"a trailing lone backslash", FilterType::like, "a\\", "like.a\\\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    backend.enqueue("DELETE", "/rest/v1/notes", Reply{200, "[]"});
    auto r = await<Rows>([&](auto done) {
      h.gateway.remove<Json>(gatewayRequestsIdentity, "notes", SupabaseQuery().withFilter({"title", c.type, c.pattern}), done);
    });
    ASSERT_TRUE(r.ok()) << errorText(r.error());
    const auto sent = backend.requestsTo("DELETE", "/rest/v1/notes");
    EXPECT_EQ(sent.back().params, (Params{{"title", c.wire}, {"select", "*"}}));
  }
  EXPECT_EQ(escapeLikeText("plain"), "plain");
}

TEST_F(GatewayRequests, ErrorRepliesNeverPutRowValuesInLogLines) {
  struct Case {
    const char* code;
    std::string body;
    std::vector<std::string> values;  // must appear in no log line
    std::vector<std::string> kept;    // must still be logged
  };
  const Case cases[] = {
      {"23505",
       R"j({"code":"23505","details":"Key (email)=(ann@example.com) already exists.","hint":null,"message":"duplicate key value violates unique constraint \"profiles_email_key\""})j",
       {"ann@example.com"}, {"code: 23505", "duplicate key value violates unique constraint \"profiles_email_key\""}},
      {"22P02", R"j({"code":"22P02","details":null,"hint":null,"message":"invalid input syntax for type uuid: \"acct-4711-secret\""})j",
       {"acct-4711-secret"}, {"code: 22P02", "invalid input syntax for type uuid: \"[REDACTED]\""}},
      {"23503",
       R"j({"code":"23503","details":"Key (owner_id)=(owner-9931) is not present in table \"profiles\".","hint":null,"message":"insert or update on table \"orders\" violates foreign key constraint \"orders_owner_id_fkey\""})j",
       {"owner-9931"}, {"code: 23503", "violates foreign key constraint \"orders_owner_id_fkey\""}},
      {"23502",
       R"j({"code":"23502","details":"Failing row contains (r1, null, bob@example.com).","hint":null,"message":"null value in column \"name\" of relation \"profiles\" violates not-null constraint"})j",
       {"bob@example.com"}, {"code: 23502", "null value in column \"name\" of relation \"profiles\""}},
      {"23514",
       R"j({"code":"23514","details":"Failing row contains (r2, -500, carol@example.com).","hint":null,"message":"new row for relation \"orders\" violates check constraint \"orders_size_check\""})j",
       {"carol@example.com", "-500"}, {"code: 23514", "check constraint \"orders_size_check\""}},
      {"22003", R"j({"code":"22003","details":null,"hint":null,"message":"value \"98765432109\" is out of range for type integer"})j",
       {"98765432109"}, {"code: 22003", "is out of range for type integer"}},
      {"P0001",
       R"j({"code":"P0001","details":"order vip-5521","hint":"Check the order \"vip-5521\" first","message":"Order \"vip-5521\" cannot be placed"})j",
       {"vip-5521"}, {"code: P0001", "cannot be placed", "hint: Check the order \"[REDACTED]\" first"}},
      {"key in the message", R"j({"code":"23505","message":"conflict on Key (email)=(dan@example.com)","details":null,"hint":null})j",
       {"dan@example.com"}, {"Key (email)=([REDACTED])"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    h.logs.entries.clear();
    backend.enqueue("POST", "/rest/v1/profiles", Reply{409, c.body});
    auto r = await<Rows>([&](auto done) { h.gateway.insert<Json>(gatewayRequestsIdentity, "profiles", Json{{"name", "x"}}, done); });
    ASSERT_FALSE(r.ok());
    // The caller's translation logs too.
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    try {
      std::rethrow_exception(r.error());
    } catch (const BackendException& e) {
      e.toAppException();
    }
    const std::string printed = ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
    const std::string logged = h.logs.allText();
    EXPECT_EQ(h.logs.count(LogLevel::error, "Supabase Error [profiles]"), 1u);
    for (const auto& v : c.values) {
      EXPECT_EQ(logged.find(v), std::string::npos) << v << " in\n" << logged;
      EXPECT_EQ(printed.find(v), std::string::npos) << v << " in\n" << printed;
    }
    for (const auto& k : c.kept) {
      EXPECT_NE(logged.find(k), std::string::npos) << k << " not in\n" << logged;
      EXPECT_NE(printed.find(redactQuotedValues(k)), std::string::npos) << k << " not in\n" << printed;
    }
    EXPECT_EQ(logged.find("details"), std::string::npos) << logged;
    // The caller still gets every field.
    try {
      std::rethrow_exception(r.error());
    } catch (const BackendException& e) {
      EXPECT_EQ(e.postgrestError()->message, decodeJson(c.body)["message"].get<std::string>());
    }
  }
}

TEST(GatewayWithoutClient, FailsWithTheStateError) {
  ManualEventLoop loop;
  testing::LogRecorder logs;
  SupabaseService gateway(loop, logs.sink());
  EXPECT_FALSE(gateway.isInitialized());
  EXPECT_THROW(gateway.client(), StateError);
  EXPECT_FALSE(gateway.repository().currentUser().has_value());
  std::optional<Outcome<Rows>> result;
  gateway.select<Json>(gatewayRequestsIdentity, "strategies", [&](Outcome<Rows> r) { result.emplace(std::move(r)); });
  EXPECT_FALSE(result.has_value()) << "completes on the loop, not inside the call";
  loop.runUntil([&] { return result.has_value(); });
  ASSERT_TRUE(result && !result->ok());
  EXPECT_EQ(errorText(result->error()), kSupabaseNotInitialized);
  EXPECT_TRUE(loop.scheduledDelays().empty());
}

}  // namespace
}  // namespace zedevid
