#pragma once

// Where a chart's candles come from: the window's `CandleService` in the program, a scripted fake in
// tests. One call is one request; `done` runs once on the loop. A result marked synthetic was made
// up for want of a source: the chart shows "No data" for it and never merges it into its feed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

class CandleService;

struct ChartHistoryResult {
  std::vector<Candle> candles;  // oldest first
  bool synthetic = false;
  std::optional<std::string> error;
};

class ChartHistorySource {
 public:
  using Done = std::function<void(ChartHistoryResult)>;
  virtual ~ChartHistorySource() = default;
  virtual void fetchHistory(SupportedBroker broker, const std::string& epic, int count, Resolution resolution,
                            std::optional<DateTime> from, std::optional<DateTime> to, Done done) = 0;
};

// Over the window's candle service.
class CandleServiceHistorySource final : public ChartHistorySource {
 public:
  explicit CandleServiceHistorySource(std::shared_ptr<CandleService> service) : service_(std::move(service)) {}
  void fetchHistory(SupportedBroker broker, const std::string& epic, int count, Resolution resolution,
                    std::optional<DateTime> from, std::optional<DateTime> to, Done done) override;

 private:
  std::shared_ptr<CandleService> service_;
};

}  // namespace zedevid
