#pragma once

// The main window's streaming repository of one broker account. It hands out live feeds (the
// direct exchange feeds for Binance and Bybit; for other brokers only the instruments of the
// explicit table of `liveSourceFor`, which names the same instrument on Binance; otherwise the
// empty feed), and
// reaches the remote runner by writing backend rows: the strategy's status, and `runner_commands`.
//
// What reaches the caller: launch, control and the kill switch fail without a signed-in user and
// when no runner is on line (a session whose status is online or paused and whose heartbeat is
// younger than 90 s). Control sends one command to every on-line session of the strategy, with the
// signed-in user's id; control and the kill switch then wait for the runners' answer (the command
// rows' status, read again 300 ms after each answer) and fail when a runner reports failure or
// none answers within the limit (10 s), marking the unanswered rows "timeout". Backend failures
// reach the caller as members of the `AppException` family. A read-only account's kill switch
// writes nothing and completes.
//
// Immutable; a pending operation keeps what it needs, so a rebuilt repository still completes it
// (the gateway outlives every repository). The feeds it hands out belong to their callers. Loop thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/features/market_data/data/direct_chart_subscription.h"
#include "app/features/market_data/domain/market_streaming_repository.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

struct RunnerCommandWait {
  Duration pollPeriod = milliseconds(300);
  Duration limit = seconds(10);
};

class MarketStreamingRepository final : public IMarketStreamingRepository {
 public:
  MarketStreamingRepository(SupportedBroker broker, bool isDemo, bool readOnly, SupabaseService& gateway,
                            DirectFeedContext feeds, RunnerCommandWait wait = {});
  ~MarketStreamingRepository() override;

  SupportedBroker broker() const { return broker_; }
  bool isDemo() const { return isDemo_; }
  bool isReadOnly() const { return readOnly_; }

  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType candleType, const std::string& epic,
                                                            const std::vector<IndicatorSettings>& indicators,
                                                            Resolution resolution) override;
  Subscription subscribeTrade(TradeStreamListener listener) override;
  void launchStrategyHeadless(CandleType candleType, const std::string& epic, Resolution resolution,
                              const std::string& strategyId, const std::string& userId, Done done) override;
  void controlStrategy(StrategyControlAction action, const std::string& strategyId, Done done) override;
  void setTradingExecutionDisabled(bool disabled, Done done) override;
  void getTradingExecutionDisabled(std::function<void(bool)> done) override { done(readOnly_); }

 private:
  SupportedBroker broker_;
  bool isDemo_;
  bool readOnly_;
  SupabaseService& gateway_;
  DirectFeedContext feeds_;
  RunnerCommandWait wait_;
};

}  // namespace zedevid
