// The window's runner actions for the strategy cards: a card has a runner menu only while its
// strategy has a session, and each entry reaches its screen with the strategy's own values (no
// broker name for a strategy without one); the AI entries go to the AI feature's openers.

#include <gtest/gtest.h>

#include <QWidget>

#include "app/core/state/core_providers.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/presentation/runner_strategy_actions.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace {

// Checks the path from a menu entry's string to the opener it must call. The fixture replaces the
// session provider with a fixed list holding one session, for strategy "on-runner", and hands
// WindowRunnerActions openers that just append to lists, so a test reads off what was opened and
// with which values. The helper here adds the broker key to the map just when there is a broker,
// which lets a test tell "no broker" from an empty one.
StrategyByMarket strategyOf(const std::string& id, std::optional<std::string> broker) {
  Json map = Json{{"id", id}, {"name", "Grid " + id}};
  if (broker) map["broker"] = *broker;
  return StrategyByMarket::fromMap(map);
}

// `actions` is built from a reference to the container and so is declared below it: destruction
// runs upwards, and the actions go before the container, and the container before the gateway and
// the loop.
struct Fixture {
  ManualEventLoop loop{DateTime::utc(2026, 12, 30, 3, 0)};
  SupabaseService gateway{loop};
  std::vector<RunnerSession> sessions;
  std::unique_ptr<ProviderContainer> container;
  std::vector<RunnerDeploymentRequest> deployments;
  std::vector<std::string> incidents, emergencies, toggled, thoughts;
  QWidget host;
  std::unique_ptr<WindowRunnerActions> actions;

  Fixture() {
    RunnerSession s;
    s.id = "session-1";
    s.strategyId = "on-runner";
    // The list is filled before the container is built from it, as the override takes it at that
    // point.
    sessions.push_back(s);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(&loop), supabaseServiceProvider.overrideWithValue(&gateway),
        authRepositoryProvider.overrideWithValue(nullptr), userRunnerSessionsStreamProvider.overrideWithValue(sessions)});
    RunnerOpeners openers;
    openers.deployment = [this](QWidget*, const RunnerDeploymentRequest& r) { deployments.push_back(r); };
    openers.incidents = [this](QWidget*, const std::string& id, const std::string&) { incidents.push_back(id); };
    // The emergency opener receives a session and not a strategy, hence "session-1" in its list
    // where the others hold "on-runner".
    openers.emergency = [this](QWidget*, const RunnerSession& session, const std::string&, const std::string&) {
      emergencies.push_back(session.id);
    };
    StrategyAiOpeners ai;
    ai.toggleAutonomousAi = [this](QWidget*, const StrategyByMarket& s) { toggled.push_back(s.id()); };
    ai.showThoughts = [this](QWidget*, const StrategyByMarket& s) { thoughts.push_back(s.id()); };
    actions = std::make_unique<WindowRunnerActions>(
        *container, openers, [this] { return &host; }, [] { return Language::en; }, ai);
  }
};

TEST(WindowRunnerActions, AMenuOnlyWithASessionAndEachEntryReachesItsScreen) {
  Fixture f;
  // The card's listen keeps the sessions read.
  auto listening = f.actions->listenVpsMenus([] {});
  // Runs what the listen has queued on the manual loop, which does not move by itself, before a
  // menu is asked for.
  f.loop.runPending();
  const StrategyByMarket onRunner = strategyOf("on-runner", std::nullopt);
  EXPECT_FALSE(f.actions->vpsMenuOf(strategyOf("elsewhere", std::nullopt)).has_value());
  ASSERT_TRUE(f.actions->vpsMenuOf(onRunner).has_value());
  EXPECT_FALSE(f.actions->vpsMenuOf(onRunner)->aiEnabled);

  // The unknown value must fall through quietly. As every list below ends with exactly one entry,
  // it has reached none of the openers.
  for (const char* value : {"config", "incidents", "emergency", "toggle_ai", "ai_thoughts", "no_such_entry"}) {
    f.actions->chooseVpsMenuEntry(value, onRunner);
  }
  ASSERT_EQ(f.deployments.size(), 1u);
  EXPECT_EQ(f.deployments[0].strategyId, "on-runner");
  EXPECT_EQ(f.deployments[0].strategyName, "Grid on-runner");
  EXPECT_FALSE(f.deployments[0].broker.has_value()) << "a strategy without a broker names none";
  EXPECT_EQ(f.incidents, std::vector<std::string>{"on-runner"});
  EXPECT_EQ(f.emergencies, std::vector<std::string>{"session-1"});
  EXPECT_EQ(f.toggled, std::vector<std::string>{"on-runner"});
  EXPECT_EQ(f.thoughts, std::vector<std::string>{"on-runner"});

  // Without a session there is nothing to stop.
  f.actions->chooseVpsMenuEntry("emergency", strategyOf("elsewhere", std::nullopt));
  // Still the one stop from the loop above, so the entry for a strategy without a session opened
  // nothing.
  EXPECT_EQ(f.emergencies.size(), 1u);
}

}  // namespace
}  // namespace zedevid
