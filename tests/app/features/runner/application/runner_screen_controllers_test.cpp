// The install card's choices and stored keys, the emergency stop's state, and the incident lists
// kept per strategy.

#include <gtest/gtest.h>

#include "app/features/runner/application/advanced_vps_card_controller.h"
#include "app/features/runner/application/emergency_stop_controller.h"
#include "app/features/runner/application/runner_incidents_streams.h"

namespace zedevid {
namespace runner_screen_controllers_test {

// The storage holds a pointer to `secrets`, so `secrets` is declared first: it is built before the
// storage and destroyed after it. Each test makes its own Store and so starts with no saved keys.
struct Store {
  MemoryCredentialStore secrets;
  RunnerCredentialsStorage storage{&secrets, [] { return std::optional<std::string>("u1"); }};
};

TEST(AdvancedVpsCardController, StartsFromTheSessionAndMovesKeysOnlyWhileRemembering) {
  Store s;
  AdvancedVpsCardController blank(s.storage, {"s1", "", ""});
  EXPECT_EQ(blank.state().selectedBroker, "binance");
  EXPECT_EQ(blank.state().brokerEnv, "demo");
  EXPECT_EQ(blank.state().selectedCloudProvider, CloudProvider::hetzner);
  EXPECT_EQ(blank.state().selectedSnippetTab, 0);

  // Saved straight through the storage before the card exists, so the card has to find keys it did
  // not write itself. The flag goes off after the save, which leaves keys under bybit/real
  // together with remembering turned off.
  s.storage.saveBrokerCredentials({"bk", "bs", ""}, "bybit", "real");
  s.storage.setShouldRemember(false);
  AdvancedVpsCardController card(s.storage, {"s2", "bybit", "real"});
  // The stored flag turns remembering off; the stored keys still come back.
  EXPECT_EQ(card.loadSavedCredentials(), (BrokerCredential{"bk", "bs", ""}));
  EXPECT_FALSE(card.state().rememberCredentials);
  card.saveCredentials({"typed", "typed", ""});
  // The identifier is still the "bk" written directly above, so the typed fields went nowhere.
  EXPECT_EQ(s.storage.getBrokerCredentials("bybit", "real")->identifier, "bk") << "nothing written while not remembering";
  // Turning remembering on also stores the fields passed with the call. The identifier goes in as
  // " typed " and is read back as "typed", so it is trimmed on the way.
  card.setRememberCredentials({" typed ", "x", ""}, true);
  EXPECT_TRUE(s.storage.shouldRemember());
  EXPECT_EQ(s.storage.getBrokerCredentials("bybit", "real")->identifier, "typed");
  // The fields differ from the stored ones on purpose: a write would show up as "other", and a
  // removal would leave no credential to read.
  card.setRememberCredentials({"other", "y", ""}, false);
  EXPECT_EQ(s.storage.getBrokerCredentials("bybit", "real")->identifier, "typed") << "turning it off removes nothing";

  // Another broker has nothing: empty fields; coming back restores the first broker's keys.
  EXPECT_EQ(card.onBrokerChanged("kraken"), BrokerCredential{});
  // The keys come from the storage under the broker's name, so this gives the last saved "typed"
  // and not the "other" passed while turning remembering off.
  EXPECT_EQ(card.onBrokerChanged("bybit"), (BrokerCredential{"typed", "x", ""}));
  // An index past the end is brought down to the last tab, 2, instead of being refused or stored
  // as 7.
  card.setSnippetTab(7);
  EXPECT_EQ(card.state().selectedSnippetTab, 2);
}

TEST(AdvancedVpsCardController, CardsWithEqualParametersShareOneControllerUntilTheLastGoes) {
  Store s;
  AdvancedVpsCardControllers family(s.storage);
  auto a = family.acquire({"s1", "binance", "demo"});
  auto b = family.acquire({"s1", "binance", "demo"});
  auto c = family.acquire({"s2", "binance", "demo"});
  // This compares the handles, so it asks for the very same controller and not just for equal
  // state. `c` differs in the session id alone, which is enough for a controller of its own.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  a->setSnippetTab(1);
  EXPECT_EQ(b->state().selectedSnippetTab, 1);
  EXPECT_EQ(c->state().selectedSnippetTab, 0);
  a.reset();
  b.reset();
  // Both handles had to go before the shared controller ended, and the family did not keep it
  // alive. The one left is the controller held by `c`.
  EXPECT_EQ(family.liveCount(), 1u);
  EXPECT_EQ(family.acquire({"s1", "binance", "demo"})->state().selectedSnippetTab, 0) << "a new card starts afresh";
}

TEST(EmergencyStopController, ShowsTheProgressOfItsPathThenTheResultAndRunsOnce) {
  const DateTime now = DateTime::utc(2026, 1, 1, 12);
  RunnerSession live;
  live.status = RunnerStatus::online;
  live.lastHeartbeatAt = now.subtract(seconds(10));
  // The two sessions differ only in the age of the heartbeat. Both have the status online, yet 10
  // seconds takes the online path and 91 seconds the offline one.
  RunnerSession silent = live;
  silent.lastHeartbeatAt = now.subtract(seconds(91));
  for (const auto& [session, progress] : {std::pair{live, "online"}, std::pair{silent, "offline"}}) {
    // The completion callbacks are kept instead of called, so the stop stays in progress until the
    // test answers it through `held[0]`.
    std::vector<std::function<void(FailoverExecutionResult)>> held;
    std::vector<std::vector<std::string>> marketsAsked;
    EmergencyStopController controller(
        [&](const RunnerSession&, const std::vector<std::string>& markets, std::function<void(FailoverExecutionResult)> done) {
          marketsAsked.push_back(markets);
          held.push_back(std::move(done));
        },
        [now] { return now; });
    std::vector<EmergencyStopState> seen;
    controller.setListener([&](const EmergencyStopState& s) { seen.push_back(s); });
    controller.executeEmergencyStop(session, {"BTCUSDT", "ETHUSDT"}, "online", "offline");
    // A shorter market list, so the check on `marketsAsked[0]` would show it if this call had
    // taken the place of the first.
    controller.executeEmergencyStop(session, {"BTCUSDT"}, "online", "offline");
    ASSERT_EQ(held.size(), 1u) << "a second stop while one runs is ignored";
    EXPECT_EQ(marketsAsked[0], (std::vector<std::string>{"BTCUSDT", "ETHUSDT"}));
    // One notification for two calls: the ignored call publishes no state either.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isExecuting);
    EXPECT_EQ(seen[0].progressMessage, progress);
    FailoverExecutionResult r;
    r.success = true;
    r.outcome = FailoverOutcome::vpsSuccess;
    held[0](r);
    EXPECT_FALSE(controller.state().isExecuting);
    EXPECT_EQ(controller.state().progressMessage, std::nullopt);
    ASSERT_TRUE(controller.state().result);
    EXPECT_EQ(controller.state().result->outcome, FailoverOutcome::vpsSuccess);
  }
  // Without a way to reach the broker the stop fails at once and says so.
  EmergencyStopController none(EmergencyStopController::Run{}, [now] { return now; });
  // With an empty Run nobody will call back later, so the failed result has to be in the state by
  // the time this call returns.
  none.executeEmergencyStop(live, {}, "online", "offline");
  ASSERT_TRUE(none.state().result);
  EXPECT_FALSE(none.state().result->success);
  EXPECT_EQ(none.state().result->outcome, FailoverOutcome::failoverFailed);
  EXPECT_FALSE(none.state().result->error.value_or("").empty());
}

TEST(RunnerIncidentsStreams, OneStreamPerStrategyKeepsItsLastListForTheNextSheet) {
  // Keeps the data callback of each opened stream by strategy, so the test can push a list
  // whenever it likes.
  std::map<std::string, std::function<void(std::vector<RunnerIncident>)>> pushes;
  int opened = 0, closed = 0;
  RunnerIncidentsStreams streams([&](const std::string& strategyId, std::function<void(std::vector<RunnerIncident>)> onData) {
    ++opened;
    pushes[strategyId] = std::move(onData);
    return Subscription([&closed] { ++closed; });
  });
  EXPECT_EQ(streams.latest("a"), std::nullopt);
  std::vector<std::size_t> sizes;
  {
    // The subscription ends with this block, which takes the sheet's listener away while the
    // stream behind it stays open.
    Subscription sheet = streams.watch("a", [&](const std::vector<RunnerIncident>& list) { sizes.push_back(list.size()); });
    RunnerIncident one;
    one.id = "1";
    one.strategyId = "a";
    pushes["a"]({one});
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1}));
  EXPECT_EQ(closed, 0) << "the stream outlives the sheet";
  ASSERT_TRUE(streams.latest("a"));
  EXPECT_EQ(streams.latest("a")->front().id, "1");
  Subscription other = streams.watch("b", [](const std::vector<RunnerIncident>&) {});
  Subscription again = streams.watch("a", [](const std::vector<RunnerIncident>&) {});
  // Three watches, two strategies: the second watch of "a" joined the stream already open,
  // although no sheet was listening in between.
  EXPECT_EQ(opened, 2);
}

}  // namespace runner_screen_controllers_test
}  // namespace zedevid
