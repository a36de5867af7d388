// The Trigger Functions tab's actions against a recording store whose answers the test gives: the
// engine's trigger-function lists and every list the engine hands to its save callback, the store
// calls and their order against the engine, and the message the trader reads.

#include <gtest/gtest.h>

#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/trigger_function_actions.h"
#include "app/support/recording_builder_store.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace trigger_function_actions_test {

using testing::RecordingBuilderStore;

// Builds an engine holding one trigger function, runs editor actions against it and compares short
// texts made from the results. Engine state, saved lists, store calls and messages all become
// strings, so one comparison covers names, order and counts. Store calls stay open until a test
// answers them, which lets it look at the engine before and after. Adding a reason changes the
// engine first and undoes that on refusal, while composite changes wait for the store; the other
// actions tested leave the store alone.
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

ReasonString tfReason(std::string id, std::string name) {
  ReasonString::Fields f;
  f.id = std::move(id);
  f.reason = std::move(name);
  f.category = ReasonCategory::trigger_function;
  return ReasonString(f);
}

// An engine with one trigger function ("Guard 10", reasons r1 with composite c1 and r2 without).
struct TriggerBench {
  TriggerBench() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        strategyUserIdProvider.overrideWithValue(std::optional<std::string>("u1"))});
    ReasonCompositeMap reasons;
    reasons.set(tfReason("r1", "First"), {coin("c1")});
    reasons.set(tfReason("r2", "Second"), {});
    TriggerFunctionString::Fields t;
    t.id = "t1";
    t.name = "Guard 10";
    t.actionType = TriggerActionType::closeAllTrades;
    t.strategyReasons = reasons;
    auto& parser = engine.conditionParser();
    parser.setByMarketId("s");
    parser.setReasonStrings(ReasonCompositeMap{});
    parser.setTriggerFunctionStrings(std::vector<TriggerFunctionString>{TriggerFunctionString(t)});
    // The callbacks capture this, so a bench has to stay where it was built; moving one would
    // leave them pointing at the old object.
    parser.setOnSaveTriggerFunctions([this](const std::string& id, const std::vector<TriggerFunctionString>& list) {
      // One function gives a text such as "s:Guard 10[r1/1 r2/0 ]": reason id, slash, number of
      // composites, and a space after each reason. Type, enabled flag and inversion are left out,
      // so a test has to check those through live().
      std::string text = id + ":";
      for (const auto& f : list) {
        text += f.name() + "[";
        for (const auto& [r, cs] : f.strategyReasons()) text += r.id() + "/" + std::to_string(cs.size()) + " ";
        text += "]";
      }
      saves.push_back(text);
    });
    engine.initStrategies();
    context.show = [this](const std::string& text, bool error) { messages.push_back((error ? "error: " : "ok: ") + text); };
    // The bench owns both tokens. A test resets one to say that the row or the engine is gone,
    // which must change what an action does when the store answers.
    context.shown = shown;
    context.engineAlive = engineAlive;
  }

  // The live trigger functions as "name(type): reason ids".
  std::vector<std::string> live() {
    std::vector<std::string> out;
    for (const TriggerFunction& t : engine.conditionParser().triggerFunctions()) {
      std::string text = t.name + "(" + std::string(enumName(t.actionType)) + "):";
      for (const Reason& r : t.reasons) {
        // The marks come before the count: "r1-off/1" is a disabled reason with one composite,
        // "r2-inv/0" an inverted one with none.
        text += " " + r.id() + (r.isEnable() ? "" : "-off") +
                (r.invertedType() == InvertedType::isInverted ? "-inv" : "") + "/" + std::to_string(r.compositeConditions().size());
      }
      out.push_back(text);
    }
    return out;
  }
  const Reason& liveReason(const std::string& id) {
    for (const Reason& r : engine.conditionParser().triggerFunctions().front().reasons) {
      if (r.id() == id) return r;
    }
    throw std::runtime_error("no reason " + id);
  }

  std::shared_ptr<RecordingBuilderStore> store = std::make_shared<RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  TradeController engine;
  std::shared_ptr<int> shown = std::make_shared<int>(0);
  EditorActionContext context;
  std::vector<std::string> messages;
  std::vector<std::string> saves;
  std::shared_ptr<int> engineAlive = std::make_shared<int>(0);
};

class TriggerFunctionActions : public ::testing::Test, public TriggerBench {};

TEST(TriggerFunctionDialogChecks, OnlyAnEmptyNameAndAMissingTypeAreRefused) {
  EXPECT_EQ(validateTriggerFunctionName("", Language::en), "Please enter a name");
  EXPECT_EQ(validateTriggerFunctionName("", Language::fr), "Veuillez saisir un nom");
  EXPECT_EQ(validateTriggerFunctionName("", Language::ru), "Пожалуйста, введите название");
  // Blanks count as a name: only a string of length zero is refused, and newTriggerFunction below
  // keeps leading and trailing spaces too.
  EXPECT_EQ(validateTriggerFunctionName("   ", Language::en), std::nullopt);
  EXPECT_EQ(validateTriggerActionType(std::nullopt, Language::en), "Required");
  EXPECT_EQ(validateTriggerActionType(std::nullopt, Language::fr), "Requis");
  EXPECT_EQ(validateTriggerActionType(std::nullopt, Language::ru), "Обязательно");
  EXPECT_EQ(validateTriggerActionType(TriggerActionType::sendExternalAlert, Language::en), std::nullopt);
  const TriggerFunctionString made = newTriggerFunction("  Spaced ", TriggerActionType::wakeUpAi, 1766160000123);
  EXPECT_EQ(made.id(), "1766160000123");
  EXPECT_EQ(made.name(), "  Spaced ");
  EXPECT_TRUE(made.strategyReasons().empty());
  EXPECT_FALSE(made.reasonId());
  EXPECT_FALSE(made.params());
}

TEST_F(TriggerFunctionActions, AddRenameRetypeAndDeleteGoToTheEngineAndItsSaveOnly) {
  showAddTriggerFunctionAction(context, engine, newTriggerFunction("Guard 2", TriggerActionType::wakeUpAi, 5));
  // Listed in natural order of the names; stored at the end.
  EXPECT_EQ(live(), (std::vector<std::string>{"Guard 2(wakeUpAi):", "Guard 10(closeAllTrades): r1/1 r2/0"}));
  EXPECT_EQ(saves.back(), "s:Guard 10[r1/1 r2/0 ]Guard 2[]");
  EXPECT_EQ(messages.back(), "ok: Trigger function \"Guard 2\" added successfully");

  // An argument of nullopt leaves that property alone, so the rename keeps the type and the next
  // call keeps the name.
  updateTriggerFunction(engine, "t1", std::string("Guard 1"), std::nullopt);
  EXPECT_EQ(saves.back(), "s:Guard 1[r1/1 r2/0 ]Guard 2[]");  // replaced in place
  updateTriggerFunction(engine, "t1", std::nullopt, TriggerActionType::suspendStrategy);
  EXPECT_EQ(live().front(), "Guard 1(suspendStrategy): r1/1 r2/0");  // reasons kept
  const std::size_t before = saves.size();
  updateTriggerFunction(engine, "missing", std::string("x"), std::nullopt);
  EXPECT_EQ(saves.size(), before);

  messages.clear();
  showDeleteTriggerFunctionAction(context, engine, "5", "Guard 2");
  EXPECT_EQ(live(), std::vector<std::string>{"Guard 1(suspendStrategy): r1/1 r2/0"});
  EXPECT_EQ(messages, std::vector<std::string>{"ok: Trigger function \"Guard 2\" deleted successfully"});
  showDeleteTriggerFunctionAction(context, engine, "5", "Guard 2");
  EXPECT_EQ(messages.size(), 1u);  // nothing found: nothing said
  EXPECT_TRUE(store->calls.empty());
}

TEST_F(TriggerFunctionActions, AddReasonIsPutBackAndTheRestoredListSavedWhenTheStoreRefuses) {
  // The refused pass runs first and must restore the engine fully, because the accepted pass uses
  // the same one: both expect three reasons after the add, the bench's two and the new one.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    saves.clear();
    messages.clear();
    showAddReasonToTriggerFunctionAction("s", context, *container, engine, "t1");
    ASSERT_EQ(store->calls.back(), "setReasonString s New Reason");
    // The first 34 characters end right before r2's count. The text is cut because the test does
    // not know the id of the new reason.
    EXPECT_EQ(live().front().substr(0, 34), "Guard 10(closeAllTrades): r1/1 r2/");
    EXPECT_EQ(engine.conditionParser().triggerFunctions().front().reasons.size(), 3u);  // the engine first
    ASSERT_EQ(saves.size(), 1u);
    store->answer(ok);
    if (ok) {
      EXPECT_EQ(saves.size(), 1u);
      EXPECT_EQ(messages, std::vector<std::string>{"ok: Reason added successfully"});
    } else {
      EXPECT_EQ(live(), std::vector<std::string>{"Guard 10(closeAllTrades): r1/1 r2/0"});
      // A refusal makes a second save: the list with the new reason has already been handed out,
      // so the restored list has to follow it.
      EXPECT_EQ(saves, (std::vector<std::string>{saves.front(), "s:Guard 10[r1/1 r2/0 ]"}));
      ASSERT_EQ(messages.size(), 1u);
      // rfind with position 0 matches only at the start, so this is a prefix check that leaves the
      // rest of the error text open.
      EXPECT_EQ(messages[0].rfind("error: Error adding reason: ", 0), 0u) << messages[0];
    }
  }
  // The backend down: the same restore, saying so.
  TriggerBench b;
  // A new bench is used because the accepted pass left a third reason in the fixture's engine.
  // With backendDown set the end of the message is fixed, so it is compared whole.
  b.store->backendDown = true;
  showAddReasonToTriggerFunctionAction("s", b.context, *b.container, b.engine, "t1");
  b.store->answer(false);
  EXPECT_EQ(b.live(), std::vector<std::string>{"Guard 10(closeAllTrades): r1/1 r2/0"});
  EXPECT_EQ(b.saves.back(), "s:Guard 10[r1/1 r2/0 ]");
  EXPECT_EQ(b.messages, std::vector<std::string>{"error: Error adding reason: Connection error"});
}

TEST_F(TriggerFunctionActions, ReasonFlagsAndRemovalChangeOnlyTheEngine) {
  updateTriggerFunctionReason(engine, "t1", liveReason("r1"), false, std::nullopt);
  EXPECT_EQ(live().front(), "Guard 10(closeAllTrades): r2/0 r1-off/1");  // moved to the end
  updateTriggerFunctionReason(engine, "t1", liveReason("r1"), true, std::nullopt);
  updateTriggerFunctionReason(engine, "t1", liveReason("r2"), std::nullopt, InvertedType::isInverted);
  // An updated reason moves to the end. From the order r2, r1, enabling r1 changes nothing in the
  // order, then inverting r2 moves it behind r1.
  EXPECT_EQ(live().front(), "Guard 10(closeAllTrades): r1/1 r2-inv/0");
  // The reason id comes first here, while updateTriggerFunctionReason takes the function id first;
  // both ids are strings, so swapping them would still compile.
  removeReasonFromTriggerFunction(engine, "r1", "t1");
  EXPECT_EQ(live().front(), "Guard 10(closeAllTrades): r2-inv/0");
  EXPECT_EQ(saves.back(), "s:Guard 10[r2/0 ]");
  EXPECT_TRUE(store->calls.empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(TriggerFunctionActions, CompositesAreStoredFirstAndReachTheEngineOnlyAfterAGoodWrite) {
  struct Case {
    const char* action;
    bool ok;
    std::string engineAfter;
    std::string message;
    // Refused as an unreachable backend refuses.
    bool down = false;
  };
  // Add works on r2, which has no composite, so its count goes from 0 to 1; delete takes c1 from
  // r1, from 1 to 0. An edit leaves the counts alone. Messages ending in a colon and a space are
  // prefixes, while those of the down cases are whole.
  const Case cases[] = {
      {"add", false, "r1/1 r2/0", "error: Error adding condition: "},
      {"add", true, "r1/1 r2/1", "ok: Composite condition added successfully"},
      {"edit", false, "r1/1 r2/0", "error: Error updating composite condition: "},
      {"edit", true, "r1/1 r2/0", "ok: Composite condition updated successfully"},
      {"delete", false, "r1/1 r2/0", "error: Error deleting condition: "},
      {"delete", true, "r1/0 r2/0", "ok: Composite Condition deleted successfully"},
      {"add", false, "r1/1 r2/0", "error: Error adding condition: Connection error", true},
      {"edit", false, "r1/1 r2/0", "error: Error updating composite condition: Connection error", true},
      {"delete", false, "r1/1 r2/0", "error: Error deleting condition: Connection error", true},
  };
  std::vector<std::string> calls;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.ok ? " ok" : " refused"));
    TriggerBench b;
    b.store->backendDown = c.down;
    const std::string action = c.action;
    if (action == "add") showAddCompositeToTriggerFunctionAction("s", b.context, *b.container, b.engine, "r2", "t1");
    if (action == "edit") {
      showEditCompositeInTriggerFunctionAction("s", b.context, *b.container, b.engine, coin("c1", "Renamed"), "r1", "t1");
    }
    if (action == "delete") showDeleteCompositeInTriggerFunctionAction("s", b.context, *b.container, b.engine, "c1", "r1", "t1");
    // Nothing in the engine before the store answers.
    EXPECT_EQ(b.live().front(), "Guard 10(closeAllTrades): r1/1 r2/0");
    EXPECT_TRUE(b.saves.empty());
    ASSERT_EQ(b.store->calls.size(), 1u);
    calls.push_back(b.store->calls.front());
    b.store->answer(c.ok);
    EXPECT_EQ(b.live().front(), "Guard 10(closeAllTrades): " + c.engineAfter);
    // A refused write must cause no save, since the engine was not changed and there is nothing to
    // restore.
    EXPECT_EQ(b.saves.size(), c.ok ? 1u : 0u);
    ASSERT_EQ(b.messages.size(), 1u);
    EXPECT_EQ(b.messages[0].rfind(c.message, 0), 0u) << b.messages[0];
    if (c.down) {
      EXPECT_EQ(b.messages[0], c.message);
    }
    EXPECT_EQ(triggerFunctionComposite(b.engine, "t1", "r1", "c1")->name(), action == "edit" && c.ok ? "Renamed" : "Coin");
  }
  // Each bench made one store call, so calls follows the order of the cases: 0, 2 and 4 are the
  // first add, edit and delete. Adding and editing share one store call, which names the reason,
  // while deleting names the composite.
  EXPECT_EQ(calls[0], "setCompositeConditionString s New Composite Condition r2");
  EXPECT_EQ(calls[2], "setCompositeConditionString s Renamed r1");
  EXPECT_EQ(calls[4], "deleteCompositeConditionString s c1");
}
TEST_F(TriggerFunctionActions, AStoredDeletionReachesTheEngineAfterTheRowIsGoneWithoutAMessage) {
  showDeleteCompositeInTriggerFunctionAction("s", context, *container, engine, "c1", "r1", "t1");
  // Losing the row silences only the message. The stored deletion still has to reach the engine,
  // or the engine would keep a composite the store no longer has.
  shown.reset();  // the row went while the store worked
  store->answer(true);
  EXPECT_EQ(live().front(), "Guard 10(closeAllTrades): r1/0 r2/0");
  EXPECT_TRUE(messages.empty());

  // Once the engine itself is gone, nothing reaches it.
  TriggerBench b;
  showDeleteCompositeInTriggerFunctionAction("s", b.context, *b.container, b.engine, "c1", "r1", "t1");
  // Only the token is dropped; the engine object stays, so live() can show that nothing was
  // applied. The row's token is still held, so the message appears.
  b.engineAlive.reset();
  b.store->answer(true);
  EXPECT_EQ(b.live().front(), "Guard 10(closeAllTrades): r1/1 r2/0");
  EXPECT_EQ(b.messages, std::vector<std::string>{"ok: Composite Condition deleted successfully"});
}

}  // namespace trigger_function_actions_test
}  // namespace zedevid
