#pragma once

// Runs whenever the user removes an indicator from a strategy: refuses while a deal ticket's stop
// loss or take profit needs the last indicator of its kind, asks before it removes the reasons and
// trigger-function entries that read the indicator, then removes them, writes the trigger functions
// and the indicator list, and shows the optimistic strategy meanwhile. Answers whether the
// indicator may go.
//
// After the confirmation the strategy is read again, so that rules written meanwhile are seen;
// removals stop at the first refusal, the trigger functions are written from that read without the
// entries the removals dropped, and the indicator list is written last, only when every removal
// went through.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "domain/core/exceptions/result.h"
#include "domain/core/json.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

template <typename T>
using GuardDone = std::function<void(Result<T>)>;

// The store calls of the guard; the program binds them to the strategy store.
class IndicatorDeletionStore {
 public:
  virtual ~IndicatorDeletionStore() = default;
  virtual void getFullStrategyByMarket(const std::string& strategyId, GuardDone<std::optional<StrategyByMarket>> done) = 0;
  virtual void removeReasonString(const std::string& strategyId, const std::string& reasonId, GuardDone<Unit> done) = 0;
  virtual void updateStrategyByMarketByField(const std::string& strategyId, const std::pair<std::string, Json>& column,
                                             GuardDone<Unit> done) = 0;
};

// The caller's screen: its dialogs and message bars, and whether it is still shown.
class IndicatorDeletionScreen {
 public:
  virtual ~IndicatorDeletionScreen() = default;
  virtual bool isShown() const = 0;
  virtual Language language() const = 0;
  // The "Indicator in Use" notice; `closed` runs when it is dismissed.
  virtual void showIndicatorInUse(const std::string& title, const std::string& message, const std::string& ok,
                                  std::function<void()> closed) = 0;
  // "Delete Indicator in Use": true only for the confirming button.
  virtual void confirmRemoveReasons(const std::string& title, const std::string& message, const std::string& cancel,
                                    const std::string& confirm, std::function<void(bool)> answer) = 0;
  virtual void showSuccess(const std::string& text) = 0;
  virtual void showError(const std::string& text) = 0;
};

namespace indicator_deletion_texts {
std::string inUseTitle(Language language);
std::string inUseMessage(Language language, const std::string& kindName);
std::string ok(Language language);
std::string dependentTitle(Language language);
std::string dependentMessage(Language language);
std::string cancel(Language language);
std::string removeReasons(Language language);
std::string removed(Language language, const std::string& displayName);
}  // namespace indicator_deletion_texts

// Whether one atomic condition reads the indicator `indicatorId`: an id param of its own, or an
// indicator side of a compare-values condition (JSON or the flat keys). Value-when sources are not
// looked into.
bool isIndicatorUsedInAtomic(const AtomicConditionsString& atomic, std::int64_t indicatorId);

class IndicatorDeletionGuard {
 public:
  IndicatorDeletionGuard(ProviderContainer& container, std::shared_ptr<IndicatorDeletionStore> store)
      : container_(container), store_(std::move(store)) {}

  void checkAndProcessDeletion(std::shared_ptr<IndicatorDeletionScreen> screen, const IndicatorSettings& settings,
                               const StrategyByMarket& strategy, std::function<void(bool)> done);

 private:
  struct Run;
  void remove(std::shared_ptr<Run> run);
  void fail(std::shared_ptr<Run> run, const AppExceptionPtr& error);

  ProviderContainer& container_;
  std::shared_ptr<IndicatorDeletionStore> store_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

extern const Provider<std::shared_ptr<IndicatorDeletionStore>> indicatorDeletionStoreProvider;
// One guard per window.
extern const Provider<std::shared_ptr<IndicatorDeletionGuard>> indicatorDeletionGuardProvider;

}  // namespace zedevid
