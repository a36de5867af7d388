#pragma once

// The streaming side of a window that has no live source for a market: feeds that stay silent,
// strategy commands that fail (nothing would carry them to a runner), and an order gate that
// refuses every direct order. The exchange streams and the strategy store replace them.

#include <memory>

#include "app/features/market_data/domain/market_streaming.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

// A feed with no source: no event ever arrives.
class SilentChartSubscription final : public ChartSubscription {
 public:
  Broadcast<ChartStreamEvent>& stream() override { return events_; }
  void setOnReconnected(std::function<void()>) override {}
  void updateIndicator(const IndicatorSettings&) override {}
  void updateIndicators(const std::vector<IndicatorSettings>&) override {}
  void close() override { events_.close(); }

 private:
  Broadcast<ChartStreamEvent> events_;
};

class EmptyMarketStreamingRepository final : public IMarketStreamingRepository {
 public:
  std::shared_ptr<ChartSubscription> subscribeChartConsolidatedCandleData(CandleType, const std::string&,
                                                                          const std::vector<IndicatorSettings>&,
                                                                          Resolution) override {
    return std::make_shared<SilentChartSubscription>();
  }
  void launchStrategyHeadless(CandleType, const std::string&, Resolution, const std::string&, const std::string&,
                              Done done) override {
    done(std::make_exception_ptr(UnavailableException()));
  }
  void controlStrategy(StrategyControlAction, const std::string&, Done done) override {
    done(std::make_exception_ptr(UnavailableException()));
  }
  void setTradingExecutionDisabled(bool disabled, Done done) override {
    disabled_ = disabled;
    done(nullptr);
  }
  bool getTradingExecutionDisabled() const override { return disabled_; }

 private:
  bool disabled_ = false;
};

// This system places no direct orders: strategies trade through a runner.
class RefusingMarketsService final : public MarketsService {
 public:
  void createPosition(const CreatePositionRequest&, Done done) override {
    done(std::make_exception_ptr(PreconditionException()));
  }
  // Without the runner commands of the strategy store nothing would carry the change.
  void modifyPosition(const std::string&, std::optional<double>, std::optional<double>, Done done) override {
    done(std::make_exception_ptr(UnavailableException()));
  }
};

}  // namespace zedevid
