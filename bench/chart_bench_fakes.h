/*
 * Lets a benchmark decide when a chart receives its data, with no network in between. A history
 * request is only queued, and its callback runs when the benchmark answers it. A chart
 * subscription creates a feed whose stream carries the candles the benchmark pushes. The other
 * calls do nothing, so their callbacks never run, except that closing a feed reports back at once.
 */
#pragma once

// The chart benchmarks' stand-ins: a history source answered by hand and a candle stream pushed by
// hand, so that a benchmark times the chart and not a network.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/features/chart/application/chart_controller.h"

namespace zedevid::bench {

class InstantHistory final : public ChartHistorySource {
 public:
  void fetchHistory(SupportedBroker, const std::string&, int, Resolution, std::optional<DateTime>, std::optional<DateTime>,
                    Done done) override {
    pending.push_back(std::move(done));
  }
  void answer(std::vector<Candle> candles) {
    // A request must be waiting here, since front() on an empty deque is undefined. Requests are
    // answered oldest first.
    auto done = std::move(pending.front());
    // Removed before the callback runs, so a request made from inside it joins a queue without
    // this one.
    pending.pop_front();
    ChartHistoryResult r;
    r.candles = std::move(candles);
    done(std::move(r));
  }
  std::deque<Done> pending;
};

class PushFeed final : public ChartSubscription {
 public:
  ChartEventStream& stream() override { return stream_; }
  void setOnReconnected(std::function<void()>) override {}
  void close(std::function<void()> done = {}) override {
    if (done) done();
  }
  void updateIndicator(const IndicatorSettings&) override {}
  void updateIndicators(const std::vector<IndicatorSettings>&) override {}
  void push(const Candle& c) { stream_.add(ChartStreamEvent(NewCandleEvent{CandleResponse(c)})); }
  ChartEventStream stream_;
};

class PushStreaming final : public IMarketStreamingRepository {
 public:
  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType, const std::string&, const std::vector<IndicatorSettings>&,
                                                            Resolution) override {
    // A new subscription replaces the feed held here, so pushes through this field reach only the
    // latest subscriber.
    feed = std::make_shared<PushFeed>();
    return feed;
  }
  Subscription subscribeTrade(TradeStreamListener) override { return {}; }
  void launchStrategyHeadless(CandleType, const std::string&, Resolution, const std::string&, const std::string&, Done) override {}
  void controlStrategy(StrategyControlAction, const std::string&, Done) override {}
  void setTradingExecutionDisabled(bool, Done) override {}
  void getTradingExecutionDisabled(std::function<void(bool)>) override {}
  std::shared_ptr<PushFeed> feed;
};

}  // namespace zedevid::bench
