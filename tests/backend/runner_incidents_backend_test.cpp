// A strategy's incidents as a live list on the development backend: the backend filters the stream
// by strategy, so its 20 newest rows survive a flood of another strategy's rows, and a new incident
// arrives at the top without a reload.

#include <nlohmann/json.hpp>

#include "runner_backend_fixture.h"

namespace zedevid::runner_backend {
namespace incidents {

using RunnerIncidentsBackend = RunnerBackendFixture;

// Three rows are logged for one strategy first and then 25 for another, and only after that do
// both watches open, so the wanted rows are the oldest of 28. A stream that took the 20 newest
// rows of all strategies and sorted out the strategy afterwards would hand the first watcher
// nothing, since those 20 all read "other".
TEST_F(RunnerIncidentsBackend, AStrategysNewestIncidentsSurviveOtherStrategiesRows) {
  Runner mine = runner("vps-a");
  Runner other = runner("vps-b");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(mine.runner->logIncident("FAILOVER_FAILED", "mine " + std::to_string(i)), 200);
  for (int i = 0; i < 25; ++i) ASSERT_EQ(other.runner->logIncident("FAILOVER_EXECUTED", "other " + std::to_string(i)), 200);

  std::vector<RunnerIncident> shown;
  int deliveries = 0;
  StreamSubscription stream = commands->watchIncidents(mine.strategyId, [&](std::vector<RunnerIncident> rows) {
    shown = std::move(rows);
    ++deliveries;
  });
  std::vector<RunnerIncident> others;
  StreamSubscription otherStream = commands->watchIncidents(other.strategyId, [&](std::vector<RunnerIncident> rows) { others = std::move(rows); });
  // Waits on both lists together: 3 is all that was logged for the first strategy, while 20 of 25
  // shows the limit at work. Each delivery replaces the whole list, so its size is the current row
  // count and not a running total.
  ASSERT_TRUE(manual.runUntil([&] { return shown.size() == 3 && others.size() == 20; }));
  EXPECT_EQ(shown[0].triggerReason, "mine 2") << "newest first";
  EXPECT_EQ(shown[2].triggerReason, "mine 0");
  for (const auto& i : shown) {
    EXPECT_EQ(i.strategyId, mine.strategyId);
    EXPECT_EQ(i.executedVia, "local_runner");
    EXPECT_TRUE(i.brokerResponse.is_object());
  }
  EXPECT_EQ(others.front().triggerReason, "other 24");

  // The program's own record of a failover arrives on top.
  commands->logIncident(mine.strategyId, mine.token, "FAILOVER_EXECUTED", "VPS silent", "direct_broker_api", "binance",
                        Json{{"positions_closed", false}}, [](std::exception_ptr) {});
  // The watch opened before this row was logged is still the only source of `shown`, so a fourth
  // row can only have come through the live stream.
  ASSERT_TRUE(manual.runUntil([&] { return shown.size() == 4; }));
  EXPECT_EQ(shown[0].eventType, "FAILOVER_EXECUTED");
  EXPECT_EQ(shown[0].executedVia, "direct_broker_api");
  EXPECT_EQ(shown[0].brokerResponse, (Json{{"positions_closed", false}}));
  EXPECT_EQ(shown[0].broker, "binance");
}

// The row carries a null token, broker and broker response and no creation time, so the first
// checks show the fallbacks: a null response becomes an empty object, a null token stays absent,
// and the missing time takes the `now` passed in.
TEST(RunnerIncidentRow, ReadsAsWrittenAndFailsWithoutItsTexts) {
  const DateTime now = DateTime::utc(2024, 6, 1, 12);
  const Json row{{"id", "i1"}, {"user_id", "u"}, {"strategy_id", "s"}, {"runner_token", nullptr}, {"event_type", "FAILOVER_FAILED"},
                 {"trigger_reason", "r"}, {"executed_via", "direct_broker_api"}, {"broker", nullptr}, {"broker_response", nullptr}};
  const RunnerIncident i = RunnerIncident::fromMap(row, now);
  EXPECT_EQ(i.brokerResponse, Json::object());
  EXPECT_EQ(i.createdAt, now);
  EXPECT_EQ(i.runnerToken, std::nullopt);
  // Each round starts from a fresh copy and drops one key, so a throw can only be due to that key;
  // the whole row was accepted just above.
  for (const char* required : {"id", "user_id", "strategy_id", "event_type", "trigger_reason", "executed_via"}) {
    Json broken = row;
    broken.erase(required);
    EXPECT_THROW(RunnerIncident::fromMap(broken, now), std::exception) << required;
  }
}

}  // namespace incidents
}  // namespace zedevid::runner_backend
