// Analytics against the development backend: the log tables take inserts but are not readable by
// their writers, so an event must land without asking its row back.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "backend_env.h"
#include "domain/telemetry/analytics_service.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;

TEST(AnalyticsBackend, EventsAndErrorsLandInTheWriteOnlyLogTables) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const DevBackend& backend = *loaded;
  const Json session = backend.signUp("analytics-writer");
  auto h = backend.gateway(session);
  const std::string visitor = "7d4c2f4e-2b7a-4f59-9a0b-3c1d2e5f6a71";
  AnalyticsService analytics(h->gateway, nullptr, visitor, std::string("2.0.0+3"), h->logs.sink());

  // The backend's data outlives a run, so the rows are counted before and after.
  const auto count = [&](const char* table) {
    return std::stoll(testing::pgValue(backend.db, std::string("select count(*) from public.") + table +
                                                       " where visitor_id::text = '" + visitor + "'")
                          .value_or(""));
  };
  const long long eventsBefore = count("user_activity_logs");
  const long long errorsBefore = count("system_error_logs");

  bool done = false;
  analytics.logEvent(AnalyticsEventType::pageView, AnalyticsFeature::navigation, std::nullopt,
                     Json{{"url_path", "/dashboard"}}, [&] { done = true; });
  h->loop.runUntil([&] { return done; }, std::chrono::seconds(20));
  ASSERT_TRUE(done);
  std::string warnings;
  for (const auto& e : h->logs.entries) warnings += e.message + " " + e.error.value_or("") + "\n";
  EXPECT_TRUE(analytics.offlineQueue().empty()) << "the event was queued: the insert failed\n" << warnings;
  EXPECT_EQ(count("user_activity_logs"), eventsBefore + 1);

  done = false;
  analytics.logError(std::runtime_error("FormatException: bad candle row"), Json::object(),
                     [&] { done = true; });
  h->loop.runUntil([&] { return done; }, std::chrono::seconds(20));
  EXPECT_TRUE(analytics.offlineQueue().empty());
  EXPECT_EQ(count("system_error_logs"), errorsBefore + 1);
}

}  // namespace
}  // namespace zedevid
