#pragma once

// What the symbol search, the window relay and the workspace's live panel need of the market
// streaming side and of the market operations, as small interfaces: a broker account
// (`BrokerEnvKey`), a live chart feed (`ChartSubscription`), the streaming repository that opens
// feeds and carries strategy commands (`IMarketStreamingRepository`), and the order gate
// (`MarketsService`). The main window implements them with the exchange streams and the strategy
// store; a sub-window with the relay to its main window. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/broadcast.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/position_request.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/strategy/strategy_status.h"
#include "domain/models/stream/chart_stream_event.h"

namespace zedevid {

// A broker account: broker and demo flag.
struct BrokerEnvKey {
  SupportedBroker broker = SupportedBroker::interactiveBrokers;
  bool isDemo = true;
  bool operator==(const BrokerEnvKey&) const = default;
};

// Completes once: a null error for success.
using Done = std::function<void(std::exception_ptr)>;

// One live candle feed of a market.
class ChartSubscription {
 public:
  virtual ~ChartSubscription() = default;
  virtual Broadcast<ChartStreamEvent>& stream() = 0;
  // Runs once per reconnection of the feed, before its first event after it.
  virtual void setOnReconnected(std::function<void()> callback) = 0;
  virtual void updateIndicator(const IndicatorSettings& settings) = 0;
  virtual void updateIndicators(const std::vector<IndicatorSettings>& settings) = 0;
  // Ends the stream; nothing is delivered afterwards.
  virtual void close() = 0;
};

class IMarketStreamingRepository {
 public:
  virtual ~IMarketStreamingRepository() = default;
  virtual std::shared_ptr<ChartSubscription> subscribeChartConsolidatedCandleData(
      CandleType candleType, const std::string& epic, const std::vector<IndicatorSettings>& indicators,
      Resolution resolution) = 0;
  virtual void launchStrategyHeadless(CandleType candleType, const std::string& epic, Resolution resolution,
                                      const std::string& strategyId, const std::string& userId, Done done) = 0;
  virtual void controlStrategy(StrategyControlAction action, const std::string& strategyId, Done done) = 0;
  virtual void setTradingExecutionDisabled(bool disabled, Done done) = 0;
  virtual bool getTradingExecutionDisabled() const = 0;
};

// The order gate of the main window.
class MarketsService {
 public:
  virtual ~MarketsService() = default;
  virtual void createPosition(const CreatePositionRequest& request, Done done) = 0;
  // New stop and limit levels of an open position (none: unchanged).
  virtual void modifyPosition(const std::string& dealId, std::optional<double> stopLevel,
                              std::optional<double> limitLevel, Done done) = 0;
};

}  // namespace zedevid
