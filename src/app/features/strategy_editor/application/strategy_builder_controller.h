#pragma once

// The one place where the editor changes a strategy of the signed-in user: rename, delete,
// duplicate, control, trigger functions and the reasons' fields, removal and attachments. Each
// operation writes through the strategy store and, where the editor holds a live engine, keeps that
// engine in step: fields are stored first and reach the engine after the store confirms; a removal
// or an attachment changes the engine first and is put back when the store refuses.
//
// One status shared by all operations: idle, loading, or failed. Every operation also answers the
// store's result. When the entry is gone by the time the store answers, nothing changes any more.
// Loop thread only.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "domain/core/json.h"
#include "domain/core/exceptions/result.h"
#include "domain/models/conditions/composite_condition_string.h"
#include "domain/models/conditions/condition_enums.h"
#include "domain/models/conditions/reason_composite_map.h"
#include "domain/models/conditions/reason_string.h"
#include "domain/models/conditions/trigger_function_string.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/models/strategy/strategy_status.h"

namespace zedevid {

class Reason;
class TradeController;

// One column of a row and its new value.
using BuilderColumn = std::pair<std::string, Json>;

template <typename T>
using BuilderDone = std::function<void(Result<T>)>;

// The store calls the controller makes; the program binds them to the strategy store's services.
class StrategyBuilderStore {
 public:
  virtual ~StrategyBuilderStore() = default;
  virtual void updateStrategyByMarketByField(const std::string& strategyId, const BuilderColumn& column,
                                             BuilderDone<Unit> done) = 0;
  virtual void deleteStrategyByMarket(const std::string& strategyId, BuilderDone<Unit> done) = 0;
  virtual void duplicateStrategy(const std::string& strategyId, BuilderDone<StrategyByMarket> done) = 0;
  virtual void controlStrategy(StrategyControlAction action, const std::string& strategyId, BuilderDone<Unit> done) = 0;
  virtual void createStrategyByMarket(const StrategyByMarket& strategy, BuilderDone<StrategyByMarket> done) = 0;
  virtual void launchStrategy(const StrategyByMarket& strategy, const std::string& userId, BuilderDone<Unit> done) = 0;
  virtual void updateReasonString(const std::string& strategyId, const BuilderColumn& column, const std::string& reasonId,
                                  BuilderDone<Unit> done) = 0;
  virtual void updateAllReasonString(const std::string& strategyId, const BuilderColumn& column,
                                     BuilderDone<Unit> done) = 0;
  virtual void getAllReasonStringAndLogicalList(const std::string& strategyId, BuilderDone<ReasonCompositeMap> done) = 0;
  virtual void removeReasonString(const std::string& strategyId, const std::string& reasonId,
                                  BuilderDone<Unit> done) = 0;
  virtual void setReasonString(const std::string& strategyId, const ReasonString& reason,
                               BuilderDone<ReasonString> done) = 0;
  virtual void setCompositeConditionString(const std::string& strategyId, const CompositeConditionString& composite,
                                           const std::string& reasonId, BuilderDone<CompositeConditionString> done) = 0;
  virtual void setCompositeConditionStringList(const std::string& strategyId,
                                               const std::vector<CompositeConditionString>& composites,
                                               const std::string& reasonId,
                                               BuilderDone<std::vector<CompositeConditionString>> done) = 0;
  virtual void deleteCompositeConditionString(const std::string& strategyId, const std::string& compositeId,
                                              BuilderDone<Unit> done) = 0;
  virtual void setACloseStrategy(const std::string& strategyId, const CompositeConditionString& composite,
                                 ReasonCategory category, BuilderDone<ReasonCompositeMap::Entry> done) = 0;
  // Several columns of the strategy row in one update.
  virtual void updateStrategyByMarketByFields(const std::string& strategyId, const Json& columns,
                                              BuilderDone<Unit> done) = 0;
};

struct BuilderStatus {
  enum class Kind { idle, loading, failed };
  Kind kind = Kind::idle;
  AppExceptionPtr error;
  // The operation that recorded the failure.
  std::string failedOperation;

  bool isLoading() const { return kind == Kind::loading; }
  bool operator==(const BuilderStatus&) const = default;
};

class StrategyBuilderController : public Notifier<BuilderStatus> {
 public:
  BuilderStatus build(Ref& ref) override;

  // A default strategy of the signed-in user (markets EURUSD, one-minute bars) under `name`; on
  // success it becomes the selected strategy and the caller opens the editor on it.
  void createDefaultStrategyAndOpenForge(const std::string& name, BuilderDone<StrategyByMarket> done);
  void launchStrategy(const StrategyByMarket& strategy, const std::string& userId, BuilderDone<Unit> done);
  // Switches the engine's trading. A toggle asked while any operation runs waits for them, then
  // runs; none is dropped. A pause reaches the engine at once, a resume only once the store (and
  // with it the runner) confirms; a refusal puts back the flag the toggle found. Answers the flag.
  void toggleTradingActive(bool requested, const std::string& strategyId, TradeController& engine,
                           BuilderDone<bool> done);
  void renameStrategy(const std::string& newName, const std::string& strategyId, BuilderDone<Unit> done);
  void deleteStrategy(const std::string& strategyId, BuilderDone<Unit> done);
  void duplicateStrategy(const std::string& strategyId, BuilderDone<StrategyByMarket> done);
  void controlStrategy(StrategyControlAction action, const std::string& strategyId, BuilderDone<Unit> done);
  // Pending store answers leave `engine` alone once `alive` expires; its owner resets the token
  // before disposing of the engine. An engine never named here counts as living.
  void guardEngine(const TradeController& engine, std::weak_ptr<void> alive);

  // The column trigger_functions as each function's stored map, in order. One strategy's saves run
  // one at a time: a save asked while one is under way waits, and only the newest waiting list is
  // written (its callers all hear that write's answer).
  void saveTriggerFunctions(const std::string& strategyId, const std::vector<TriggerFunctionString>& triggerFunctions,
                            BuilderDone<Unit> done);

  // Stored first; the engine's reason changes only after the store confirms.
  void updateReasonEnable(const std::string& strategyId, bool enabled, const Reason& reason,
                          const std::string& reasonId, TradeController& engine, BuilderDone<Unit> done);
  void updateReasonInvertedType(const std::string& strategyId, InvertedType inverted, const Reason& reason,
                                const std::string& reasonId, TradeController& engine, BuilderDone<Unit> done);
  void updateReasonDealTicketId(const std::string& strategyId, std::optional<std::string> dealTicketId,
                                const Reason& reason, const std::string& reasonId, TradeController& engine,
                                BuilderDone<Unit> done);
  // Every reason; afterwards the engine reloads the reasons from the store, also after a failure,
  // since the reasons written before it keep their new value.
  void updateAllReasonsEnable(const std::string& strategyId, bool enabled, TradeController& engine,
                              BuilderDone<Unit> done);
  void updateAllReasonsInvertedType(const std::string& strategyId, InvertedType inverted, TradeController& engine,
                                    BuilderDone<Unit> done);
  // The engine drops the reason at once; its trigger functions are saved only after the store
  // confirms the removal, and a refused removal puts the reason and its links back.
  void removeReason(const std::string& strategyId, const std::string& reasonId, TradeController& engine,
                    BuilderDone<Unit> done);
  // Attached in the engine first, put back when the store refuses.
  void addReasonToTriggerFunction(const std::string& strategyId, const ReasonString& reason, TradeController& engine,
                                  const std::string& triggerFunctionId, BuilderDone<ReasonString> done);
  void addCompositeConditionToTriggerFunction(const std::string& strategyId, const CompositeConditionString& composite,
                                              const std::string& reasonId, TradeController& engine,
                                              const std::string& triggerFunctionId,
                                              BuilderDone<CompositeConditionString> done);

 private:
  // The engine as a pending answer may reach it: null once its guard expired.
  struct EngineRef {
    TradeController* engine = nullptr;
    std::weak_ptr<void> alive;
    bool guarded = false;
    TradeController* get() const { return guarded && alive.expired() ? nullptr : engine; }
  };
  EngineRef engineRef(TradeController& engine);
  void writeTriggerFunctions(const std::string& strategyId, std::vector<TriggerFunctionString> triggerFunctions,
                             std::vector<BuilderDone<Unit>> callers);

  void start();
  // Records the outcome unless the entry is gone (then `self` is not touched).
  template <typename T>
  static bool finish(StrategyBuilderController* self, const std::weak_ptr<void>& alive, const Result<T>& result,
                     const char* operation);
  void updateReasonField(const std::string& strategyId, BuilderColumn column, std::shared_ptr<Reason> changed,
                         const std::string& reasonId, TradeController& engine, BuilderDone<Unit> done,
                         const char* operation);
  void updateAllReasons(const std::string& strategyId, BuilderColumn column, TradeController& engine,
                        BuilderDone<Unit> done, const char* operation);

  std::shared_ptr<StrategyBuilderStore> store_;
  ProviderContainer* container_ = nullptr;
  // Operations awaiting the store, and the toggles waiting for them to end.
  int running_ = 0;
  std::deque<std::function<void()>> waitingToggles_;
  std::map<const TradeController*, std::weak_ptr<void>> engineGuards_;
  // A strategy's trigger-function save under way, with the newest list waiting behind it.
  struct WaitingSave {
    std::vector<TriggerFunctionString> list;
    std::vector<BuilderDone<Unit>> callers;
  };
  std::map<std::string, std::optional<WaitingSave>> triggerSaves_;
};

extern const Provider<std::shared_ptr<StrategyBuilderStore>> strategyBuilderStoreProvider;
// Kept alive for the window's life.
extern const NotifierProvider<StrategyBuilderController> strategyBuilderControllerProvider;

// The "all reasons" switches: every buy, sell and close reason enabled; their common inversion,
// none when mixed or when there is no reason.
struct AllReasonUpdateState {
  bool isEnableAll = false;
  std::optional<InvertedType> invertedType;
  bool operator==(const AllReasonUpdateState&) const = default;
};
AllReasonUpdateState computeAllReasonsState(const TradeController& engine);

std::string localizedName(StrategyStatus status, Language language);

}  // namespace zedevid
