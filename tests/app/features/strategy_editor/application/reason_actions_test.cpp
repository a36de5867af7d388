// The editor's reason actions against a recording store whose answers the test gives: for each
// action the order of engine and store, what the engine lists and the store calls are after a
// success and after a refusal, and the message the trader reads.

#include <gtest/gtest.h>

#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/reason_actions.h"
#include "app/support/recording_builder_store.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/enum_traits.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace reason_actions_test {

using testing::RecordingBuilderStore;

// Fields not set here keep their defaults, and the tests lean on two of them: a row made this way
// is enabled and not inverted.
ReasonString row(std::string id, std::string name, ReasonCategory category, std::optional<double> closePercentage = {}) {
  ReasonString::Fields f;
  f.id = std::move(id);
  f.reason = std::move(name);
  f.category = category;
  f.closePercentage = closePercentage;
  return ReasonString(f);
}

// The expression "0" refers to the child stored under the key "0", so the two have to change
// together.
CompositeConditionString coin(std::string id, std::string name = "Coin") {
  AtomicConditionsString::Fields a;
  a.name = "RandomCondition";
  a.params = ConditionParams{{"ratio", "0.5"}};
  CompositeConditionString::Fields f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.expressionString = "0";
  f.children = {{"0", AtomicConditionsString(a)}};
  return CompositeConditionString(f);
}

// The members are public because the backend-down test keeps its actions as lambdas that take a
// ReasonActions&. Access through a base reference from a derived test class would not compile with
// protected members.
class ReasonActions : public ::testing::Test {
 public:
  // The default member initialisers have run by the time this body starts, so the store, the
  // engine and the shown token already exist when they are wired together here.
  ReasonActions() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        strategyUserIdProvider.overrideWithValue(std::optional<std::string>("u1"))});
    ReasonCompositeMap map;
    // The close percentage of 50 is there for the move test, which checks that it survives a
    // change of category.
    map.set(row("b1", "Long", ReasonCategory::buy, 50.0), {coin("c1")});
    map.set(row("s1", "Short", ReasonCategory::sell), {coin("c2")});
    engine.conditionParser().setByMarketId("s");
    engine.conditionParser().setReasonStrings(map);
    // Builds the engine's reasons from the rows, so the rows have to be set first. Tests that
    // replace the rows call it again for the same reason.
    engine.initStrategies();
    context.show = [this](const std::string& text, bool error) { messages.push_back((error ? "error: " : "ok: ") + text); };
    // One token stands for both the screen and the engine by default. The last test gives the
    // engine its own, so that the screen can go away alone.
    context.shown = shown;
    context.engineAlive = shown;
  }

  std::vector<std::string> ids(const std::vector<const Reason*>& list) {
    std::vector<std::string> out;
    // Id, name and enabled state go into one string, so a single comparison covers all three: a
    // disabled s1 reads "s1:Short(off)".
    for (const Reason* r : list) out.push_back(r->id() + ":" + r->reason() + (r->isEnable() ? "" : "(off)"));
    return out;
  }
  // Counts the parser's rows, not the reasons built from them, which shows whether an action also
  // changed what a rebuild starts from.
  std::size_t storedRows() { return engine.conditionParser().reasonStrings()->size(); }

  std::shared_ptr<RecordingBuilderStore> store = std::make_shared<RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  TradeController engine;
  std::shared_ptr<int> shown = std::make_shared<int>(0);
  EditorActionContext context;
  std::vector<std::string> messages;
};

TEST_F(ReasonActions, AddReasonEntersTheEngineDisabledThenStoresItAndItsThreeComposites) {
  std::vector<bool> loading;
  showCreateReasonAction("s", ReasonCategory::buy, context, [&](bool on) { loading.push_back(on); }, true, *container, engine);
  // The engine first: the card shows before the store answers.
  ASSERT_EQ(engine.buyReasons().size(), 2u);
  // Picks the reason that is not b1, so the test does not depend on where in the list the engine
  // puts a new one.
  const Reason* added = engine.buyReasons()[0]->id() == "b1" ? engine.buyReasons()[1] : engine.buyReasons()[0];
  EXPECT_EQ(added->reason(), "New Reason");
  EXPECT_FALSE(added->isEnable());
  // The composites are in the engine before the store has answered even the first write.
  EXPECT_EQ(added->compositeConditions().size(), 3u);
  EXPECT_EQ(store->calls, std::vector<std::string>{"setReasonString s New Reason"});
  store->answer(true);
  // The composites are sent only once their reason is stored, and all three go in one call.
  EXPECT_EQ(store->calls.back(), "setCompositeConditionStringList s 3");
  store->answer(true);
  EXPECT_EQ(messages, std::vector<std::string>{"ok: Reason added successfully"});
  // The loading callback is called exactly twice, on and then off, although the action makes two
  // writes.
  EXPECT_EQ(loading, (std::vector<bool>{true, false}));
}

TEST_F(ReasonActions, ANewReasonIsNamedInTheTradersLanguageAndACloseReasonNeedsNoFlatPosition) {
  struct Case {
    Language language;
    ReasonCategory category;
    std::string name;
    std::vector<std::string> conditions;
  };
  // Buy and sell reasons start with three conditions. The close list lacks
  // CurrentDealDirectionIsNone, so its composite write carries 2 instead of 3.
  const std::vector<std::string> entry{"CandleXTimePassed", "IsInSelectedTime", "CurrentDealDirectionIsNone"};
  const std::vector<std::string> close{"CandleXTimePassed", "IsInSelectedTime"};
  const std::vector<Case> cases{{Language::en, ReasonCategory::buy, "New Reason", entry},
                                {Language::fr, ReasonCategory::sell, "Nouvelle raison", entry},
                                {Language::ru, ReasonCategory::close, "Новая причина", close},
                                {Language::en, ReasonCategory::close, "New Reason", close}};
  // A copy, not a reference: each round changes the parser's rows, and the next one has to start
  // again from the fixture's two.
  const ReasonCompositeMap original = *engine.conditionParser().reasonStrings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::string(enumName(c.category)));
    // Each case adds its reason to the fixture's two.
    engine.conditionParser().setReasonStrings(original);
    engine.initStrategies();
    context.language = c.language;
    store->calls.clear();
    showCreateReasonAction("s", c.category, context, {}, true, *container, engine);
    ASSERT_FALSE(store->calls.empty());
    EXPECT_EQ(store->calls.front(), "setReasonString s " + c.name);
    store->answer(true);
    EXPECT_EQ(store->calls.back(), "setCompositeConditionStringList s " + std::to_string(c.conditions.size()));
    store->answer(true);
    // What the engine runs: the stored rows' single conditions, by kind.
    std::vector<std::string> kinds;
    for (const auto& [reason, composites] : *engine.conditionParser().reasonStrings()) {
      // The fixture's rows are in the same map, and without this filter their RandomCondition
      // would end up among the kinds.
      if (reason.reason() != c.name || reason.category() != c.category) continue;
      for (const auto& composite : composites) {
        for (const auto& [key, child] : composite.children()) kinds.push_back(child.name());
      }
    }
    // The order counts as well, since two vectors are compared element by element.
    EXPECT_EQ(kinds, c.conditions);
  }
}

TEST_F(ReasonActions, AddReasonPutsTheEngineBackWhenEitherWriteFails) {
  struct Case {
    // How many writes are confirmed before one is refused: 0 refuses the reason itself, 1 lets the
    // reason through and refuses its composites.
    int failingStep;
    std::string message;
  };
  for (const Case& c : {Case{0, "error: Error adding reason: "}, Case{1, "error: Error adding composite conditions: "}}) {
    messages.clear();
    showCreateReasonAction("s", ReasonCategory::sell, context, {}, true, *container, engine);
    // s1 and the new reason. In the second round this also shows that the first roll back left
    // nothing behind, or there would be 3.
    EXPECT_EQ(engine.sellReasons().size(), 2u);
    for (int step = 0; step < c.failingStep; ++step) store->answer(true);
    store->answer(false);
    EXPECT_EQ(ids(engine.sellReasons()), std::vector<std::string>{"s1:Short"}) << c.failingStep;
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // error text after it open.
    EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
  }
}

TEST_F(ReasonActions, MoveWritesOnlyTheCategoryAndKeepsTheCloseFields) {
  // A copy, because the move takes the reason out of the list this pointer comes from.
  const Reason dropped = *engine.buyReasons().front();
  showMoveReasonToCategoryAction("s", context, dropped, *container, ReasonCategory::close, engine);
  EXPECT_TRUE(engine.buyReasons().empty());
  ASSERT_EQ(engine.closeReasons().size(), 1u);
  EXPECT_EQ(engine.closeReasons().front()->closePercentage(), std::optional<double>(50.0));
  // The value is written as JSON, hence the quotes around close. The close percentage is not part
  // of the write.
  EXPECT_EQ(store->calls, std::vector<std::string>{"updateReasonString s category=\"close\" b1"});
  store->answer(true);
  EXPECT_EQ(messages, std::vector<std::string>{"ok: Moved \"Long\" to CLOSE"});

  // A refused move puts the reason back in its old column.
  messages.clear();
  const Reason back = *engine.closeReasons().front();
  showMoveReasonToCategoryAction("s", context, back, *container, ReasonCategory::sell, engine);
  // The move shows before the answer: s1 and b1 are both in the sell column while the store is
  // still being asked.
  EXPECT_EQ(engine.sellReasons().size(), 2u);
  store->answer(false);
  EXPECT_EQ(engine.sellReasons().size(), 1u);
  // The old column here is close, where the first move had left the reason, not the buy column it
  // started in.
  EXPECT_EQ(engine.closeReasons().size(), 1u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("error: Failed to move reason: ", 0), 0u) << messages[0];
}

TEST_F(ReasonActions, RenameIsStoredFirstAndReachesTheEngineOnlyAfterAGoodWrite) {
  const Reason reason = *engine.buyReasons().front();
  saveReasonName("s", context, reason, "Breakout", *container, engine);
  EXPECT_EQ(store->calls, std::vector<std::string>{"updateReasonString s reason=\"Breakout\" b1"});
  // The old name stays while the write is under way, so a refusal has nothing to undo in the
  // engine.
  EXPECT_EQ(engine.buyReasons().front()->reason(), "Long");
  store->answer(true);
  EXPECT_EQ(engine.buyReasons().front()->reason(), "Breakout");
  // A successful rename is silent, unlike a successful change of the enabled state, which is
  // announced.
  EXPECT_TRUE(messages.empty());

  // Takes the reason from the engine again, because the copy made above still carries the name
  // "Long".
  saveReasonName("s", context, *engine.buyReasons().front(), "Other", *container, engine);
  store->answer(false);
  EXPECT_EQ(engine.buyReasons().front()->reason(), "Breakout");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("error: Error updating reason: ", 0), 0u);
}

TEST_F(ReasonActions, EnableAndInversionChangeTheEngineAfterTheStore) {
  const Reason reason = *engine.buyReasons().front();
  showToggleReasonEnableAction("s", context, reason, *container, engine, false);
  EXPECT_TRUE(engine.buyReasons().front()->isEnable());
  store->answer(true);
  EXPECT_FALSE(engine.buyReasons().front()->isEnable());
  showChangeReasonInvertedTypeAction("s", context, InvertedType::isInverted, *engine.buyReasons().front(), *container, engine);
  store->answer(false);
  // The inversion was never applied, so the refused write leaves the engine at its earlier value
  // without a roll back.
  EXPECT_EQ(engine.buyReasons().front()->invertedType(), InvertedType::isNotInverted);
  EXPECT_EQ(store->calls, (std::vector<std::string>{"updateReasonString s is_enable=false b1",
                                                    "updateReasonString s inverted_type=\"isInverted\" b1"}));
  EXPECT_EQ(messages.front(), "ok: Reason updated successfully");
  EXPECT_EQ(messages.back().rfind("error: Error updating reason: ", 0), 0u);
}

TEST_F(ReasonActions, DeletingACompositeIsPutBackWhenRefused) {
  showDeleteCompositeAction("s", context, "b1", "c1", *container, engine);
  // A deletion works the other way round from a rename: the engine drops the composite first, and
  // a refusal has to put it back.
  EXPECT_TRUE(engine.buyReasons().front()->compositeConditions().empty());
  store->answer(false);
  EXPECT_EQ(engine.buyReasons().front()->compositeConditions().size(), 1u);
  EXPECT_EQ(store->calls, std::vector<std::string>{"deleteCompositeConditionString s c1"});
}

TEST_F(ReasonActions, CopyToCloseAddsTheStoredReasonToTheEngineRows) {
  // The entry the store hands back for this action. The engine ends up with this row and its name,
  // not with one built from c1.
  store->closeReason = {row("k1", "close on Coin", ReasonCategory::close), {coin("k1c")}};
  showCopyToCloseAction("s", context, coin("c1"), ReasonCategory::buy, *container, engine);
  EXPECT_TRUE(engine.closeReasons().empty());  // store first
  store->answer(true);
  ASSERT_EQ(engine.closeReasons().size(), 1u);
  EXPECT_EQ(engine.closeReasons().front()->reason(), "close on Coin");
  // In the rows, so a rebuild keeps it.
  engine.initStrategies();
  EXPECT_EQ(engine.closeReasons().size(), 1u);
  // The fixture's two rows and k1.
  EXPECT_EQ(storedRows(), 3u);
  EXPECT_EQ(messages, std::vector<std::string>{"ok: Composite Condition added to close conditions successfully"});
}

TEST_F(ReasonActions, ATemplateStopsAtTheFirstRefusedWriteAndDropsTheUnstoredComposites) {
  showApplyReasonTemplateAction("s", context, "s1", {coin("t1", "One"), coin("t2", "Two"), coin("t3", "Three")}, *container,
                                engine);
  // The composites are written one by one, each after the answer to the one before. This confirms
  // "One", and the next answer refuses "Two".
  store->answer(true);
  store->answer(false);
  EXPECT_TRUE(store->pending.empty());  // the third is never written
  EXPECT_EQ(store->calls, (std::vector<std::string>{"setCompositeConditionString s One s1", "setCompositeConditionString s Two s1"}));
  EXPECT_EQ(engine.sellReasons().front()->compositeConditions().size(), 2u);  // c2 and the stored "One"
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("error: Error adding composite conditions: ", 0), 0u);
}

TEST_F(ReasonActions, BulkEnableFlipsTheChipAtOnceAndBackOnFailureWithTheEngineAsStored) {
  std::vector<bool> chip;
  // Taken before the action runs: this is the state the chip has to return to after a failure.
  AllReasonUpdateState current = computeAllReasonsState(engine);
  ASSERT_TRUE(current.isEnableAll);
  showToggleAllReasonsEnableAction("s", context, *container, current,
                                   [&](const AllReasonUpdateState& s) { chip.push_back(s.isEnableAll); }, engine, false);
  // The chip has already changed although no answer has been given.
  EXPECT_EQ(chip, std::vector<bool>{false});
  // The store wrote b1 before it failed: the engine reads back what is stored.
  store->stored.set(row("b1", "Long", ReasonCategory::buy), {coin("c1")});
  // row() makes enabled rows, so the fields are taken out, switched off and built into a new row.
  // What is stored is then b1 on and s1 off, a mix that neither the old state nor the requested
  // one would give.
  ReasonString::Fields off = row("s1", "Short", ReasonCategory::sell).fields();
  off.isEnable = false;
  store->stored.set(ReasonString(off), {coin("c2")});
  // The first answer refuses the bulk write, the second lets the read back through that follows
  // it.
  store->answer(false);
  store->answer(true);
  EXPECT_EQ(chip, (std::vector<bool>{false, true}));
  // The engine follows the rows read back, while the chip returns to its earlier value: the two
  // are restored separately.
  EXPECT_EQ(ids(engine.sellReasons()), std::vector<std::string>{"s1:Short(off)"});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("error: Error updating reasons: ", 0), 0u);
}

// Every reason and composite the engine holds, with the fields the actions change.
std::string engineRows(TradeController& engine) {
  std::string out;
  // The lists are always visited in the order buy, sell, close, so two snapshots of an unchanged
  // engine are equal as text.
  for (const auto& list : {engine.buyReasons(), engine.sellReasons(), engine.closeReasons()}) {
    for (const Reason* r : list) {
      out += std::string(enumName(r->category())) + ":" + r->id() + ":" + r->reason() + (r->isEnable() ? "" : "(off)") +
             (r->invertedType() == InvertedType::isInverted ? "(inv)" : "") + ":" + r->dealTicketId().value_or("") + "[";
      for (const auto& c : r->compositeConditions()) out += c->id() + " ";
      out += "] ";
    }
  }
  // The row count at the end catches a row left in the parser that the built lists do not show.
  // For the fixture the text ends in "2".
  return out + std::to_string(engine.conditionParser().reasonStrings()->size());
}

TEST_F(ReasonActions, WithTheBackendDownEveryActionLeavesTheEngineAsStoredAndSaysConnectionError) {
  struct Case {
    const char* action;
    std::function<void(ReasonActions&)> run;
    const char* message;
  };
  // Reads the engine when the action runs, not when the table is built, and returns a copy that
  // stays valid while the action changes the lists.
  auto buy = [](ReasonActions& t) { return *t.engine.buyReasons().front(); };
  const Case cases[] = {
      {"add reason", [](ReasonActions& t) { showCreateReasonAction("s", ReasonCategory::buy, t.context, {}, true, *t.container, t.engine); },
       "Error adding reason: "},
      {"move", [&](ReasonActions& t) { showMoveReasonToCategoryAction("s", t.context, buy(t), *t.container, ReasonCategory::close, t.engine); },
       "Failed to move reason: "},
      {"rename", [&](ReasonActions& t) { saveReasonName("s", t.context, buy(t), "Breakout", *t.container, t.engine); },
       "Error updating reason: "},
      {"enable", [&](ReasonActions& t) { showToggleReasonEnableAction("s", t.context, buy(t), *t.container, t.engine, false); },
       "Error updating reason: "},
      {"inversion",
       [&](ReasonActions& t) {
         showChangeReasonInvertedTypeAction("s", t.context, InvertedType::isInverted, buy(t), *t.container, t.engine);
       },
       "Error updating reason: "},
      {"ticket", [&](ReasonActions& t) { showChangeReasonDealTicketAction("s", t.context, "d1", buy(t), *t.container, t.engine); },
       "Error updating reason: "},
      {"delete reason", [](ReasonActions& t) { showDeleteReasonAction("s", t.context, "b1", *t.container, t.engine); },
       "Error deleting reason: "},
      {"delete composite", [](ReasonActions& t) { showDeleteCompositeAction("s", t.context, "b1", "c1", *t.container, t.engine); },
       "Error deleting composite condition: "},
      {"copy to close",
       [](ReasonActions& t) { showCopyToCloseAction("s", t.context, coin("c1"), ReasonCategory::buy, *t.container, t.engine); },
       "Error adding condition to close conditions: "},
      {"template",
       [](ReasonActions& t) {
         showApplyReasonTemplateAction("s", t.context, "s1", {coin("t1", "One"), coin("t2", "Two")}, *t.container, t.engine);
       },
       "Error adding composite conditions: "},
      {"bulk enable",
       [](ReasonActions& t) {
         // No chip callback is given here, so the action has to cope with an empty one.
         showToggleAllReasonsEnableAction("s", t.context, *t.container, computeAllReasonsState(t.engine), {}, t.engine, false);
       },
       "Error updating reasons: "},
      {"bulk inversion",
       [](ReasonActions& t) {
         showChangeAllReasonsInvertedTypeAction("s", t.context, InvertedType::isInverted, *t.container,
                                                computeAllReasonsState(t.engine), {}, t.engine);
       },
       "Error updating reason: "},
  };
  // Set once for all the actions, so that each refusal below ends in the "Connection error" text.
  store->backendDown = true;
  for (const Case& c : cases) {
    // Taken anew for each action, because they all share one engine and each is compared with the
    // state it found.
    const std::string before = engineRows(engine);
    messages.clear();
    store->calls.clear();
    c.run(*this);
    // Without this check, an action that did nothing at all would pass the comparison below. The
    // loop after it runs until the queue is empty, because an answer can bring on another call,
    // such as the read back after a bulk edit.
    EXPECT_FALSE(store->calls.empty()) << c.action;
    // Nothing reaches the backend: every write and every reload fails.
    while (!store->pending.empty()) store->answer(false);
    EXPECT_EQ(engineRows(engine), before) << c.action;
    // Exactly one message for each action, even for the bulk ones, where the write and the read
    // back both fail.
    EXPECT_EQ(messages, std::vector<std::string>{std::string("error: ") + c.message + "Connection error"}) << c.action;
  }
}

TEST_F(ReasonActions, MessagesWaitForTheShownElementButRollBacksDoNot) {
  const Reason dropped = *engine.buyReasons().front();
  // A token of its own keeps the engine alive for the action after the screen's token is dropped.
  auto engineToken = std::make_shared<int>(0);
  context.engineAlive = engineToken;
  showMoveReasonToCategoryAction("s", context, dropped, *container, ReasonCategory::sell, engine);
  shown.reset();
  store->answer(false);
  // The reason is back in the buy column although nobody is left to read a message about it.
  EXPECT_EQ(engine.buyReasons().size(), 1u);
  EXPECT_TRUE(messages.empty());
}

}  // namespace reason_actions_test
}  // namespace zedevid
