// The analytics service against a local backend: the rows it writes, the error throttle, and the
// offline queue on disk that survives a restart, keeps the newest 250 rows and drains in order.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/storage/preferences_store.h"
#include "domain/telemetry/analytics_service.h"
#include "domain/telemetry/error_fingerprint.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

namespace fs = std::filesystem;
using testing::FakeBackend;
using testing::GatewayHarness;
using testing::RecordedRequest;
using testing::Reply;

constexpr const char* kActivity = "/rest/v1/user_activity_logs";
constexpr const char* kErrors = "/rest/v1/system_error_logs";
constexpr const char* kQueueKey = "ov_offline_analytics_queue";

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  AnalyticsServiceTest() {
    const auto down = [this](const RecordedRequest& r) -> Reply {
      if (backendDown) return Reply{503, R"({"message":"Service Unavailable"})"};
      Json rows = decodeJson(r.body);
      if (rows.is_object()) rows = Json::array({rows});
      return Reply{201, encodeJson(rows)};
    };
    backend.setHandler("POST", kActivity, down);
    backend.setHandler("POST", kErrors, down);
    prefsFile = fs::temp_directory_path() /
                ("zedevid-analytics-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(::getpid()) + ".json");
    fs::remove(prefsFile);
  }
  ~AnalyticsServiceTest() override { fs::remove(prefsFile); }

  // A service as the application shell creates it at start: over the preferences file.
  std::unique_ptr<AnalyticsService> startService() {
    auto delegate = std::make_shared<SharedPreferencesAnalyticsPersistenceDelegate>(std::make_shared<PreferencesStore>(prefsFile));
    return std::make_unique<AnalyticsService>(h.gateway, delegate, std::nullopt, std::string("1.4.0"), h.logs.sink());
  }

  void await(const std::function<void(AnalyticsService::Done)>& start) {
    bool done = false;
    start([&] { done = true; });
    ASSERT_TRUE(h.loop.runUntil([&] { return done; }));
  }

  void drain(AnalyticsService& s) {
    ASSERT_TRUE(h.loop.runUntil([&] { return !s.isSyncing(); }));
  }

  std::vector<std::string> storedQueue() {
    return PreferencesStore(prefsFile).getStringList(kQueueKey).value_or(std::vector<std::string>{});
  }

  void signIn(const std::string& userId) {
    AuthSession s;
    s.accessToken = "token-" + userId;
    s.refreshToken = "r";
    s.user.id = userId;
    h.client->setSession(s);
  }

  std::atomic<bool> backendDown{false};
  FakeBackend backend;
  GatewayHarness h{backend.url()};
  fs::path prefsFile;
};

TEST_F(AnalyticsServiceTest, ActivityRowsHaveTheBackendShape) {
  signIn("u1");
  auto service = startService();
  await([&](auto done) { service->init("visitor-1", std::nullopt, done); });
  UserActionDetails d;
  d.status = UserActionStatus::failed;
  d.httpStatus = 502;
  d.latencyMs = 120;
  d.platform = "linux";
  d.breakpoint = "desktop";
  d.fingerprint = "abc";
  d.metadata = Json{{"status", "mine"}, {"api_key", "sk-live-123"}, {"symbol", "EURUSD"}};
  d.injectedPayload = Json{{"password", "hunter2"}, {"qty", 1}};
  d.errorDetails = Json::object();
  await([&](auto done) { service->logUserAction("order_placed", AnalyticsFeature::broker, d, done); });
  await([&](auto done) { service->logEvent(AnalyticsEventType::pageView, AnalyticsFeature::navigation, 15, Json::object(), done); });

  const auto rows = backend.requestsTo("POST", kActivity);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].body,
            R"({"visitor_id":"visitor-1","user_id":"u1","event_type":"order_placed","feature":"broker",)"
            R"("metadata":{"status":"failed","api_key":"[REDACTED_SECRET]","symbol":"EURUSD",)"
            R"("injected_data":{"password":"[REDACTED_SECRET]","qty":1},"http_status":502,"latency_ms":120,)"
            R"("platform":"linux","breakpoint":"desktop","app_version":"1.4.0","fingerprint":"abc"},)"
            R"("created_at":"2024-01-01T00:00:00.000Z"})");
  EXPECT_EQ(rows[0].header("authorization"), "Bearer token-u1");
  EXPECT_EQ(rows[1].body,
            R"({"visitor_id":"visitor-1","user_id":"u1","event_type":"page_view","feature":"navigation",)"
            R"("metadata":{"status":"success","latency_ms":15,"app_version":"1.4.0"},"created_at":"2024-01-01T00:00:00.000Z"})");
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Logged order_placed (failed) for visitor: visitor-1, user: u1"), 1u);
  EXPECT_TRUE(service->offlineQueue().empty());
}

TEST_F(AnalyticsServiceTest, SameErrorIsReportedOnceInFiveSeconds) {
  AnalyticsService service(h.gateway, nullptr, std::string("v1"), std::nullopt, h.logs.sink());
  const StateError error("Bad state: session token=abc123 lost");
  await([&](auto done) { service.logError(error, Json{{"screen", "dashboard"}}, done); });
  await([&](auto done) { service.logError(error, Json::object(), done); });
  h.loop.advance(seconds(5));
  await([&](auto done) { service.logError(error, Json::object(), done); });
  EXPECT_EQ(backend.count("POST", kErrors), 1u);
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Throttling duplicate error (StateError_Bad state: session token="), 2u);
  h.loop.advance(milliseconds(1));
  await([&](auto done) { service.logError(error, Json::object(), done); });
  const auto rows = backend.requestsTo("POST", kErrors);
  ASSERT_EQ(rows.size(), 2u);
  const Json row = decodeJson(rows[0].body);
  EXPECT_EQ(row["visitor_id"], "v1");
  EXPECT_TRUE(row["user_id"].is_null());
  EXPECT_EQ(row["severity"], "ERROR");
  EXPECT_EQ(row["error_type"], "StateError");
  EXPECT_EQ(row["message"].get<std::string>().find("abc123"), std::string::npos) << row["message"];
  EXPECT_TRUE(row["stack_trace"].is_null());
  EXPECT_EQ(row["feature"], "system");
  EXPECT_EQ(row["platform"], "unknown");
  EXPECT_FALSE(row.contains("app_version"));
  EXPECT_EQ(row["fingerprint"], ErrorFingerprint::compute(error, std::nullopt).fingerprint);
  EXPECT_EQ(row["metadata"].dump(), R"({"screen":"dashboard"})");
  EXPECT_EQ(decodeJson(rows[1].body)["created_at"], "2024-01-01T00:00:05.001Z");
}

TEST_F(AnalyticsServiceTest, OfflineQueueSurvivesARestartAndDrainsInOrder) {
  backendDown = true;
  {
    auto service = startService();
    await([&](auto done) { service->init("visitor-1", std::nullopt, done); });
    for (int i = 0; i < 30; ++i) {
      await([&](auto done) {
        service->logUserAction("e" + std::to_string(i), AnalyticsFeature::strategies, {}, done);
      });
    }
    for (int i = 0; i < 2; ++i) {
      await([&](auto done) { service->logError(StateError("failure " + std::string(1, char('A' + i))), Json::object(), done); });
    }
    EXPECT_EQ(service->offlineQueue().size(), 32u);
    EXPECT_EQ(h.logs.count(LogLevel::warn, "Failed to log event (e0). Queueing offline."), 1u);
    EXPECT_EQ(h.logs.count(LogLevel::warn, "Failed to log error to system_error_logs. Queueing offline."), 2u);
  }
  const auto stored = storedQueue();
  ASSERT_EQ(stored.size(), 32u);
  EXPECT_EQ(decodeJson(stored.front())["event_type"], "e0");
  EXPECT_EQ(decodeJson(stored.back())["message"], "failure B");

  // The next start: the backend answers again, and whoever is signed in now owns the rows.
  backendDown = false;
  signIn("u7");
  const std::size_t before = backend.requests().size();
  auto service = startService();
  await([&](auto done) { service->init("visitor-1", std::nullopt, done); });
  EXPECT_EQ(h.logs.count(LogLevel::info, "Loaded 32 offline events from disk. Syncing..."), 1u);
  drain(*service);
  const auto all = backend.requests();
  ASSERT_EQ(all.size() - before, 3u);
  std::vector<std::string> order;
  std::vector<std::size_t> sizes;
  for (std::size_t i = before; i < all.size(); ++i) {
    const Json batch = decodeJson(all[i].body);
    const Json rows = batch.is_array() ? batch : Json::array({batch});
    sizes.push_back(rows.size());
    for (const auto& r : rows) {
      EXPECT_EQ(r["user_id"], "u7");
      order.push_back(r.contains("event_type") ? r["event_type"].get<std::string>() : r["message"].get<std::string>());
    }
  }
  EXPECT_EQ(all[before].path, kActivity);
  EXPECT_EQ(all[before + 2].path, kErrors);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{25, 5, 2}));
  ASSERT_EQ(order.size(), 32u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(order[i], "e" + std::to_string(i));
  EXPECT_EQ(order[30], "failure A");
  EXPECT_EQ(order[31], "failure B");
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Synced batch of 25 offline item(s) (user_activity_logs)"), 1u);
  EXPECT_TRUE(service->offlineQueue().empty());
  EXPECT_TRUE(storedQueue().empty());
}

TEST_F(AnalyticsServiceTest, QueueKeepsTheNewest250) {
  std::vector<std::string> texts;
  for (int i = 0; i < 250; ++i) texts.push_back(R"({"event_type":"e)" + std::to_string(i) + R"(","metadata":{}})");
  PreferencesStore(prefsFile).setStringList(kQueueKey, texts);
  backendDown = true;
  auto service = startService();
  await([&](auto done) { service->init("visitor-1", std::nullopt, done); });
  drain(*service);
  await([&](auto done) { service->logUserAction("e250", AnalyticsFeature::system, {}, done); });
  ASSERT_EQ(service->offlineQueue().size(), 250u);
  EXPECT_EQ(service->offlineQueue().front()["event_type"], "e1");
  const auto stored = storedQueue();
  ASSERT_EQ(stored.size(), 250u);
  EXPECT_EQ(decodeJson(stored.front())["event_type"], "e1");
  EXPECT_EQ(decodeJson(stored.back())["event_type"], "e250");
}

TEST_F(AnalyticsServiceTest, StoredQueueIsCutToTheNewest250AndAFailedBatchKeepsItsPlace) {
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i) texts.push_back(R"({"event_type":"e)" + std::to_string(i) + R"(","metadata":{}})");
  PreferencesStore(prefsFile).setStringList(kQueueKey, texts);
  backendDown = true;
  auto service = startService();
  await([&](auto done) { service->init("visitor-1", std::nullopt, done); });
  EXPECT_EQ(h.logs.count(LogLevel::info, "Loaded 250 offline events from disk. Syncing..."), 1u);
  drain(*service);
  // The first batch failed: it is back at the front in its order, and no later batch was tried.
  EXPECT_EQ(backend.count("POST", kActivity), 1u);
  EXPECT_EQ(decodeJson(backend.requestsTo("POST", kActivity)[0].body).size(), 25u);
  EXPECT_EQ(h.logs.count(LogLevel::warn, "Sync failed for batch of 25 item(s) (user_activity_logs). Re-queueing."), 1u);
  ASSERT_EQ(service->offlineQueue().size(), 250u);
  for (std::size_t i = 0; i < 250; ++i) {
    ASSERT_EQ(service->offlineQueue()[i]["event_type"], "e" + std::to_string(i + 50)) << i;
  }
}

TEST_F(AnalyticsServiceTest, RowQueuedDuringASyncIsStoredWithTheBatchInFlight) {
  PreferencesStore(prefsFile).setStringList(kQueueKey, {R"({"event_type":"old","metadata":{}})"});
  backend.enqueue("POST", kActivity, Reply{201, "[]", "application/json", true});
  backend.enqueue("POST", kActivity, Reply{503, R"({"message":"down"})"});
  auto service = startService();
  await([&](auto done) { service->init("visitor-1", std::nullopt, done); });
  ASSERT_TRUE(h.loop.runUntil([&] { return backend.count("POST", kActivity) == 1; }));
  await([&](auto done) { service->logUserAction("new", AnalyticsFeature::system, {}, done); });
  auto stored = storedQueue();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(decodeJson(stored[0])["event_type"], "old");
  EXPECT_EQ(decodeJson(stored[1])["event_type"], "new");
  backend.releaseHanging();
  drain(*service);
  ASSERT_EQ(service->offlineQueue().size(), 2u);
  EXPECT_EQ(service->offlineQueue()[0]["event_type"], "old");
  EXPECT_EQ(service->offlineQueue()[1]["event_type"], "new");
}

TEST_F(AnalyticsServiceTest, LinkIdentityNeedsAVisitor) {
  AnalyticsService anonymous(h.gateway, nullptr, std::nullopt, std::nullopt, h.logs.sink());
  await([&](auto done) { anonymous.linkIdentity(done); });
  EXPECT_TRUE(backend.requests().empty());
  backend.enqueue("POST", "/rest/v1/rpc/link_visitor_to_user", Reply{200, "null"});
  AnalyticsService known(h.gateway, nullptr, std::string("v-42"), std::nullopt, h.logs.sink());
  await([&](auto done) { known.linkIdentity(done); });
  ASSERT_EQ(backend.count("POST", "/rest/v1/rpc/link_visitor_to_user"), 1u);
  EXPECT_EQ(backend.requests()[0].body, R"({"visitor_uuid":"v-42"})");
  EXPECT_EQ(h.logs.count(LogLevel::debug, "Linked visitor v-42 to current authenticated user."), 1u);
}

TEST_F(AnalyticsServiceTest, PreferencesDelegateStoresTextsAndDropsWhatIsNotARow) {
  auto store = std::make_shared<PreferencesStore>(prefsFile);
  SharedPreferencesAnalyticsPersistenceDelegate delegate(store);
  EXPECT_TRUE(delegate.loadQueue().empty());
  delegate.saveQueue({Json{{"b", 1}, {"a", "x"}}, Json{{"c", 70.0}}});
  EXPECT_EQ(store->getStringList(kQueueKey), (std::vector<std::string>{R"({"b":1,"a":"x"})", R"({"c":70.0})"}));
  store->setStringList(kQueueKey, {R"({"a":1})", "not json", "[1,2]", "{}", R"({"b":2})"});
  const auto rows = delegate.loadQueue();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["a"], 1);
  EXPECT_EQ(rows[1]["b"], 2);
}

}  // namespace
}  // namespace zedevid
