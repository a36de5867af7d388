#pragma once

// The one way charts, workspaces and strategy panels reach live market data and the remote runner.
// The main window implements it over the direct exchange feeds and the backend's runner rows; a
// workspace sub-window implements it by relaying every call to the main window. What a caller may
// rely on is stated here, for both.
//
// Everything is called on the window's loop. Operations that complete later take a `Done`, called
// once with null on success or with the failure (an `AppException`).

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/features/market_data/domain/chart_event_stream.h"
#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/json.h"
#include "domain/core/subscription.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/strategy/strategy_status.h"

namespace zedevid {

using Done = std::function<void(std::exception_ptr)>;

// One live candle feed of one symbol and resolution, owned by its caller, who closes it (or drops
// it, which closes it too).
class ChartSubscription {
 public:
  virtual ~ChartSubscription() = default;

  // Live feeds send `NewCandleEvent`s; a feed that gives up sends one error and stays open.
  virtual ChartEventStream& stream() = 0;
  // Called once per reconnection, when the first message of the new connection arrives and before
  // its event; never for the first connection.
  virtual void setOnReconnected(std::function<void()> callback) = 0;
  // Stops the feed: no event after `done`, the stream ended, any pending reconnection cancelled.
  // Closing twice is harmless.
  virtual void close(std::function<void()> done = {}) = 0;
  // The chart's indicator set changed; direct and empty feeds ignore it, the relay forwards it.
  virtual void updateIndicator(const IndicatorSettings& settings) = 0;
  virtual void updateIndicators(const std::vector<IndicatorSettings>& settings) = 0;
};

using ChartSubscriptionPtr = std::shared_ptr<ChartSubscription>;

// No state and no feed: the stream has already ended.
class EmptyChartSubscription final : public ChartSubscription {
 public:
  EmptyChartSubscription() { stream_.close(); }
  ChartEventStream& stream() override { return stream_; }
  void setOnReconnected(std::function<void()>) override {}
  void close(std::function<void()> done = {}) override {
    if (done) done();
  }
  void updateIndicator(const IndicatorSettings&) override {}
  void updateIndicators(const std::vector<IndicatorSettings>&) override {}

 private:
  ChartEventStream stream_;
};

// Trade updates of a broker stream, in their map form.
struct TradeStreamListener {
  std::function<void(const Json&)> onUpdate;
  std::function<void()> onDone;
};

class IMarketStreamingRepository {
 public:
  virtual ~IMarketStreamingRepository() = default;

  // Returns at once and never fails; the feed connects by itself.
  virtual ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType candleType, const std::string& epic,
                                                                    const std::vector<IndicatorSettings>& indicators,
                                                                    Resolution resolution) = 0;
  // Both implementations give an empty stream: the done handler runs at once.
  virtual Subscription subscribeTrade(TradeStreamListener listener) = 0;
  // Asks the runner to start the strategy.
  virtual void launchStrategyHeadless(CandleType candleType, const std::string& epic, Resolution resolution,
                                      const std::string& strategyId, const std::string& userId, Done done) = 0;
  // Resumes, pauses or stops the strategy on every runner that runs it.
  virtual void controlStrategy(StrategyControlAction action, const std::string& strategyId, Done done) = 0;
  // The account's kill switch: true pauses all of the user's runners, false resumes them.
  virtual void setTradingExecutionDisabled(bool disabled, Done done) = 0;
  virtual void getTradingExecutionDisabled(std::function<void(bool)> done) = 0;
};

using MarketStreamingRepositoryPtr = std::shared_ptr<IMarketStreamingRepository>;

}  // namespace zedevid
