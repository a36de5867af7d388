/*
 * Runs WorkspaceIndicatorPromptHandler against a recording screen and workspace, from the check of
 * a strategy's indicators against the chart to the effect of each dialog answer. The strategy
 * builder supplies declared indicators and reasons, the fixture drains the event loop until the
 * dialog is up, and the test then answers it through the screen. Both fakes keep what they were
 * told, so a test can also show that something did not happen. The last tests cover the loading
 * spinner by itself, around a task and around the creation of a strategy.
 */
#include "app/features/chart/application/workspace_indicator_prompt.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "domain/models/conditions/composite_condition_string.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Starts from the kind's default settings and overrides only the visibility, so two indicators of
// one kind differ just by id and visibility here.
IndicatorSettings wipIndicator(std::int64_t id, IndicatorName kind, bool visible = true) {
  auto s = IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind));
  s.isVisible = visible;
  return s;
}

// Reasons by id, each with one row: a condition name and its "indicatorId" when given.
StrategyByMarket wipStrategy(std::vector<IndicatorSettings> indicators,
                             std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> reasons = {}) {
  // The reason's text equals its id and its composite is named after it, so a removal recorded by
  // id points straight back to the row of the test. Without an id the "indicatorId" parameter is
  // left out altogether rather than set to an empty text.
  StrategyByMarket::Fields f;
  f.id = "s-1";
  f.indicatorSettings = std::move(indicators);
  for (const auto& [reasonId, condition, indicatorId] : reasons) {
    AtomicConditionsString::Fields a;
    a.name = condition;
    ConditionParams params;
    if (indicatorId) params.set("indicatorId", *indicatorId);
    a.params = params;
    CompositeConditionString::Fields c;
    c.id = "c-" + reasonId;
    c.children = {{"k", AtomicConditionsString(a)}};
    ReasonString::Fields r;
    r.id = reasonId;
    r.reason = reasonId;
    f.strategyReasonStringAndCompositeList.set(ReasonString(r), {CompositeConditionString(c)});
  }
  return StrategyByMarket(std::move(f));
}

// Stands in for the chart screen. It is held by shared_ptr and its `mounted` flag can be switched
// while a dialog or a task is pending, which is how a test closes the screen at a chosen moment.
class WipScreen : public MissingIndicatorsScreen {
 public:
  bool isMounted() const override { return mounted; }
  Language language() const override { return lang; }
  void showMissingIndicatorsDialog(const MissingIndicatorsPrompt& shown,
                                   std::function<void(MissingIndicatorsAnswer)> answer) override {
    prompts.push_back(shown);
    // The answer is parked instead of being given at once, so a test can look at the prompt or
    // unmount the screen before replying.
    pendingAnswer = std::move(answer);
  }
  void showFloatingMessage(const std::string& text, bool success) override { messages.emplace_back(text, success); }
  void openLoadingDialog(std::shared_ptr<LoadingDialogGate> gate) override {
    ++spinnersOpened;
    spinner = std::move(gate);
  }
  void answer(MissingIndicatorsAnswer a) {
    // The slot is emptied before the callback runs, so one prompt can be answered once; a second
    // answer, or one without a prompt, fails the assertion below.
    auto pending = std::exchange(pendingAnswer, nullptr);
    ASSERT_TRUE(pending);
    pending(a);
  }

  bool mounted = true;
  Language lang = Language::en;
  std::vector<MissingIndicatorsPrompt> prompts;
  std::function<void(MissingIndicatorsAnswer)> pendingAnswer;
  std::vector<std::pair<std::string, bool>> messages;
  int spinnersOpened = 0;
  std::shared_ptr<LoadingDialogGate> spinner;
};

// A workspace holding a chart list, recording what the prompt does to it and to the store.
struct WipWorkspace {
  // An empty list is a chart without indicators, while nullopt is a workspace that has no state
  // yet; the handler treats the two differently.
  std::optional<std::vector<IndicatorSettings>> indicators = std::vector<IndicatorSettings>{};
  std::vector<std::vector<IndicatorSettings>> updates;
  int panelsHidden = 0;
  int created = 0;
  std::vector<std::string> removed;
  // Reasons the store refuses, as it does while the strategy is locked.
  std::map<std::string, std::string> refusals;
  std::vector<std::pair<std::optional<std::string>, std::string>> reloads;

  // The callbacks capture this object, so it must stay at its address while the handler can still
  // call them. Assigning a fresh WipWorkspace to the fixture's member keeps the address and just
  // resets the contents.
  MissingIndicatorsWorkspace bind() {
    MissingIndicatorsWorkspace w;
    w.activeIndicators = [this] { return indicators; };
    w.updateIndicators = [this](std::vector<IndicatorSettings> list) {
      // The list becomes the workspace's current state as well as a record, so a later read sees
      // the earlier update, as when an add follows a re-keying.
      indicators = list;
      updates.push_back(std::move(list));
    };
    w.hideStrategyPanels = [this] { ++panelsHidden; };
    w.activeEpic = [] { return std::optional<std::string>("BTCUSDT"); };
    w.removeReason = [this](const std::string& strategyId, const std::string& reasonId,
                            std::function<void(Result<Unit>)> done) {
      EXPECT_EQ(strategyId, "s-1");
      // The attempt is recorded before the refusal is looked up, so a refused reason appears in
      // `removed` too.
      removed.push_back(reasonId);
      if (auto refused = refusals.find(reasonId); refused != refusals.end()) {
        done(Result<Unit>::failure(StrategyLockedException()));
      } else {
        done(Result<Unit>::success(Unit{}));
      }
    };
    w.reloadStrategy = [this](const std::optional<std::string>& epic, const std::string& id) { reloads.emplace_back(epic, id); };
    w.createNewStrategy = [this](std::function<void()> done) {
      // Creation ends synchronously, so the handler's continuation runs inside this call.
      ++created;
      done();
    };
    return w;
  }
};

struct WipFixture : ::testing::Test {
  ManualEventLoop loop;
  std::shared_ptr<WipScreen> screen = std::make_shared<WipScreen>();
  WipWorkspace workspace;
  // Set by the handler's completion callback and not reset by `run`, so a test that runs twice
  // clears it in between.
  bool done = false;
  // Runs the queued work and then fires timers until none is left, so a dialog that is due has
  // been shown when this returns. The prompt itself remains unanswered.
  void run(std::optional<StrategyByMarket> strategy) {
    WorkspaceIndicatorPromptHandler::checkAndPrompt(loop, screen, workspace.bind(), std::move(strategy), [this] { done = true; });
    loop.runPending();
    while (loop.fireNextTimer()) {
    }
  }
};

// The buttons follow from what can be repaired. A known condition gives an indicator kind to add
// and a reason to delete; indicators that are declared but read by no reason can only be added; an
// unknown condition gives no kind, so deleting is all that is left.
TEST_F(WipFixture, ChoosesTheMessageAndButtonsByWhatIsMissing) {
  struct Case {
    std::string name;
    Language language;
    std::vector<IndicatorSettings> declared;
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> reasons;
    std::string message;
    bool canAdd;
    bool canDelete;
  };
  const std::vector<Case> cases = {
      {"relies on",
       Language::en,
       {},
       {{"r1", "RsiIsBullishDivergence", std::nullopt}},
       "This strategy relies on indicators that are missing from the chart (relativeStrengthIndex).\n\nDo you want to "
       "add the missing indicators to the chart, or delete the reasons that rely on them?",
       true,
       true},
      {"uses, two names",
       Language::fr,
       {wipIndicator(1, IndicatorName::bollingerBands), wipIndicator(2, IndicatorName::relativeStrengthIndex)},
       {},
       "Cette stratégie utilise des indicateurs qui ne sont pas actuellement sur le graphique (bollingerBands, "
       "relativeStrengthIndex).\n\nSouhaitez-vous les ajouter ?",
       true,
       false},
      {"broken reasons",
       Language::ru,
       {},
       {{"r1", "NoSuchCondition", "42"}},
       "В этой стратегии есть поврежденные условия, связанные с удаленными индикаторами.\n\nХотите удалить эти "
       "потерянные условия?",
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen for each case keeps the prompt count at one, while the workspace is shared and
    // adds up the creations checked after the loop.
    screen = std::make_shared<WipScreen>();
    screen->lang = c.language;
    run(wipStrategy(c.declared, c.reasons));
    ASSERT_EQ(screen->prompts.size(), 1u);
    EXPECT_EQ(screen->prompts[0].message, c.message);
    EXPECT_EQ(screen->prompts[0].canAdd, c.canAdd);
    EXPECT_EQ(screen->prompts[0].canDelete, c.canDelete);
    screen->answer(MissingIndicatorsAnswer::createNewStrategy);
  }
  EXPECT_EQ(workspace.created, 3);
}

// The chart's Bollinger has id 7 and the strategy's has id 1. They match by kind, so the chart's
// entry takes the strategy's id instead of counting as missing, and that alone is one update.
TEST_F(WipFixture, NothingMissingAsksNothingButReKeyingStillUpdatesTheChart) {
  workspace.indicators = std::vector<IndicatorSettings>{wipIndicator(7, IndicatorName::bollingerBands)};
  run(wipStrategy({wipIndicator(1, IndicatorName::bollingerBands)}));
  EXPECT_TRUE(screen->prompts.empty());
  ASSERT_EQ(workspace.updates.size(), 1u);
  EXPECT_EQ(workspace.updates[0][0].id, 1);
  EXPECT_TRUE(done);
  // No state yet, or no strategy: nothing happens.
  WipWorkspace none;
  // A missing state differs from an empty chart, which would have raised a prompt for the MACD.
  // The completion callback must still come, or a caller waiting for it would hang.
  none.indicators = std::nullopt;
  bool ended = false;
  WorkspaceIndicatorPromptHandler::checkAndPrompt(loop, screen, none.bind(), wipStrategy({wipIndicator(1, IndicatorName::macd)}),
                                                  [&] { ended = true; });
  // Neither a strategy nor a completion callback is given here; the call must cope with both being
  // absent.
  WorkspaceIndicatorPromptHandler::checkAndPrompt(loop, screen, workspace.bind(), std::nullopt);
  loop.runPending();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(none.updates.empty());
  EXPECT_EQ(screen->prompts.size(), 0u);
}

TEST_F(WipFixture, AddForcesVisibleAddsAnIdOnceAndCountsEveryMissingOne) {
  workspace.indicators = std::vector<IndicatorSettings>{wipIndicator(7, IndicatorName::bollingerBands)};
  // The hidden RSI 2 and an RSI read by its id 2 again: the chart gets one RSI 2, visible.
  run(wipStrategy({wipIndicator(1, IndicatorName::bollingerBands), wipIndicator(2, IndicatorName::relativeStrengthIndex, false)},
                  {{"r1", "RsiIsBullishDivergence", "2"}, {"r2", "RsiIsBearishDivergence", "9"}}));
  // The re-keyed Bollinger reached the workspace before the dialog.
  ASSERT_EQ(workspace.updates.size(), 1u);
  ASSERT_EQ(screen->prompts.size(), 1u);
  screen->answer(MissingIndicatorsAnswer::addIndicators);
  ASSERT_EQ(workspace.updates.size(), 2u);
  // The three entries are the Bollinger re-keyed from 7 to 1, the RSI 2 that is both declared and
  // read by r1, and the RSI 9 known only through r2. The message counts the last two.
  const auto& list = workspace.updates.back();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, 1);
  EXPECT_EQ(list[1].id, 2);
  EXPECT_TRUE(list[1].isVisible);
  EXPECT_EQ(list[2].id, 9);
  ASSERT_EQ(screen->messages.size(), 1u);
  EXPECT_EQ(screen->messages[0], std::make_pair(std::string("Added 2 missing indicator(s) to chart"), true));
  EXPECT_TRUE(done);
}

TEST_F(WipFixture, CancelOrDismissHidesTheStrategyPanelsAndAClosedScreenDoesNothing) {
  run(wipStrategy({wipIndicator(2, IndicatorName::relativeStrengthIndex)}));
  screen->answer(MissingIndicatorsAnswer::cancel);
  EXPECT_EQ(workspace.panelsHidden, 1);
  EXPECT_TRUE(workspace.updates.empty());
  // The screen went while the dialog was up: the answer touches nothing.
  done = false;
  // The screen is still mounted during this run, so a second dialog opens; it is unmounted only
  // before the answer. The handler therefore has to check again when the answer arrives, and must
  // still report that it is done.
  run(wipStrategy({wipIndicator(2, IndicatorName::relativeStrengthIndex)}));
  screen->mounted = false;
  screen->answer(MissingIndicatorsAnswer::addIndicators);
  EXPECT_TRUE(workspace.updates.empty());
  EXPECT_EQ(workspace.panelsHidden, 1);
  EXPECT_TRUE(done);
}

// Reasons are removed one after another, each waiting for the one before. With r2 refused, r1 and
// r2 have been attempted, r3 is not asked for, the refusal's text ends the message and no reload
// follows.
TEST_F(WipFixture, DeletesReasonsInOrderAndStopsAtALockedStrategysRefusal) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> refusals;
    std::vector<std::string> removed;
    std::pair<std::string, bool> message;
    std::size_t reloads;
  };
  const std::vector<Case> cases = {
      {"all deleted", {}, {"r1", "r2", "r3"}, {"Missing indicator reasons deleted successfully", true}, 1},
      {"locked at the second",
       {{"r2", "locked"}},
       {"r1", "r2"},
       {"Failed to delete reasons: This strategy is locked because it is used by other users.", false},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen = std::make_shared<WipScreen>();
    // The removals, reloads and refusals of the previous case must go, since the checks below
    // compare whole lists and counts.
    workspace = WipWorkspace{};
    workspace.refusals = c.refusals;
    done = false;
    run(wipStrategy({}, {{"r1", "NoSuchCondition", "41"}, {"r2", "NoSuchCondition", "42"}, {"r3", "NoSuchCondition", "43"}}));
    ASSERT_EQ(screen->prompts.size(), 1u);
    screen->answer(MissingIndicatorsAnswer::deleteReasons);
    EXPECT_EQ(workspace.removed, c.removed);
    EXPECT_EQ(screen->spinnersOpened, 1);
    ASSERT_TRUE(screen->spinner);
    // The spinner has to end on the refusal as well as on success, or it would stay over the
    // chart.
    EXPECT_TRUE(screen->spinner->finished());
    ASSERT_EQ(screen->messages.size(), 1u);
    EXPECT_EQ(screen->messages[0], c.message);
    EXPECT_EQ(workspace.reloads.size(), c.reloads);
    if (c.reloads) {
      EXPECT_EQ(workspace.reloads[0].first.value_or(""), "BTCUSDT");
      EXPECT_EQ(workspace.reloads[0].second, "s-1");
    }
    EXPECT_TRUE(done);
  }
}

TEST(LoadingDialogGate, ClosesTheSpinnerWhicheverComesFirstTheTaskOrTheFirstFrame) {
  // The task ends before the dialog has built: its first build is told to close itself.
  LoadingDialogGate early;
  early.finish();
  int closedEarly = 0;
  // A true return is the whole signal here: the dialog closes itself, so the callback must stay
  // unused or the dialog would be closed twice.
  EXPECT_TRUE(early.built([&] { ++closedEarly; }));
  EXPECT_EQ(closedEarly, 0);
  // The dialog built first: the task's end closes it, once.
  LoadingDialogGate late;
  int closedLate = 0;
  EXPECT_FALSE(late.built([&] { ++closedLate; }));
  late.finish();
  // A repeated finish must be harmless, because closing again could pop whatever lies beneath the
  // spinner.
  late.finish();
  EXPECT_EQ(closedLate, 1);
}

TEST(RunWithLoadingDialog, AnUnmountedScreenRunsNoTaskAndAnswersNone) {
  auto screen = std::make_shared<WipScreen>();
  screen->mounted = false;
  bool ran = false;
  // The outer optional tells whether the callback came at all, the inner one whether it brought a
  // result. An unmounted screen gives an engaged outer and an empty inner value.
  std::optional<std::optional<Result<int>>> answer;
  WorkspaceIndicatorPromptHandler::runWithLoadingDialog<int>(
      screen, [&](std::function<void(Result<int>)> done) {
        ran = true;
        done(Result<int>::success(1));
      },
      [&](std::optional<Result<int>> r) { answer = std::move(r); });
  EXPECT_FALSE(ran);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->has_value());
  EXPECT_EQ(screen->spinnersOpened, 0);
  // Mounted: the value comes through and the spinner is finished.
  screen->mounted = true;
  WorkspaceIndicatorPromptHandler::runWithLoadingDialog<int>(
      screen, [](std::function<void(Result<int>)> done) { done(Result<int>::success(7)); },
      [&](std::optional<Result<int>> r) { answer = std::move(r); });
  // The outer value is still engaged from the first call, so it is the inner one that shows the
  // second answer arrived.
  ASSERT_TRUE(answer && answer->has_value());
  EXPECT_EQ((*answer)->value(), 7);
  EXPECT_TRUE(screen->spinner->finished());
}

// The creation runs under the spinner and says how it went, in the screen's language; a screen
// gone meanwhile hears nothing, and `done` comes either way.
TEST(CreateNewStrategyAction, RunsUnderTheSpinnerAndSaysHowItWent) {
  struct Case {
    bool made;
    Language language;
    bool mountedAtTheEnd;
    std::vector<std::pair<std::string, bool>> messages;
  };
  for (const Case& c : std::vector<Case>{
           {true, Language::en, true, {{"New strategy created successfully!", true}}},
           {false, Language::en, true, {{"Failed to create new strategy. Please try again.", false}}},
           {true, Language::fr, true, {{"Nouvelle stratégie créée avec succès !", true}}},
           {false, Language::ru, true, {{"Не удалось создать новую стратегию. Попробуйте снова.", false}}},
           {true, Language::en, false, {}},
       }) {
    auto screen = std::make_shared<WipScreen>();
    screen->lang = c.language;
    // Holding the store's answer back leaves the creation half done, so the spinner can be checked
    // while it is still up.
    std::function<void(bool)> answer;
    int done = 0;
    createNewStrategyAction(
        screen, [&](std::function<void(bool)> made) { answer = std::move(made); }, [&] { ++done; });
    ASSERT_EQ(screen->spinnersOpened, 1);
    EXPECT_FALSE(screen->spinner->finished()) << "the spinner stays while the store works";
    ASSERT_TRUE(answer);
    // The screen changes state between the start and the answer, so the last case shows that
    // mounting is checked again before a message, while the spinner and `done` do not depend on
    // it.
    screen->mounted = c.mountedAtTheEnd;
    answer(c.made);
    EXPECT_TRUE(screen->spinner->finished());
    EXPECT_EQ(screen->messages, c.messages);
    EXPECT_EQ(done, 1);
  }
}

}  // namespace
}  // namespace zedevid
