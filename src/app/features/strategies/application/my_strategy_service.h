#pragma once

// The lifecycle of the user's strategies as the editor, the assistant, the dashboard and the safety
// controls call it: one repository or streaming call per operation, answered as a result, and after
// a success one analytics event (started, not awaited; its own failures never reach the caller).
// A failed control also records the failed user action. Launching marks the strategy running and
// does not resume it: callers send the resume. Loop thread only.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/features/market_data/domain/market_streaming_repository.h"
#include "app/features/strategies/application/strategy_reason_string_service.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "domain/services/outcome.h"
#include "domain/telemetry/analytics_service.h"

namespace zedevid {

class StrategyByMarketService {
 public:
  // `analytics`: none without a backend.
  StrategyByMarketService(std::shared_ptr<StrategyByMarketRepository> repository,
                          MarketStreamingRepositoryPtr streaming, AnalyticsService* analytics)
      : repository_(std::move(repository)), streaming_(std::move(streaming)), analytics_(analytics) {}

  // Answers the strategy as stored (its ids as the backend holds them).
  void createStrategyByMarket(const StrategyByMarket& strategy, ResultDone<StrategyByMarket> done);
  void setStrategy(const StrategyByMarket& strategy, ResultDone<StrategyByMarket> done);
  // Creates (`update` false) or overwrites the strategy; the failure as the exception it raised.
  void saveStrategy(const StrategyByMarket& strategy, bool update, std::function<void(Outcome<StrategyByMarket>)> done);
  void updateStrategyByMarketByFields(const Json& columns, const std::string& strategyId, ResultDone<Unit> done);
  void updateStrategyByMarketByField(const std::string& strategyId, const ColumnValue& entry, ResultDone<Unit> done);
  void deleteStrategyByMarket(const std::string& strategyId, ResultDone<Unit> done);
  void duplicateStrategy(const std::string& strategyId, ResultDone<StrategyByMarket> done);
  void setPublished(const std::string& strategyId, bool published, ResultDone<Unit> done);
  // Which of the user's strategies the community sees.
  void fetchOwnPublishedIds(ResultDone<std::set<std::string>> done);
  // At the strategy's first resolution (MINUTE without one), mid candles, its primary market.
  void launchStrategy(const StrategyByMarket& strategy, const std::string& userId, ResultDone<Unit> done);
  void controlStrategy(StrategyControlAction action, const std::string& strategyId, ResultDone<Unit> done);

 private:
  std::shared_ptr<StrategyByMarketRepository> repository_;
  MarketStreamingRepositoryPtr streaming_;
  AnalyticsService* analytics_;
};

}  // namespace zedevid
