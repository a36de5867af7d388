/*
 * Turns the strategy builder's actions into asynchronous store writes while keeping one shared
 * status and, where an action concerns a live engine, that engine in step. An operation calls
 * start(), hands the store a callback, and in that callback adjusts the engine, calls finish() and
 * then answers the caller. Callbacks hold a weak token for the controller and an EngineRef for the
 * engine, as either may be gone when the answer comes. Trading toggles wait until no operation
 * runs, and saves of trigger functions are queued per strategy so that only the newest waiting
 * list is written.
 */
#include "app/features/strategy_editor/application/strategy_builder_controller.h"

#include <utility>

#include "app/features/strategies/application/my_strategy_service.h"
#include "domain/core/crypto.h"
#include "app/features/strategies/application/community_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/application/strategy_reason_string_service.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/caught_exception.h"
#include "domain/core/json.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// The strategy store's services behind the controller's calls.
class ServicesBuilderStore : public StrategyBuilderStore {
 public:
  // The adapter shares ownership of both services, so they live at least as long as the store that
  // forwards to them.
  ServicesBuilderStore(std::shared_ptr<StrategyByMarketService> strategies, std::shared_ptr<ReasonStringService> reasons)
      : strategies_(std::move(strategies)), reasons_(std::move(reasons)) {}

  void updateStrategyByMarketByField(const std::string& strategyId, const BuilderColumn& column,
                                     BuilderDone<Unit> done) override {
    strategies_->updateStrategyByMarketByField(strategyId, column, std::move(done));
  }
  void deleteStrategyByMarket(const std::string& strategyId, BuilderDone<Unit> done) override {
    strategies_->deleteStrategyByMarket(strategyId, std::move(done));
  }
  void duplicateStrategy(const std::string& strategyId, BuilderDone<StrategyByMarket> done) override {
    strategies_->duplicateStrategy(strategyId, std::move(done));
  }
  void controlStrategy(StrategyControlAction action, const std::string& strategyId, BuilderDone<Unit> done) override {
    strategies_->controlStrategy(action, strategyId, std::move(done));
  }
  void createStrategyByMarket(const StrategyByMarket& strategy, BuilderDone<StrategyByMarket> done) override {
    strategies_->createStrategyByMarket(strategy, std::move(done));
  }
  void launchStrategy(const StrategyByMarket& strategy, const std::string& userId, BuilderDone<Unit> done) override {
    strategies_->launchStrategy(strategy, userId, std::move(done));
  }
  void updateReasonString(const std::string& strategyId, const BuilderColumn& column, const std::string& reasonId,
                          BuilderDone<Unit> done) override {
    reasons_->updateReasonString(strategyId, column, reasonId, std::move(done));
  }
  void updateAllReasonString(const std::string& strategyId, const BuilderColumn& column, BuilderDone<Unit> done) override {
    reasons_->updateAllReasonString(strategyId, column, std::move(done));
  }
  void getAllReasonStringAndLogicalList(const std::string& strategyId, BuilderDone<ReasonCompositeMap> done) override {
    reasons_->getAllReasonStringAndLogicalList(strategyId, std::move(done));
  }
  void removeReasonString(const std::string& strategyId, const std::string& reasonId, BuilderDone<Unit> done) override {
    reasons_->removeReasonString(strategyId, reasonId, std::move(done));
  }
  void setReasonString(const std::string& strategyId, const ReasonString& reason,
                       BuilderDone<ReasonString> done) override {
    reasons_->setReasonString(strategyId, reason, std::move(done));
  }
  void setCompositeConditionString(const std::string& strategyId, const CompositeConditionString& composite,
                                   const std::string& reasonId, BuilderDone<CompositeConditionString> done) override {
    reasons_->setCompositeConditionString(strategyId, composite, reasonId, std::move(done));
  }
  void setCompositeConditionStringList(const std::string& strategyId,
                                       const std::vector<CompositeConditionString>& composites,
                                       const std::string& reasonId,
                                       BuilderDone<std::vector<CompositeConditionString>> done) override {
    reasons_->setCompositeConditionStringList(strategyId, composites, reasonId, std::move(done));
  }
  void deleteCompositeConditionString(const std::string& strategyId, const std::string& compositeId,
                                      BuilderDone<Unit> done) override {
    reasons_->deleteCompositeConditionString(strategyId, compositeId, std::move(done));
  }
  void setACloseStrategy(const std::string& strategyId, const CompositeConditionString& composite,
                         ReasonCategory category, BuilderDone<ReasonCompositeMap::Entry> done) override {
    reasons_->setACloseStrategy(strategyId, composite, category, std::move(done));
  }
  void updateStrategyByMarketByFields(const std::string& strategyId, const Json& columns,
                                      BuilderDone<Unit> done) override {
    // The service takes the columns before the strategy id, the reverse of this interface and of
    // the single-column call.
    strategies_->updateStrategyByMarketByFields(columns, strategyId, std::move(done));
  }

 private:
  std::shared_ptr<StrategyByMarketService> strategies_;
  std::shared_ptr<ReasonStringService> reasons_;
};

// Callers may pass no callback, and calling an empty std::function would throw. The result is
// taken by value so that one caller can move it in and another can pass a copy to several
// callbacks.
void answerCaller(const auto& done, auto result) {
  if (done) done(std::move(result));
}

}  // namespace

// Callers depend on the abstract store, so overriding this provider replaces the services for the
// controller and the reason actions alike.
const Provider<std::shared_ptr<StrategyBuilderStore>> strategyBuilderStoreProvider(
    "strategyBuilderStoreProvider",
    [](Ref& ref) -> std::shared_ptr<StrategyBuilderStore> {
      return std::make_shared<ServicesBuilderStore>(ref.watch(strategyByMarketServiceProvider),
                                                    ref.watch(strategyReasonStringServiceProvider));
    },
    Lifetime::keepAlive);

// Kept alive because the controller holds work that outlasts a screen: the count of running
// operations, the waiting toggles and the queued trigger saves.
const NotifierProvider<StrategyBuilderController> strategyBuilderControllerProvider("strategyBuilderControllerProvider",
                                                                                     Lifetime::keepAlive);

// Sets the two pointers that the operations use without checking, so it has to run before any of
// them. The returned default status is the idle one.
BuilderStatus StrategyBuilderController::build(Ref& ref) {
  store_ = ref.watch(strategyBuilderStoreProvider);
  container_ = &ref.container();
  return {};
}

// Each call needs exactly one finish(). A missing one would leave running_ above zero, and the
// toggles waiting for zero would not run. The new loading status also replaces an error left by an
// earlier operation.
void StrategyBuilderController::start() {
  ++running_;
  setState(BuilderStatus{BuilderStatus::Kind::loading, nullptr, {}});
}

// Static, with the controller passed as a pointer, so that the token can be checked before
// anything of the controller is touched; it returns false if the controller has gone. Otherwise it
// publishes the outcome, lowers the count and may release one toggle. For example, with two
// operations running and one toggle waiting, the first finish takes the count from 2 to 1 and the
// toggle stays; the second brings it to 0 and the toggle goes.
template <typename T>
bool StrategyBuilderController::finish(StrategyBuilderController* self, const std::weak_ptr<void>& alive,
                                       const Result<T>& result, const char* operation) {
  if (alive.expired()) return false;
  if (result.isSuccess()) {
    self->setState(BuilderStatus{});
  } else {
    AppExceptionPtr error = result.error();
    // A failure without an error object still gets one, so that a failed status has something to
    // show.
    if (!error) error = std::make_shared<const GeneralException>();
    self->setState(BuilderStatus{BuilderStatus::Kind::failed, std::move(error), operation});
  }
  // The check keeps the count from dropping below zero.
  if (self->running_ > 0) --self->running_;
  // Once nothing runs, the oldest waiting toggle goes (it starts an operation itself, so the
  // others wait for it in turn).
  if (self->running_ == 0 && !self->waitingToggles_.empty()) {
    // The entry is moved out and removed before it runs, because running it can change the queue:
    // it starts an operation whose finish() may take the next entry.
    auto next = std::move(self->waitingToggles_.front());
    self->waitingToggles_.pop_front();
    next();
  }
  return true;
}

// Builds a strategy with default settings for EURUSD on the minute resolution, stores it and
// selects it. Both the store's answer and an exception on the way end in finish() and an answer to
// the caller.
void StrategyBuilderController::createDefaultStrategyAndOpenForge(const std::string& name,
                                                                  BuilderDone<StrategyByMarket> done) {
  start();
  try {
    // Without a signed-in user the author is an empty string; creation goes on.
    const std::string author = container_->read(strategyUserIdProvider).value_or("");
    StrategyByMarketChanges changes;
    changes.name = name;
    changes.recommendedMarkets = std::vector<std::string>{"EURUSD"};
    changes.resolutions = std::vector<Resolution>{Resolution::MINUTE};
    const StrategyByMarket strategy = StrategyByMarket::createDefault(uuidV4(), author).copyWith(changes);
    store_->createStrategyByMarket(
        strategy, [this, alive = aliveToken(), done = std::move(done)](Result<StrategyByMarket> r) {
          // Selected before finish() publishes the idle status, so a listener that reacts to the
          // end of loading already finds the new strategy selected. The id comes from the stored
          // record.
          if (!alive.expired() && r.isSuccess()) container_->notifier(selectedStrategyIdProvider).select(r.value().id());
          finish(this, alive, r, "createDefaultStrategyAndOpenForge");
          answerCaller(done, std::move(r));
        });
  } catch (...) {
    // Reading the user or building the strategy can throw after start(), so the exception is
    // turned into a failed result and finish() still balances the count.
    const AppExceptionPtr error = appExceptionOf<GeneralException>(std::current_exception());
    auto result = Result<StrategyByMarket>::failure(error);
    finish(this, aliveToken(), result, "createDefaultStrategyAndOpenForge");
    answerCaller(done, std::move(result));
  }
}

// The plain pattern without an engine: the caller is answered even when the controller has gone,
// but finish() then leaves the status alone.
void StrategyBuilderController::launchStrategy(const StrategyByMarket& strategy, const std::string& userId,
                                               BuilderDone<Unit> done) {
  start();
  store_->launchStrategy(strategy, userId, [this, alive = aliveToken(), done = std::move(done)](Result<Unit> r) {
    finish(this, alive, r, "launchStrategy");
    answerCaller(done, std::move(r));
  });
}

// Pausing and resuming are not symmetric. A pause switches the engine off before the store is
// asked, so trading stops at once; a resume waits for the store's consent. Pausing an active
// engine goes true to false immediately and back to true if the store refuses; resuming a paused
// one stays false until success.
void StrategyBuilderController::toggleTradingActive(bool requested, const std::string& strategyId,
                                                    TradeController& engine, BuilderDone<bool> done) {
  // Any running operation holds the toggle back, not only another toggle.
  if (running_ > 0) {
    // The engine may be destroyed while the toggle waits, so the queue keeps an EngineRef and
    // resolves it only when the turn comes. The lambda is mutable because it moves done out.
    waitingToggles_.push_back([this, requested, strategyId, engine = engineRef(engine), done = std::move(done)]() mutable {
      TradeController* e = engine.get();
      // With the engine gone the caller gets a failure and the store is not asked.
      if (!e) return answerCaller(done, Result<bool>::failure(std::make_shared<const GeneralException>()));
      toggleTradingActive(requested, strategyId, *e, std::move(done));
    });
    return;
  }
  start();
  // Read when the toggle really starts, so it includes the effect of the toggles before it; this
  // is the value a failure goes back to.
  const bool found = engine.tradingActive();
  if (!requested && found) {
    engine.setTradingActive(false);
    engine.notify();
  }
  store_->controlStrategy(
      requested ? StrategyControlAction::resume : StrategyControlAction::pause, strategyId,
      [this, alive = aliveToken(), requested, found, engine = engineRef(engine), done = std::move(done)](Result<Unit> r) {
        if (alive.expired()) return answerCaller(done, Result<bool>::success(requested));
        TradeController* e = engine.get();
        // Compared first so that listeners are notified only about a real change: after a
        // successful pause the flag is already false and no second notification goes out.
        if (e && e->tradingActive() != (r.isSuccess() ? requested : found)) {
          e->setTradingActive(r.isSuccess() ? requested : found);
          e->notify();
        }
        // The flag is set before the status announces the end, so a waiting toggle reads it.
        const Result<bool> answer = r.isSuccess() ? Result<bool>::success(requested) : Result<bool>::failure(r.error());
        finish(this, alive, r, "toggleTradingActive");
        answerCaller(done, answer);
      });
}

// Writes only the name column; no engine is involved.
void StrategyBuilderController::renameStrategy(const std::string& newName, const std::string& strategyId,
                                               BuilderDone<Unit> done) {
  start();
  store_->updateStrategyByMarketByField(strategyId, {"name", newName},
                                        [this, alive = aliveToken(), done = std::move(done)](Result<Unit> r) {
                                          finish(this, alive, r, "renameStrategy");
                                          answerCaller(done, std::move(r));
                                        });
}

// Removes the stored strategy only. The current selection and any engine showing it are left to
// the caller.
void StrategyBuilderController::deleteStrategy(const std::string& strategyId, BuilderDone<Unit> done) {
  start();
  store_->deleteStrategyByMarket(strategyId, [this, alive = aliveToken(), done = std::move(done)](Result<Unit> r) {
    finish(this, alive, r, "deleteStrategy");
    answerCaller(done, std::move(r));
  });
}

// The copy reaches the caller in the result. Unlike creating a strategy, this does not select it.
void StrategyBuilderController::duplicateStrategy(const std::string& strategyId, BuilderDone<StrategyByMarket> done) {
  start();
  store_->duplicateStrategy(strategyId,
                            [this, alive = aliveToken(), done = std::move(done)](Result<StrategyByMarket> r) {
                              finish(this, alive, r, "duplicateStrategy");
                              answerCaller(done, std::move(r));
                            });
}

// Sends the action straight to the store: it does not wait in the toggle queue and does not change
// an engine's trading flag. Where an engine is open, toggleTradingActive does both.
void StrategyBuilderController::controlStrategy(StrategyControlAction action, const std::string& strategyId,
                                                BuilderDone<Unit> done) {
  start();
  store_->controlStrategy(action, strategyId, [this, alive = aliveToken(), done = std::move(done)](Result<Unit> r) {
    finish(this, alive, r, "controlStrategy");
    answerCaller(done, std::move(r));
  });
}

// Ties an engine's address to a token that expires with the engine, so that engineRef can hand out
// references that notice its end. Register the engine before starting operations on it: a
// reference made earlier does not pick up the guard.
void StrategyBuilderController::guardEngine(const TradeController& engine, std::weak_ptr<void> alive) {
  // Dropping expired entries here keeps the map from growing with each engine opened. erase()
  // returns the next iterator, so the loop must not advance again after it.
  for (auto it = engineGuards_.begin(); it != engineGuards_.end();) {
    it = it->second.expired() ? engineGuards_.erase(it) : std::next(it);
  }
  // Replaces the guard of an earlier engine at the same address.
  engineGuards_[&engine] = std::move(alive);
}

// Callbacks keep this reference and ask it for the engine when they run; an engine without a live
// guard gets a reference not marked as guarded.
StrategyBuilderController::EngineRef StrategyBuilderController::engineRef(TradeController& engine) {
  EngineRef ref;
  ref.engine = &engine;
  const auto it = engineGuards_.find(&engine);
  // An expired guard belongs to an engine gone before this one took its address.
  if (it != engineGuards_.end() && !it->second.expired()) {
    ref.alive = it->second;
    ref.guarded = true;
  }
  return ref;
}

// Lets one write per strategy run at a time, so an older list cannot land after a newer one. If A
// is being written and B and then C arrive, C's list replaces B's, both callers wait, and one
// further write carries C and answers both.
void StrategyBuilderController::saveTriggerFunctions(const std::string& strategyId,
                                                     const std::vector<TriggerFunctionString>& triggerFunctions,
                                                     BuilderDone<Unit> done) {
  // An entry in the map means a write is under way; the optional inside it is filled only when
  // another list waits behind that write.
  auto it = triggerSaves_.find(strategyId);
  if (it != triggerSaves_.end()) {
    // Behind the save under way; an older waiting list is superseded by this one.
    WaitingSave& waiting = it->second ? *it->second : it->second.emplace();
    waiting.list = triggerFunctions;
    // The callers of superseded lists stay in line and get the result of the list that replaced
    // theirs.
    waiting.callers.push_back(std::move(done));
    return;
  }
  std::vector<BuilderDone<Unit>> callers;
  callers.push_back(std::move(done));
  writeTriggerFunctions(strategyId, triggerFunctions, std::move(callers));
}

void StrategyBuilderController::writeTriggerFunctions(const std::string& strategyId,
                                                      std::vector<TriggerFunctionString> triggerFunctions,
                                                      std::vector<BuilderDone<Unit>> callers) {
  // Creates the entry that marks the write as under way. It must exist before the store is called,
  // so that an answer given during the call finds it.
  triggerSaves_[strategyId];
  start();
  // Starts as an array so that an empty list is stored as [] and not as null.
  Json list = Json::array();
  for (const TriggerFunctionString& t : triggerFunctions) list.push_back(t.toMap());
  store_->updateStrategyByMarketByField(
      strategyId, {"trigger_functions", std::move(list)},
      [this, alive = aliveToken(), strategyId, callers = std::move(callers)](Result<Unit> r) {
        // Holds the waiting list after its map entry is erased, until it is written below.
        std::optional<WaitingSave> next;
        if (!alive.expired()) {
          auto it = triggerSaves_.find(strategyId);
          if (it != triggerSaves_.end()) {
            next = std::move(it->second);
            // Erased after a failure too; otherwise later saves of this strategy would queue
            // behind a write that has ended.
            triggerSaves_.erase(it);
          }
        }
        finish(this, alive, r, "saveTriggerFunctions");
        // Each caller gets its own copy of the result, because several may have been gathered for
        // this one write.
        for (const auto& done : callers) answerCaller(done, r);
        // A waiting list is written even when the write before it failed, as it is newer and
        // complete in itself. If the controller had gone, next is empty and this member call is
        // not made.
        if (next) writeTriggerFunctions(strategyId, std::move(next->list), std::move(next->callers));
      });
}

// Common path of the single-reason edits: one column goes to the store, and after success the
// engine takes the complete changed reason. A failure leaves the engine untouched, so no copy of
// the old reason is needed. The operation name is kept as a bare pointer until the answer comes,
// so it must be a string literal or live as long.
void StrategyBuilderController::updateReasonField(const std::string& strategyId, BuilderColumn column,
                                                  std::shared_ptr<Reason> changed, const std::string& reasonId,
                                                  TradeController& engine, BuilderDone<Unit> done,
                                                  const char* operation) {
  start();
  store_->updateReasonString(
      strategyId, column, reasonId,
      [this, alive = aliveToken(), changed = std::move(changed), reasonId, engine = engineRef(engine),
       done = std::move(done), operation](Result<Unit> r) {
        TradeController* e = engine.get();
        // The controller, the write and the engine must all be good; otherwise the engine keeps
        // its reason.
        if (!alive.expired() && r.isSuccess() && e) e->updateStrategyReason(*changed, reasonId);
        finish(this, alive, r, operation);
        answerCaller(done, std::move(r));
      });
}

// The same value is given twice, as the stored column and as a change to the reason, and the two
// must agree or the engine would differ from the store after a good write.
void StrategyBuilderController::updateReasonEnable(const std::string& strategyId, bool enabled, const Reason& reason,
                                                   const std::string& reasonId, TradeController& engine,
                                                   BuilderDone<Unit> done) {
  Reason::Changes changes;
  changes.isEnable = enabled;
  updateReasonField(strategyId, {"is_enable", enabled}, std::make_shared<Reason>(reason.copyWith(changes)), reasonId,
                    engine, std::move(done), "updateReasonEnable");
}

void StrategyBuilderController::updateReasonInvertedType(const std::string& strategyId, InvertedType inverted,
                                                         const Reason& reason, const std::string& reasonId,
                                                         TradeController& engine, BuilderDone<Unit> done) {
  Reason::Changes changes;
  changes.invertedType = inverted;
  // The enum is stored by name, so renaming an enumerator changes what is written.
  updateReasonField(strategyId, {"inverted_type", std::string(enumName(inverted))},
                    std::make_shared<Reason>(reason.copyWith(changes)), reasonId, engine, std::move(done),
                    "updateReasonInvertedType");
}

// No ticket is a valid choice and differs from no change, so the empty value has to reach both the
// engine and the store.
void StrategyBuilderController::updateReasonDealTicketId(const std::string& strategyId,
                                                         std::optional<std::string> dealTicketId, const Reason& reason,
                                                         const std::string& reasonId, TradeController& engine,
                                                         BuilderDone<Unit> done) {
  Reason::Changes changes;
  // emplace sets the outer optional even when dealTicketId is empty: set outside and empty inside
  // means clear the ticket, while an unset outer one would mean leave it as it is.
  changes.dealTicketId.emplace(dealTicketId);
  const Json value = dealTicketId ? Json(*dealTicketId) : Json(nullptr);
  updateReasonField(strategyId, {"deal_ticket_id", value}, std::make_shared<Reason>(reason.copyWith(changes)),
                    reasonId, engine, std::move(done), "updateReasonDealTicketId");
}

// Two store calls, the bulk write and a read back, run under one start() and one finish(), so the
// status stays loading until the engine shows the stored rows.
void StrategyBuilderController::updateAllReasons(const std::string& strategyId, BuilderColumn column,
                                                 TradeController& engine, BuilderDone<Unit> done,
                                                 const char* operation) {
  start();
  store_->updateAllReasonString(
      strategyId, column,
      [this, alive = aliveToken(), strategyId, engine = engineRef(engine), done = std::move(done),
       operation](Result<Unit> r) {
        // The read back needs store_, a member, so with the controller gone the chain ends here
        // with the result of the write.
        if (alive.expired()) {
          answerCaller(done, std::move(r));
          return;
        }
        // Read back after a failure too: the reasons written before it keep their new value, and
        // the engine must show what is stored.
        store_->getAllReasonStringAndLogicalList(
            strategyId, [this, alive, engine, done, operation, r](Result<ReasonCompositeMap> map) {
              TradeController* e = engine.get();
              if (!alive.expired() && map.isSuccess() && e) {
                e->conditionParser().setReasonStrings(map.value());
                e->initStrategies();
              }
              // A failed read back leaves the engine as it was.
              finish(this, alive, r, operation);
              // The caller hears about the write. A failed read back does not turn a good write
              // into a failure, nor does a good one hide a failed write.
              answerCaller(done, r);
            });
      });
}

// Uses the same column as the single-reason switch, applied to all reasons of the strategy.
void StrategyBuilderController::updateAllReasonsEnable(const std::string& strategyId, bool enabled,
                                                       TradeController& engine, BuilderDone<Unit> done) {
  updateAllReasons(strategyId, {"is_enable", enabled}, engine, std::move(done), "updateAllReasonsEnable");
}

void StrategyBuilderController::updateAllReasonsInvertedType(const std::string& strategyId, InvertedType inverted,
                                                             TradeController& engine, BuilderDone<Unit> done) {
  updateAllReasons(strategyId, {"inverted_type", std::string(enumName(inverted))}, engine, std::move(done),
                   "updateAllReasonsInvertedType");
}

// The reason leaves the engine at once, and the store is asked afterwards. Removing it can also
// change the trigger functions, which the engine would save by itself; that save is caught and
// sent only after the store has confirmed. After a failure both lists are put back and the caught
// save is dropped, as the stored list was not changed.
void StrategyBuilderController::removeReason(const std::string& strategyId, const std::string& reasonId,
                                             TradeController& engine, BuilderDone<Unit> done) {
  start();
  StrategyConditionParser& parser = engine.conditionParser();
  // Both lists are copied before the removal, since the failure branch restores them together.
  auto reasons = parser.reasonStrings();
  auto triggers = parser.triggerFunctionStrings();
  // The engine's save of the trigger functions is held until the store confirms the removal.
  using Held = std::pair<std::string, std::vector<TriggerFunctionString>>;
  // Shared between the temporary handler, which fills it during the removal, and the store
  // callback, which reads it later. It stays empty if the removal saves no trigger functions.
  auto held = std::make_shared<std::optional<Held>>();
  StrategyConditionParser::SaveTriggerFunctions save = parser.onSaveTriggerFunctions();
  // If the removal saves more than once, the last list replaces the earlier ones.
  parser.setOnSaveTriggerFunctions(
      [held](const std::string& id, const std::vector<TriggerFunctionString>& list) { *held = Held{id, list}; });
  parser.removeStrategyReasonString(reasonId);
  // Put back straight after the removal, so that saves from other edits made while the store works
  // take their normal way.
  parser.setOnSaveTriggerFunctions(save);

  store_->removeReasonString(
      strategyId, reasonId,
      [this, alive = aliveToken(), engine = engineRef(engine), reasons = std::move(reasons),
       triggers = std::move(triggers), held, save = std::move(save), done = std::move(done)](Result<Unit> r) {
        TradeController* e = engine.get();
        if (!alive.expired() && e) {
          if (r.isSuccess()) {
            // Runs only if something was caught and a handler was set; it passes the strategy id
            // and list on just as the engine gave them.
            if (*held && save) save((*held)->first, (*held)->second);
          } else {
            e->conditionParser().setReasonStrings(reasons);
            e->conditionParser().setTriggerFunctionStrings(triggers);
            // Rebuilds once both lists are back, because the engine's reasons and trigger
            // functions have to come from the same state.
            e->initStrategies();
          }
        }
        finish(this, alive, r, "removeReason");
        answerCaller(done, std::move(r));
      });
}

// The engine shows the new reason before the store answers. Success needs no further work on the
// engine; failure restores the reasons and trigger functions copied before the edit.
void StrategyBuilderController::addReasonToTriggerFunction(const std::string& strategyId, const ReasonString& reason,
                                                           TradeController& engine,
                                                           const std::string& triggerFunctionId,
                                                           BuilderDone<ReasonString> done) {
  start();
  StrategyConditionParser& parser = engine.conditionParser();
  auto reasons = parser.reasonStrings();
  auto triggers = parser.triggerFunctionStrings();
  // Must come after the two copies above, which hold the state without the new reason.
  parser.addReasonToTriggerFunctionString(reason, triggerFunctionId);
  store_->setReasonString(strategyId, reason,
                          [this, alive = aliveToken(), engine = engineRef(engine), reasons = std::move(reasons),
                           triggers = std::move(triggers), done = std::move(done)](Result<ReasonString> r) {
                            TradeController* e = engine.get();
                            if (!alive.expired() && r.isFailure() && e) {
                              e->conditionParser().setReasonStrings(reasons);
                              e->conditionParser().setTriggerFunctionStrings(triggers);
                              e->initStrategies();
                              // The engine's edit already started a save of the list holding the
                              // refused reason: the restored list is saved after it.
                              e->conditionParser().saveTriggerFunctions();
                            }
                            finish(this, alive, r, "addReasonToTriggerFunction");
                            answerCaller(done, std::move(r));
                          });
}

// The store goes first here, unlike when a reason is added, so a failure leaves the engine as it
// was and no copies are needed. The composite and ids are captured by value for the later engine
// call.
void StrategyBuilderController::addCompositeConditionToTriggerFunction(
    const std::string& strategyId, const CompositeConditionString& composite, const std::string& reasonId,
    TradeController& engine, const std::string& triggerFunctionId, BuilderDone<CompositeConditionString> done) {
  start();
  store_->setCompositeConditionString(
      strategyId, composite, reasonId,
      [this, alive = aliveToken(), composite, reasonId, triggerFunctionId, engine = engineRef(engine),
       done = std::move(done)](Result<CompositeConditionString> r) {
        TradeController* e = engine.get();
        // A composite the store refused does not reach the engine, and neither does one whose
        // engine has closed meanwhile.
        if (!alive.expired() && r.isSuccess() && e) {
          e->conditionParser().addCompositeConditionToTriggerFunctionReasonString(composite, reasonId,
                                                                                       triggerFunctionId);
        }
        finish(this, alive, r, "addCompositeConditionToTriggerFunction");
        answerCaller(done, std::move(r));
      });
}

// Derives the state of the bulk switches from the buy, sell and close reasons together. Enabled is
// true only if every reason is on; the inversion type is set only if all reasons agree.
AllReasonUpdateState computeAllReasonsState(const TradeController& engine) {
  std::vector<const Reason*> all;
  for (const auto* list : {&engine.buyReasons(), &engine.sellReasons(), &engine.closeReasons()}) {
    all.insert(all.end(), list->begin(), list->end());
  }
  AllReasonUpdateState state;
  // Without this return an empty engine would count as all enabled and all inverted, because
  // nothing would contradict the starting values below.
  if (all.empty()) return state;
  state.isEnableAll = true;
  // Two flags tell three cases apart. One inverted and one not inverted reason make both false,
  // and the type stays unset; two inverted ones leave only allInverted true.
  bool allInverted = true;
  bool noneInverted = true;
  for (const Reason* r : all) {
    state.isEnableAll = state.isEnableAll && r->isEnable();
    allInverted = allInverted && r->invertedType() == InvertedType::isInverted;
    noneInverted = noneInverted && r->invertedType() == InvertedType::isNotInverted;
  }
  if (allInverted) state.invertedType = InvertedType::isInverted;
  else if (noneInverted) state.invertedType = InvertedType::isNotInverted;
  return state;
}

// Running and paused return from the switch; stopped leaves it and takes the last line, which also
// serves any value outside the enum, so there is a text on every path.
std::string localizedName(StrategyStatus status, Language language) {
  switch (status) {
    case StrategyStatus::running:
      return Tr{"Running", "En cours d'exécution", "Запущено"}.str(language);
    case StrategyStatus::paused:
      return Tr{"Paused", "En pause", "Приостановлено"}.str(language);
    case StrategyStatus::stopped:
      break;
  }
  return Tr{"Stopped", "Arrêté", "Остановлено"}.str(language);
}

}  // namespace zedevid
