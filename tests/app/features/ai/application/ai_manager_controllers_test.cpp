// The AI manager's switch and instructions over a scripted store that merges patches as the backend
// does: what each action sends (its own keys only), what the screens show meanwhile, and what a
// refused write puts back.

#include "app/features/strategies/application/ai_manager_controllers.h"

#include <gtest/gtest.h>

#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

struct PendingMerge {
  std::string strategyId;
  Json patch;
  std::function<void(Outcome<AiManagerProfile>)> done;
};

// Holds each write until the test answers it; an accepted write merges into `row` as the backend's
// statement does (from the default settings when there are none).
struct ScriptedStore {
  std::vector<PendingMerge> pending;
  Json row = Json();  // the stored `ai_manager`, null while none
  int refreshed = 0;

  AiManagerStore store() {
    AiManagerStore s;
    s.merge = [this](const std::string& id, const Json& patch, std::function<void(Outcome<AiManagerProfile>)> done) {
      pending.push_back({id, patch, std::move(done)});
    };
    s.stored = [this](const StrategyByMarket&) { ++refreshed; };
    return s;
  }
  void accept(std::size_t at = 0) {
    auto merge = std::move(pending.at(at));
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(at));
    if (!row.is_object()) row = AiManagerProfile::defaultProfile().toMap();
    for (auto it = merge.patch.begin(); it != merge.patch.end(); ++it) row[it.key()] = it.value();
    merge.done(Outcome<AiManagerProfile>::success(AiManagerProfile::fromMap(row)));
  }
  void refuse(std::exception_ptr error, std::size_t at = 0) {
    auto merge = std::move(pending.at(at));
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(at));
    merge.done(Outcome<AiManagerProfile>::failure(error));
  }
};

StrategyByMarket strategyWith(std::optional<AiManagerProfile> profile, std::string id = "s-1") {
  StrategyByMarket::Fields f;
  f.id = std::move(id);
  f.name = "Alpha";
  f.recommendedMarkets = {"EURUSD", "GBPUSD"};
  f.aiManager = std::move(profile);
  return StrategyByMarket(std::move(f));
}

AiManagerProfile profile(const AiManagerProfileChanges& changes) { return AiManagerProfile::defaultProfile().copyWith(changes); }

TEST(AutonomousAiController, TheSwitchWritesTheOnOffKeyAloneAndShowsItWhileWriting) {
  struct Case {
    const char* name;
    std::optional<AiManagerProfile> stored;
    bool enabled;
  };
  AiManagerProfileChanges onNoDirect;
  onNoDirect.isEnabled = true;
  AiManagerProfileChanges offWithDirect;
  offWithDirect.allowDirectExecution = true;
  const Case cases[] = {
      {"no settings, turned on", std::nullopt, true},
      {"off without direct execution, turned on", profile(offWithDirect), true},
      {"on, turned off", profile(onNoDirect), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedStore store;
    if (c.stored) store.row = c.stored->toMap();
    AutonomousAiController controller(store.store());
    const auto strategy = strategyWith(c.stored);
    std::vector<AiManagerWrite> answers;
    controller.toggleAutonomousAi(c.enabled, strategy, [&](const AiManagerWrite& w) { answers.push_back(w); });
    ASSERT_EQ(store.pending.size(), 1u);
    EXPECT_EQ(store.pending[0].patch, (Json{{"is_enabled", c.enabled}})) << "turning it on grants nothing else";
    EXPECT_TRUE(controller.state().isUpdating("s-1"));
    EXPECT_EQ(controller.state().resolveAiEnabled(strategy), c.enabled);
    store.accept();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].stored);
    EXPECT_FALSE(controller.state().isUpdating("s-1"));
    EXPECT_EQ(controller.state().resolveAiEnabled(strategy), c.enabled);
    EXPECT_EQ(store.refreshed, 1);
    const auto after = AiManagerProfile::fromMap(store.row);
    EXPECT_EQ(after.allowDirectExecution(), c.stored ? c.stored->allowDirectExecution() : false);
  }
}

TEST(AutonomousAiController, ASecondTapWhileWritingIsIgnoredAndARefusedWriteFallsBackWithItsError) {
  ScriptedStore store;
  AutonomousAiController controller(store.store());
  const auto strategy = strategyWith(std::nullopt);
  int changes = 0;
  auto subscription = controller.listen([&](const AutonomousAiState&) { ++changes; });
  std::vector<AiManagerWrite> answers;
  auto record = [&](const AiManagerWrite& w) { answers.push_back(w); };
  controller.toggleAutonomousAi(true, strategy, record);
  controller.toggleAutonomousAi(false, strategy, record);
  ASSERT_EQ(answers.size(), 1u) << "the second tap answers at once";
  EXPECT_FALSE(answers[0].stored);
  EXPECT_EQ(answers[0].error, nullptr);
  EXPECT_EQ(store.pending.size(), 1u);
  EXPECT_TRUE(controller.state().resolveAiEnabled(strategy));

  // Another strategy is not held up by the first.
  controller.toggleAutonomousAi(true, strategyWith(std::nullopt, "s-2"), record);
  EXPECT_EQ(store.pending.size(), 2u);

  store.refuse(std::make_exception_ptr(StrategyLockedException()));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1].stored);
  EXPECT_NE(answers[1].error, nullptr);
  EXPECT_FALSE(controller.state().resolveAiEnabled(strategy)) << "back to the stored position";
  EXPECT_EQ(controller.state().optimisticOverrides.count("s-1"), 0u);
  EXPECT_TRUE(controller.state().isUpdating("s-2"));
  EXPECT_EQ(store.refreshed, 0);
  EXPECT_GE(changes, 3);

  controller.toggleAutonomousAi(true, strategy, record);
  EXPECT_EQ(store.pending.size(), 2u) << "a later toggle of the same strategy is accepted";
}

TEST(AiInstructionsController, OpensFromTheStoredSettingsOrTheDefaults) {
  struct Case {
    const char* name;
    std::optional<AiManagerProfile> stored;
    AiInstructionsState expected;
  };
  AiManagerProfileChanges blank;
  blank.provider = "";
  blank.optimizationGoal = "";
  blank.allowHalt = true;
  AiManagerProfileChanges set;
  set.provider = "claude-sonnet-4";
  set.optimizationGoal = "Minimize Drawdown";
  set.allowDirectExecution = true;
  const Case cases[] = {
      {"no settings", std::nullopt, {false, false, false, "gpt-4o", "Maximize Pips"}},
      {"blank model and goal", profile(blank), {false, false, true, "gpt-4o", "Maximize Pips"}},
      {"stored values", profile(set), {false, true, false, "claude-sonnet-4", "Minimize Drawdown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedStore store;
    AiInstructionsController controller(store.store(), "s-1", strategyWith(c.stored));
    EXPECT_EQ(controller.state(), c.expected);
  }
}

TEST(AiInstructionsController, EachActionWritesItsOwnKeysAndTheSaveAnswersTheStoresResult) {
  ScriptedStore store;
  AiInstructionsController controller(store.store(), "s-1", strategyWith(std::nullopt));
  std::vector<AiManagerWrite> answers;
  auto record = [&](const AiManagerWrite& w) { answers.push_back(w); };

  controller.setHalt(true, record);
  controller.updateOptimizationGoal("Balanced Growth", record);
  controller.saveSettings("   \n  ", record);
  EXPECT_TRUE(controller.state().isSaving);
  ASSERT_EQ(store.pending.size(), 3u);
  EXPECT_EQ(store.pending[0].patch, (Json{{"allow_halt", true}}));
  EXPECT_EQ(store.pending[1].patch, (Json{{"optimization_goal", "Balanced Growth"}})) << "no unsaved switch rides along";
  EXPECT_EQ(store.pending[2].patch, (Json{{"system_prompt", ""}})) << "blank directives are stored empty";
  store.accept();
  store.accept();
  store.accept();
  EXPECT_FALSE(controller.state().isSaving);
  ASSERT_EQ(answers.size(), 3u);
  for (const auto& a : answers) EXPECT_TRUE(a.stored);
  // The first write starts from the default settings, so the schedule and pace appear in the row.
  EXPECT_EQ(store.row["schedule_cron"], "0 0 * * *");
  EXPECT_EQ(store.row["is_ai_pace_enabled"], true);
  EXPECT_EQ(store.row["allow_halt"], true);
  EXPECT_EQ(store.row["optimization_goal"], "Balanced Growth");
  EXPECT_EQ(store.row["allow_direct_execution"], false);

  controller.saveSettings("  - Hold in ranges.  ", record);
  store.refuse(std::make_exception_ptr(StrategyLockedException()));
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_FALSE(answers[3].stored) << "a refused save answers false";
  EXPECT_NE(answers[3].error, nullptr);
  EXPECT_FALSE(controller.state().isSaving);
}

TEST(AiInstructionsController, ARefusedWritePutsBackItsOwnFieldOnly) {
  ScriptedStore store;
  AiInstructionsController controller(store.store(), "s-1", strategyWith(std::nullopt));
  std::vector<AiManagerWrite> answers;
  auto record = [&](const AiManagerWrite& w) { answers.push_back(w); };
  controller.updateModel("gemini-2.5-pro", record);
  controller.setDirectExecution(true, record);
  EXPECT_EQ(controller.state().provider, "gemini-2.5-pro");
  EXPECT_TRUE(controller.state().allowDirectExecution);
  store.refuse(std::make_exception_ptr(StrategyLockedException()), 1);
  EXPECT_FALSE(controller.state().allowDirectExecution) << "the refused switch goes back";
  EXPECT_EQ(controller.state().provider, "gemini-2.5-pro") << "the model's write is still running";
  store.refuse(std::make_exception_ptr(StrategyLockedException()));
  EXPECT_EQ(controller.state().provider, "gpt-4o");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0].stored);
  EXPECT_FALSE(answers[1].stored);

  // Without the strategy nothing is written.
  AiInstructionsController loading(store.store(), "s-2", std::nullopt);
  loading.saveSettings("text", record);
  loading.updateOptimizationGoal("Minimize Drawdown", record);
  EXPECT_TRUE(store.pending.empty());
  EXPECT_EQ(loading.state().optimizationGoal, "Minimize Drawdown");
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_FALSE(answers[2].stored);
  EXPECT_EQ(answers[2].error, nullptr);
}

TEST(AiInstructionsController, ARefreshBringsAModelOrGoalChangedElsewhereAndKeepsTheSwitches) {
  ScriptedStore store;
  AiInstructionsController controller(store.store(), "s-1", std::nullopt);
  AiManagerProfileChanges first;
  first.allowHalt = true;
  first.optimizationGoal = "Minimize Drawdown";
  const auto arrived = strategyWith(profile(first));
  controller.strategyChanged(std::nullopt, arrived);
  EXPECT_TRUE(controller.state().allowHalt) << "the first arrival sets the switches";
  EXPECT_EQ(controller.state().optimizationGoal, "Minimize Drawdown");

  controller.setDirectExecution(true, nullptr);
  AiManagerProfileChanges later = first;
  later.allowHalt = false;
  later.optimizationGoal = "Balanced Growth";
  later.provider = "";
  controller.strategyChanged(arrived, strategyWith(profile(later)));
  EXPECT_TRUE(controller.state().allowHalt) << "a refresh leaves the switches";
  EXPECT_TRUE(controller.state().allowDirectExecution);
  EXPECT_EQ(controller.state().optimizationGoal, "Balanced Growth");
  EXPECT_EQ(controller.state().provider, "gpt-4o") << "an empty stored model is no candidate";
}

}  // namespace
}  // namespace zedevid
