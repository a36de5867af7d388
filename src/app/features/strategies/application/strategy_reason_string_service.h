#pragma once

// The strategy editor's access to a strategy's logic: the reason repository's operations answered as
// results, trigger functions kept consistent when a reason goes, the stock close reason, and after
// every successful write a refresh of the cached views (the stored logic, the full strategy and the
// strategy of every market it recommends) so editors and charts read it again.
//
// Reads fail whole: a reason map missing the reasons whose composites did not load would, once
// saved, delete them. Loop thread only. Log tags "ReasonStringService" and
// "StrategyReasonStringService".

#include <functional>
#include <string>
#include <vector>

#include "app/features/strategies/data/strategy_reason_repository.h"
#include "domain/core/exceptions/result.h"

namespace zedevid {

class ProviderContainer;
class StrategyByMarketRepository;

template <typename T>
using ResultDone = std::function<void(Result<T>)>;

// A backend failure as its member of the error family (the backend's lock refusal as
// `StrategyLockedException`), another `AppException` as it is, any other error as `UnknownException`
// carrying its text.
AppExceptionPtr strategyFailure(const std::exception_ptr& error);

class ReasonStringService {
 public:
  // `strategies` reads the strategy for the trigger-function cleanup and the fallback refresh.
  ReasonStringService(ProviderContainer& container, ReasonStringRepository& repository,
                      StrategyByMarketRepository& strategies)
      : container_(container), repository_(repository), strategies_(strategies) {}

  void getReasonString(const std::string& strategyId, ResultDone<std::vector<ReasonString>> done);
  void getCompositeConditionStringList(const std::string& reasonId,
                                       ResultDone<std::vector<CompositeConditionString>> done);
  // The whole reason map, or the failure of any of its reads.
  void getAllReasonStringAndLogicalList(const std::string& strategyId, ResultDone<ReasonCompositeMap> done);
  void setReasonString(const std::string& strategyId, const ReasonString& reason, ResultDone<ReasonString> done);
  void updateReasonString(const std::string& strategyId, const ColumnValue& column, const std::string& reasonId,
                          ResultDone<Unit> done);
  // Every reason of the strategy; a failed read or any failed update fails the whole call (the
  // first failure is answered, after every update was tried).
  void updateAllReasonString(const std::string& strategyId, const ColumnValue& column, ResultDone<Unit> done);
  void setCompositeConditionString(const std::string& strategyId, const CompositeConditionString& composite,
                                   const std::string& reasonId, ResultDone<CompositeConditionString> done);
  void setCompositeConditionStringList(const std::string& strategyId,
                                       const std::vector<CompositeConditionString>& composites,
                                       const std::string& reasonId,
                                       ResultDone<std::vector<CompositeConditionString>> done);
  void deleteCompositeConditionString(const std::string& strategyId, const std::string& compositeId,
                                      ResultDone<Unit> done);
  // Its composites first (best effort), the reason, then the trigger functions that held it.
  void removeReasonString(const std::string& strategyId, const std::string& reasonId, ResultDone<Unit> done);
  // A close reason tied to `composite` of a buy (any other category: sell) reason.
  void setACloseStrategy(const std::string& strategyId, const CompositeConditionString& composite,
                         ReasonCategory category, ResultDone<ReasonCompositeMap::Entry> done);

  // Marks the cached views of the strategy for reloading.
  void invalidate(const std::string& strategyId);

 private:
  void cleanTriggerFunctions(const std::string& strategyId, const std::string& reasonId, std::function<void()> then);

  ProviderContainer& container_;
  ReasonStringRepository& repository_;
  StrategyByMarketRepository& strategies_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
