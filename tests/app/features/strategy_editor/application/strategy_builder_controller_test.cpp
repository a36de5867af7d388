// The builder controller against a recording store whose answers the test gives: which store call
// each operation makes, when the engine changes (before or after the store), the status trail, the
// rollbacks, and that a late answer after the entry is gone changes nothing.

#include <gtest/gtest.h>

#include <deque>

#include "app/features/strategies/application/community_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "domain/core/enum_traits.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace strategy_builder_controller_test {

using Kind = BuilderStatus::Kind;

// Records each call; the answer waits until the test gives it.
class RecordingStore : public StrategyBuilderStore {
 public:
  // One text for each call, with the operation, the strategy id and the arguments, so the tests
  // can compare calls and their order as plain strings.
  std::vector<std::string> calls;
  // First in, first out: an answer always goes to the oldest call still waiting. Tests with
  // several calls under way depend on this order.
  std::deque<std::function<void(bool)>> pending;

  // The entry is taken off the queue before it runs, because its callback may make the next store
  // call and so add to the same queue. A failed ASSERT leaves only this function, not the test
  // that called it.
  void answer(bool ok) {
    ASSERT_FALSE(pending.empty());
    auto next = std::move(pending.front());
    pending.pop_front();
    next(ok);
  }

  // The value of a later success is fixed when the call is made, not when it is answered. A
  // refusal always carries a StrategyLockedException, whichever operation was called.
  template <typename T>
  void park(std::string call, BuilderDone<T> done, T value) {
    calls.push_back(std::move(call));
    pending.push_back([done = std::move(done), value = std::move(value)](bool ok) {
      if (ok) done(Result<T>::success(value));
      else done(Result<T>::failure(StrategyLockedException()));
    });
  }

  // The column value is dumped as JSON, so a string shows its quotes and a boolean does not:
  // name="Mine", but is_enable=false.
  void updateStrategyByMarketByField(const std::string& id, const BuilderColumn& c, BuilderDone<Unit> done) override {
    park("updateStrategyByMarketByField " + id + " " + c.first + "=" + c.second.dump(), std::move(done), Unit{});
  }
  void deleteStrategyByMarket(const std::string& id, BuilderDone<Unit> done) override {
    park("deleteStrategyByMarket " + id, std::move(done), Unit{});
  }
  // Nothing is parked here, so the callback is never run and answer() has nothing to give for this
  // call.
  void duplicateStrategy(const std::string&, BuilderDone<StrategyByMarket>) override { calls.push_back("duplicate"); }
  void controlStrategy(StrategyControlAction action, const std::string& id, BuilderDone<Unit> done) override {
    park("controlStrategy " + std::string(enumName(action)) + " " + id, std::move(done), Unit{});
  }
  void createStrategyByMarket(const StrategyByMarket& s, BuilderDone<StrategyByMarket> done) override {
    // Keeps the whole strategy, because the recorded text holds only its name and the test also
    // looks at the user, markets and resolutions.
    created.push_back(s);
    park("createStrategyByMarket " + s.name(), std::move(done), s);
  }
  void launchStrategy(const StrategyByMarket& s, const std::string& userId, BuilderDone<Unit> done) override {
    park("launchStrategy " + s.id() + " " + userId, std::move(done), Unit{});
  }
  std::vector<StrategyByMarket> created;
  void updateReasonString(const std::string& id, const BuilderColumn& c, const std::string& reasonId,
                          BuilderDone<Unit> done) override {
    park("updateReasonString " + id + " " + c.first + "=" + c.second.dump() + " " + reasonId, std::move(done), Unit{});
  }
  void updateAllReasonString(const std::string& id, const BuilderColumn& c, BuilderDone<Unit> done) override {
    park("updateAllReasonString " + id + " " + c.first + "=" + c.second.dump(), std::move(done), Unit{});
  }
  // What a read back returns. park() copies it at the moment of the read, so a test has to fill it
  // before the read is made, not just before it is answered.
  ReasonCompositeMap stored;
  void getAllReasonStringAndLogicalList(const std::string& id, BuilderDone<ReasonCompositeMap> done) override {
    park("getAllReasonStringAndLogicalList " + id, std::move(done), stored);
  }
  void removeReasonString(const std::string& id, const std::string& reasonId, BuilderDone<Unit> done) override {
    park("removeReasonString " + id + " " + reasonId, std::move(done), Unit{});
  }
  void setReasonString(const std::string& id, const ReasonString& r, BuilderDone<ReasonString> done) override {
    // The row comes back just as it was sent, so a success here never brings changed data.
    park("setReasonString " + id + " " + r.id(), std::move(done), r);
  }
  void setCompositeConditionString(const std::string& id, const CompositeConditionString& c,
                                   const std::string& reasonId, BuilderDone<CompositeConditionString> done) override {
    park("setCompositeConditionString " + id + " " + c.id() + " " + reasonId, std::move(done), c);
  }
  void setCompositeConditionStringList(const std::string& id, const std::vector<CompositeConditionString>& list,
                                       const std::string& reasonId,
                                       BuilderDone<std::vector<CompositeConditionString>> done) override {
    park("setCompositeConditionStringList " + id + " " + std::to_string(list.size()) + " " + reasonId, std::move(done),
         list);
  }
  void deleteCompositeConditionString(const std::string& id, const std::string& compositeId,
                                      BuilderDone<Unit> done) override {
    park("deleteCompositeConditionString " + id + " " + compositeId, std::move(done), Unit{});
  }
  void setACloseStrategy(const std::string& id, const CompositeConditionString& c, ReasonCategory category,
                         BuilderDone<ReasonCompositeMap::Entry> done) override {
    // A success hands back a row with default fields and no composites.
    park("setACloseStrategy " + id + " " + c.id() + " " + std::string(enumName(category)), std::move(done),
         ReasonCompositeMap::Entry{ReasonString(ReasonString::Fields{}), {}});
  }
  void updateStrategyByMarketByFields(const std::string& id, const Json& columns, BuilderDone<Unit> done) override {
    park("updateStrategyByMarketByFields " + id + " " + columns.dump(), std::move(done), Unit{});
  }
};

// The name follows from the id, so b1 is called "Reason b1".
ReasonString reasonRow(std::string id, ReasonCategory category, bool enabled = true,
                       InvertedType inverted = InvertedType::isNotInverted) {
  ReasonString::Fields f;
  f.id = id;
  f.reason = "Reason " + id;
  f.category = category;
  f.isEnable = enabled;
  f.invertedType = inverted;
  return ReasonString(f);
}

CompositeConditionString randomComposite(std::string id) {
  AtomicConditionsString::Fields a;
  a.name = "RandomCondition";
  a.params = ConditionParams{{"ratio", "0.5"}};
  CompositeConditionString::Fields f;
  f.id = std::move(id);
  f.name = "Coin";
  // The expression names the child by its key, so the "0" here and the "0" of the child below
  // belong together.
  f.expressionString = "0";
  f.children = {{"0", AtomicConditionsString(a)}};
  return CompositeConditionString(f);
}

// The engine starts with an enabled buy reason b1, an enabled sell reason s1 and one trigger
// function t1 that is linked to b1. Most counts in the tests below follow from that: two rows and
// one link.
class BuilderController : public ::testing::Test {
 protected:
  BuilderController() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        strategyUserIdProvider.overrideWithValue(std::optional<std::string>("u1"))});
    ReasonCompositeMap map;
    map.set(reasonRow("b1", ReasonCategory::buy), {randomComposite("c1")});
    map.set(reasonRow("s1", ReasonCategory::sell), {randomComposite("c2")});
    // The trigger function holds its own map of linked reasons, apart from the engine's rows.
    // Removing a reason therefore has to change both, and putting it back has to restore both.
    ReasonCompositeMap linked;
    linked.set(reasonRow("b1", ReasonCategory::buy), {randomComposite("c1")});
    TriggerFunctionString::Fields t;
    t.id = "t1";
    t.name = "Wake";
    t.strategyReasons = linked;
    engine.conditionParser().setByMarketId("s");
    engine.conditionParser().setReasonStrings(map);
    engine.conditionParser().setTriggerFunctionStrings(std::vector<TriggerFunctionString>{TriggerFunctionString(t)});
    engine.conditionParser().setOnSaveTriggerFunctions(
        [this](const std::string& id, const std::vector<TriggerFunctionString>& list) {
          // Records a save as the strategy id and the number of links of the first trigger
          // function: with only b1 linked it would read "s:1". It needs at least one trigger
          // function in the list.
          saves.push_back(id + ":" + std::to_string(list.front().strategyReasons().size()));
        });
    // Comes last because it builds the engine's reasons from the rows set above.
    engine.initStrategies();
  }

  // Looked up through the container each time, so it must not be called once a test has reset the
  // container.
  StrategyBuilderController& controller() { return container->notifier(strategyBuilderControllerProvider); }
  Kind status() { return container->read(strategyBuilderControllerProvider).kind; }
  std::vector<std::string> reasonIds() {
    std::vector<std::string> ids;
    // In the order of the rows, which lets a test check that a restored reason is back in its old
    // place and not at the end.
    for (const auto& [r, c] : *engine.conditionParser().reasonStrings()) ids.push_back(r.id());
    return ids;
  }
  // Counts the links of t1 in the engine, which can differ from what was last saved.
  std::size_t triggerLinks() { return engine.conditionParser().triggerFunctionStrings()->front().strategyReasons().size(); }

  std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
  std::unique_ptr<ProviderContainer> container;
  TradeController engine;
  std::vector<std::string> saves;
};

TEST_F(BuilderController, ReasonFieldsReachTheEngineOnlyAfterTheStoreConfirms) {
  // The refusal has to come first: it leaves b1 enabled, so the second round starts from the same
  // state. After a success b1 would be off and the check before the answer would fail.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    const Reason& reason = *engine.buyReasons().front();
    std::optional<Result<Unit>> result;
    controller().updateReasonEnable("s", false, reason, "b1", engine, [&](Result<Unit> r) { result = std::move(r); });
    EXPECT_EQ(store->calls.back(), "updateReasonString s is_enable=false b1");
    EXPECT_EQ(status(), Kind::loading);
    EXPECT_TRUE(engine.buyReasons().front()->isEnable());  // not before the answer
    store->answer(ok);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->isSuccess(), ok);
    EXPECT_EQ(status(), ok ? Kind::idle : Kind::failed);
    // A refusal leaves the reason enabled, a success switches it off, so the flag is the opposite
    // of ok.
    EXPECT_EQ(engine.buyReasons().front()->isEnable(), !ok);
  }
  // The empty callback shows that a caller need not listen for the result.
  controller().updateReasonInvertedType("s", InvertedType::isInverted, *engine.sellReasons().front(), "s1", engine, {});
  EXPECT_EQ(store->calls.back(), "updateReasonString s inverted_type=\"isInverted\" s1");
  store->answer(true);
  EXPECT_EQ(engine.sellReasons().front()->invertedType(), InvertedType::isInverted);
  controller().updateReasonDealTicketId("s", "t-9", *engine.sellReasons().front(), "s1", engine, {});
  EXPECT_EQ(store->calls.back(), "updateReasonString s deal_ticket_id=\"t-9\" s1");
  store->answer(true);
  EXPECT_EQ(engine.sellReasons().front()->dealTicketId(), "t-9");
}

TEST_F(BuilderController, RemovalSavesTriggerFunctionsOnlyAfterTheStoreConfirms) {
  controller().removeReason("s", "b1", engine, {});
  EXPECT_EQ(store->calls, std::vector<std::string>{"removeReasonString s b1"});
  // The engine drops the reason and its link at once, before the store has answered.
  EXPECT_EQ(reasonIds(), std::vector<std::string>{"s1"});
  EXPECT_EQ(triggerLinks(), 0u);
  EXPECT_TRUE(saves.empty());  // held until the removal is confirmed
  store->answer(true);
  // Strategy s with no links left: one save, made after the confirmation.
  EXPECT_EQ(saves, std::vector<std::string>{"s:0"});
  EXPECT_EQ(status(), Kind::idle);
}

TEST_F(BuilderController, ARefusedRemovalRestoresTheReasonAndItsLinks) {
  std::optional<Result<Unit>> result;
  controller().removeReason("s", "b1", engine, [&](Result<Unit> r) { result = std::move(r); });
  store->answer(false);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->isFailure());
  // b1 is in front of s1 again, so the reason returns to its old place and is not just appended.
  EXPECT_EQ(reasonIds(), (std::vector<std::string>{"b1", "s1"}));
  EXPECT_EQ(triggerLinks(), 1u);
  EXPECT_EQ(engine.buyReasons().size(), 1u);
  // The stored trigger functions were never changed, so there is nothing to write back.
  EXPECT_TRUE(saves.empty());
  const BuilderStatus s = container->read(strategyBuilderControllerProvider);
  EXPECT_EQ(s.kind, Kind::failed);
  // The status names the operation that failed and carries the store's own error, here the one
  // that park() puts into each refusal.
  EXPECT_EQ(s.failedOperation, "removeReason");
  EXPECT_EQ(s.error->typeName(), "StrategyLockedException");
}

TEST_F(BuilderController, AttachmentIsPutBackWhenRefused) {
  // Carries the id of a reason the engine already has. Linked to t1 beside b1, it makes two links.
  const ReasonString extra = reasonRow("s1", ReasonCategory::sell);
  controller().addReasonToTriggerFunction("s", extra, engine, "t1", {});
  EXPECT_EQ(triggerLinks(), 2u);
  store->answer(false);
  // Only the new link is taken away again, and the one to b1 stays.
  EXPECT_EQ(triggerLinks(), 1u);
  EXPECT_EQ(status(), Kind::failed);
}

TEST_F(BuilderController, BulkEditsReloadTheEngineFromTheStore) {
  // Only b1 is stored, and switched off. That s1 is gone after the read back shows that the stored
  // rows replace the engine's own instead of being merged into them.
  store->stored.set(reasonRow("b1", ReasonCategory::buy, false), {randomComposite("c1")});
  controller().updateAllReasonsEnable("s", false, engine, {});
  store->answer(true);
  // Two calls by now: confirming the bulk write is what starts the read back.
  EXPECT_EQ(store->calls, (std::vector<std::string>{"updateAllReasonString s is_enable=false",
                                                    "getAllReasonStringAndLogicalList s"}));
  EXPECT_EQ(reasonIds(), (std::vector<std::string>{"b1", "s1"}));  // not before the read back
  store->answer(true);
  EXPECT_EQ(reasonIds(), std::vector<std::string>{"b1"});
  EXPECT_FALSE(engine.buyReasons().front()->isEnable());
  EXPECT_EQ(status(), Kind::idle);
}

TEST_F(BuilderController, AFailedBulkEditStillReloadsWhatIsStored) {
  // The store wrote b1 before failing on s1: the engine shows the stored rows, not its old ones.
  store->stored.set(reasonRow("b1", ReasonCategory::buy, false), {randomComposite("c1")});
  store->stored.set(reasonRow("s1", ReasonCategory::sell, true), {randomComposite("c2")});
  controller().updateAllReasonsEnable("s", false, engine, {});
  store->answer(false);
  // An ASSERT, because the next line reads the second call and must not run without it.
  ASSERT_EQ(store->calls.size(), 2u);
  EXPECT_EQ(store->calls[1], "getAllReasonStringAndLogicalList s");
  store->answer(true);
  EXPECT_FALSE(engine.buyReasons().front()->isEnable());
  // s1 was stored as enabled, so it stays so, although the edit asked for all reasons to be
  // switched off.
  EXPECT_TRUE(engine.sellReasons().front()->isEnable());
  // The read back succeeded, but the status still reports the edit itself.
  EXPECT_EQ(status(), Kind::failed);
}

TEST_F(BuilderController, PlainWritesAndTheirStatusTrail) {
  // These operations do not wait for each other: all three calls reach the store before the first
  // answer.
  controller().renameStrategy("Mine", "s", {});
  controller().deleteStrategy("s", {});
  TriggerFunctionString::Fields t;
  t.id = "t1";
  t.name = "Wake";
  controller().saveTriggerFunctions("s", {TriggerFunctionString(t)}, {});
  ASSERT_EQ(store->calls.size(), 3u);
  EXPECT_EQ(store->calls[0], "updateStrategyByMarketByField s name=\"Mine\"");
  EXPECT_EQ(store->calls[1], "deleteStrategyByMarket s");
  // Only the start is compared. The rest is the serialized trigger function, whose fields are not
  // the concern here.
  EXPECT_TRUE(store->calls[2].starts_with("updateStrategyByMarketByField s trigger_functions=[{"));
  store->answer(true);
  // Idle although two writes are still waiting: the status follows the latest answer and does not
  // count what is under way.
  EXPECT_EQ(status(), Kind::idle);
  store->answer(false);
  EXPECT_EQ(status(), Kind::failed);
  store->answer(true);  // the last to finish decides
  EXPECT_EQ(status(), Kind::idle);
}

TEST_F(BuilderController, ALateAnswerAfterDisposalChangesNothing) {
  const Reason& reason = *engine.buyReasons().front();
  std::optional<Result<Unit>> result;
  controller().updateReasonEnable("s", false, reason, "b1", engine, [&](Result<Unit> r) { result = std::move(r); });
  controller().removeReason("s", "s1", engine, {});
  // Disposes of the controller while both calls are waiting. The store lives on through the
  // fixture's own pointer, so it can still answer.
  container.reset();
  store->answer(true);
  store->answer(false);
  ASSERT_TRUE(result);
  // The caller still hears the store's answer, only the engine is left alone.
  EXPECT_TRUE(result->isSuccess());
  // The write succeeded, but without a controller nobody carries it into the engine.
  EXPECT_TRUE(engine.buyReasons().front()->isEnable());
  EXPECT_EQ(reasonIds(), std::vector<std::string>{"b1"});  // no rollback either
}

TEST_F(BuilderController, TogglePausesAtOnceResumesOnConfirmationAndRestoresWhatItFound) {
  struct Case {
    // found is the flag before the toggle and requested the one asked for. flagWhileWaiting and
    // flagAfter are what the engine shows before and after the answer. A pause takes effect while
    // waiting, a resume does not.
    bool found, requested, storeOk;
    bool flagWhileWaiting, flagAfter;
    const char* call;
  };
  const Case cases[] = {
      {true, false, true, false, false, "controlStrategy pause s"},
      {true, false, false, false, true, "controlStrategy pause s"},  // a refused pause keeps trading
      {false, true, true, false, true, "controlStrategy resume s"},
      {false, true, false, false, false, "controlStrategy resume s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.storeOk ? " ok" : " refused"));
    // Done before the listener is attached, so setting up the round is not counted as an
    // announcement.
    engine.setTradingActive(c.found);
    store->calls.clear();
    int announced = 0;
    auto listening = engine.onChange().listen([&](const ControllerChanged&) { ++announced; });
    std::optional<Result<bool>> answer;
    controller().toggleTradingActive(c.requested, "s", engine, [&](Result<bool> r) { answer = std::move(r); });
    EXPECT_EQ(store->calls, std::vector<std::string>{c.call});
    EXPECT_EQ(engine.tradingActive(), c.flagWhileWaiting);
    EXPECT_EQ(status(), Kind::loading);
    store->answer(c.storeOk);
    EXPECT_EQ(engine.tradingActive(), c.flagAfter);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->isSuccess(), c.storeOk);
    // The value is read only after a success, as a refusal has none to give.
    if (c.storeOk) {
      EXPECT_EQ(answer->value(), c.requested);
    }
    EXPECT_EQ(status(), c.storeOk ? Kind::idle : Kind::failed);
    // Each change of the flag is announced, and only a change.
    EXPECT_EQ(announced, int(c.found != c.flagWhileWaiting) + int(c.flagWhileWaiting != c.flagAfter));
  }
}

TEST_F(BuilderController, ATogglePendingBehindAnotherOperationWaitsAndIsNeverDropped) {
  engine.setTradingActive(true);
  std::vector<bool> answers;
  controller().renameStrategy("Mine", "s", {});
  // Reads the value without checking for success, which holds only because the test confirms each
  // toggle.
  controller().toggleTradingActive(false, "s", engine, [&](Result<bool> r) { answers.push_back(r.value()); });
  controller().toggleTradingActive(true, "s", engine, [&](Result<bool> r) { answers.push_back(r.value()); });
  // Both toggles wait behind the rename, and neither has reached the store.
  EXPECT_EQ(store->calls, std::vector<std::string>{"updateStrategyByMarketByField s name=\"Mine\""});
  EXPECT_TRUE(engine.tradingActive());  // nothing reaches the engine before its turn
  store->answer(true);
  ASSERT_EQ(store->calls.size(), 2u);
  EXPECT_EQ(store->calls[1], "controlStrategy pause s");
  // The pause takes effect when its turn comes, before its own answer.
  EXPECT_FALSE(engine.tradingActive());
  store->answer(true);
  ASSERT_EQ(store->calls.size(), 3u);
  // The second toggle is sent although the two together change nothing. Toggles are all carried
  // out in order, unlike trigger function saves, where a newer one replaces the one waiting.
  EXPECT_EQ(store->calls[2], "controlStrategy resume s");
  store->answer(true);
  EXPECT_TRUE(engine.tradingActive());
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_EQ(status(), Kind::idle);
}

TEST_F(BuilderController, CreatesTheDefaultStrategyAndSelectsIt) {
  std::optional<Result<StrategyByMarket>> answer;
  controller().createDefaultStrategyAndOpenForge("New Strategy", [&](Result<StrategyByMarket> r) { answer = std::move(r); });
  ASSERT_EQ(store->created.size(), 1u);
  // A copy, because the second creation below adds to the same vector and could move its elements.
  const StrategyByMarket made = store->created.front();
  EXPECT_EQ(made.name(), "New Strategy");
  EXPECT_EQ(made.userId(), "u1");
  EXPECT_EQ(made.recommendedMarkets(), std::vector<std::string>{"EURUSD"});
  EXPECT_EQ(made.resolutions(), std::vector<Resolution>{Resolution::MINUTE});
  // The id is there when the store is called, so it is made on this side and not by the store.
  EXPECT_EQ(made.id().size(), 36u);
  EXPECT_EQ(container->read(selectedStrategyIdProvider), std::nullopt);  // only once stored
  // The store echoes the strategy it was given, so the id selected next is the one made above.
  store->answer(true);
  ASSERT_TRUE(answer && answer->isSuccess());
  EXPECT_EQ(container->read(selectedStrategyIdProvider), std::optional<std::string>(made.id()));

  controller().createDefaultStrategyAndOpenForge("Other", {});
  store->answer(false);
  // The failed creation leaves the first strategy selected.
  EXPECT_EQ(container->read(selectedStrategyIdProvider), std::optional<std::string>(made.id()));
  EXPECT_EQ(status(), Kind::failed);

  controller().launchStrategy(made, "u1", {});
  EXPECT_EQ(store->calls.back(), "launchStrategy " + made.id() + " u1");
}

TEST(BuilderPresentation, AllReasonsStateAndStatusNames) {
  TradeController engine;
  // An engine without reasons gives the default state, not a special case of its own.
  EXPECT_EQ(computeAllReasonsState(engine), AllReasonUpdateState{});
  ReasonCompositeMap map;
  map.set(reasonRow("b1", ReasonCategory::buy, true, InvertedType::isInverted), {});
  map.set(reasonRow("c1", ReasonCategory::close, true, InvertedType::isInverted), {});
  engine.conditionParser().setReasonStrings(map);
  engine.initStrategies();
  // One buy and one close reason, both enabled and both inverted, so there is one answer for all
  // of them.
  EXPECT_EQ(computeAllReasonsState(engine), (AllReasonUpdateState{true, InvertedType::isInverted}));
  // Joins the two reasons already in the map. One disabled reason is enough to turn isEnableAll
  // off, and with two reasons inverted and one not, there is no common inversion left to show.
  map.set(reasonRow("s1", ReasonCategory::sell, false, InvertedType::isNotInverted), {});
  engine.conditionParser().setReasonStrings(map);
  engine.initStrategies();
  EXPECT_EQ(computeAllReasonsState(engine), (AllReasonUpdateState{false, std::nullopt}));
  EXPECT_EQ(localizedName(StrategyStatus::running, Language::fr), "En cours d'exécution");
  EXPECT_EQ(localizedName(StrategyStatus::paused, Language::ru), "Приостановлено");
  EXPECT_EQ(localizedName(StrategyStatus::stopped, Language::en), "Stopped");
}

}  // namespace strategy_builder_controller_test
}  // namespace zedevid

namespace zedevid {
namespace strategy_builder_controller_test {

TEST_F(BuilderController, ARefusedAttachmentSavesTheRestoredListAfterTheEditsOwnSave) {
  const ReasonString extra = reasonRow("s1", ReasonCategory::sell);
  controller().addReasonToTriggerFunction("s", extra, engine, "t1", {});
  // Linking saves at once, with b1 and s1 as the two links, whereas a removal holds its save until
  // the store confirms.
  EXPECT_EQ(saves, std::vector<std::string>{"s:2"});  // the engine's edit saves at once
  store->answer(false);
  // The list with the refused reason was saved first; the restored one follows it.
  EXPECT_EQ(saves, (std::vector<std::string>{"s:2", "s:1"}));
  EXPECT_EQ(status(), Kind::failed);
}

TEST_F(BuilderController, AnswersAfterTheEngineIsGoneLeaveItAlone) {
  auto token = std::make_shared<int>(0);
  // Ties the controller's use of this engine to the token. Once the token is gone, answers still
  // arrive but must not touch the engine.
  controller().guardEngine(engine, token);
  controller().updateReasonEnable("s", false, *engine.buyReasons().front(), "b1", engine, {});
  controller().removeReason("s", "b1", engine, {});
  controller().updateAllReasonsEnable("s", false, engine, {});
  controller().addCompositeConditionToTriggerFunction("s", randomComposite("c9"), "b1", engine, "t1", {});
  // Taken after removeReason, which has already dropped b1 from the rows, so the list to compare
  // with holds s1 alone.
  const std::vector<std::string> before = reasonIds();
  token.reset();  // the owner lets go of the engine
  // The answers go in the order of the calls. This one confirms the change of b1's enabled state.
  store->answer(true);
  store->answer(false);  // a refused removal would restore the reason
  store->answer(false);  // a failed bulk edit still reads back
  // Answers the composite, not the read back. The read back was queued only by the refusal just
  // before, so it stands behind the composite and gets the last answer.
  store->answer(true);
  store->answer(true);
  EXPECT_EQ(reasonIds(), before);
  // The refused removal has not brought b1 back, as it would have with a living engine.
  EXPECT_TRUE(engine.buyReasons().empty());
  EXPECT_EQ(triggerLinks(), 0u);
  EXPECT_TRUE(saves.empty());
  // Five answers for four operations: the bulk edit used two.
  EXPECT_TRUE(store->pending.empty());

  // A later engine at the same address, never guarded, is reached again.
  controller().updateReasonEnable("s", false, *engine.sellReasons().front(), "s1", engine, {});
  store->answer(true);
  // The dropped token does not block this address for good, so an engine created there later still
  // gets its answers.
  EXPECT_FALSE(engine.sellReasons().front()->isEnable());
}

TEST_F(BuilderController, TriggerFunctionSavesOfOneStrategyRunOneAtATimeAndKeepOnlyTheNewest) {
  // Ids come from the position, so the first function has the id "0" in each list and the lists
  // differ in length and names.
  auto list = [](std::vector<std::string> names) {
    std::vector<TriggerFunctionString> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
      TriggerFunctionString::Fields f;
      f.id = std::to_string(i);
      f.name = names[i];
      out.emplace_back(f);
    }
    return out;
  };
  std::vector<std::string> answered;
  // The name is captured by value because the parameter is gone once note returns. The answered
  // list outlives the callbacks and is taken by reference.
  auto note = [&](std::string who) { return [&answered, who](Result<Unit> r) { answered.push_back(who + (r.isSuccess() ? " ok" : " failed")); }; };
  controller().saveTriggerFunctions("s", list({"a"}), note("first"));
  controller().saveTriggerFunctions("s", list({"a", "b"}), note("second"));
  controller().saveTriggerFunctions("s", list({"a", "b", "c"}), note("third"));
  controller().saveTriggerFunctions("other", list({"x"}), note("other"));
  // The first save of s and the one of the other strategy. The second and third of s are held
  // back, and the third takes the second's place.
  ASSERT_EQ(store->calls.size(), 2u);  // one under way per strategy
  EXPECT_NE(store->calls[0].find("\"name\":\"a\""), std::string::npos);
  EXPECT_EQ(store->calls[0].find("\"name\":\"b\""), std::string::npos);
  EXPECT_NE(store->calls[1].find("other"), std::string::npos);
  // Refuses the first save. The waiting one is sent all the same, so a failure does not stop the
  // queue.
  store->answer(false);
  ASSERT_EQ(store->calls.size(), 3u);  // the newest waiting list only
  EXPECT_NE(store->calls[2].find("\"name\":\"c\""), std::string::npos);
  // Goes to the other strategy, whose call is older than the third list of s.
  store->answer(true);
  store->answer(true);
  // The second save never ran, but its caller is not forgotten: it gets the result of the third,
  // which replaced it, just before the third's own caller does.
  EXPECT_EQ(answered, (std::vector<std::string>{"first failed", "other ok", "second ok", "third ok"}));
  EXPECT_EQ(store->calls.size(), 3u);
  EXPECT_EQ(status(), Kind::idle);
}

}  // namespace strategy_builder_controller_test
}  // namespace zedevid
