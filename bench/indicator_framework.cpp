// Cost of the indicator framework around a kind's own calculation: a full history pass over 50,000
// candles (calculation, style pass and history), a live tick of the newest candle, value lookups by
// plot title, and the cross-timeframe index mapping. The kind here does almost no arithmetic, so the
// figures are the framework's share of every indicator.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/indicator.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2020, 1, 6);
constexpr std::size_t kCandles = 50'000;

std::vector<Candle> series(std::size_t count, Duration step) {
  std::mt19937_64 rng(42);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  std::vector<Candle> out;
  out.reserve(count);
  double price = 100;
  for (std::size_t i = 0; i < count; ++i) {
    const DateTime open = kStart.add(Duration(step.count() * static_cast<std::int64_t>(i)));
    const double close = price * (1 + (unit() - 0.5) * 0.002);
    out.emplace_back(open, open.add(step), price, std::max(price, close) * 1.0004, std::min(price, close) * 0.9996,
                     close, 1 + unit() * 100);
    price = close;
  }
  return out;
}

// A moving average of the close with four curves, shaped like the moving-average kinds (titles
// longer than a short-string buffer, a hidden smoothing line and two bands).
class AverageKind : public Indicator {
 public:
  explicit AverageKind(std::int64_t id)
      : Indicator(IndicatorName::simpleMovingAverage, IndicatorPosition::overlayOnTheChart, id, true),
        window_(20, 0.0) {}

  std::vector<InputIndicator> createDefaultInputs() override {
    return {InputIndicator("length", "MA Settings", InputType::integer, std::int64_t{20})};
  }
  std::unique_ptr<Indicator> copyWith() const override {
    return finishCopy(std::unique_ptr<AverageKind>(new AverageKind(*this)));
  }
  std::unique_ptr<Indicator> deepClone() const override {
    return finishDeepClone(std::unique_ptr<AverageKind>(new AverageKind(*this)));
  }
  std::vector<std::string> availableCurveNames() const override {
    return {"SMA", "SMA-based MA", "Upper Bollinger Band", "Lower Bollinger Band"};
  }
  void resetState() override {
    Indicator::resetState();
    std::fill(window_.begin(), window_.end(), 0.0);
    count_ = 0;
    head_ = 0;
    sum_ = 0;
  }

 protected:
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) override {
    const double close = feed[index].close();
    if (isNewCandle || count_ == 0) {
      head_ = (head_ + 1) % window_.size();
      sum_ -= window_[head_];
      if (count_ < window_.size()) ++count_;
    } else {
      sum_ -= window_[head_];
    }
    window_[head_] = close;
    sum_ += close;
    std::optional<double> value;
    if (count_ == window_.size()) value = sum_ / static_cast<double>(window_.size());
    PlotList plots;
    plots.reserve(4);
    plots.emplace_back(PlotLine("SMA", value, SharedColor(0xFF2196F3)));
    plots.emplace_back(PlotLine("SMA-based MA", std::nullopt, SharedColor(0xFFFF9800), 1.0, PlotStyle::line, false));
    plots.emplace_back(PlotLine("Upper Bollinger Band", std::nullopt, colors::green, 1.0, PlotStyle::line, false));
    plots.emplace_back(PlotLine("Lower Bollinger Band", std::nullopt, colors::green, 1.0, PlotStyle::line, false));
    return plots;
  }

 private:
  AverageKind(const AverageKind&) = default;

  std::vector<double> window_;
  std::size_t count_ = 0;
  std::size_t head_ = 0;
  double sum_ = 0;
};

std::unique_ptr<AverageKind> makeKind() { return Indicator::create<AverageKind>({}, std::int64_t{1}); }

void BM_HistoryPass(benchmark::State& state) {
  CandlesFeed feed;
  feed.addAll(series(kCandles, minutes(1)));
  auto indicator = makeKind();
  for (auto _ : state) {
    indicator->initCurvesData(feed);
    benchmark::DoNotOptimize(indicator->curvesDataByIndex()->length());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCandles));
  state.SetLabel("per candle");
}
BENCHMARK(BM_HistoryPass)->Unit(benchmark::kMillisecond);

void BM_LiveTick(benchmark::State& state) {
  CandlesFeed feed;
  const auto candles = series(kCandles + 1, minutes(1));
  feed.addAll(std::span(candles).first(kCandles));
  auto indicator = makeKind();
  indicator->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { indicator->replaceOrUpdateLastCandle(feed, c); });
  Candle tick = candles[kCandles - 1];
  double price = tick.close();
  for (auto _ : state) {
    price += 0.01;
    CandleChanges changes;
    changes.close = price;
    feed.onNewCandle(tick.copyWith(changes), Resolution::MINUTE);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("per tick");
}
BENCHMARK(BM_LiveTick);

void BM_GetValue(benchmark::State& state) {
  CandlesFeed feed;
  feed.addAll(series(kCandles, minutes(1)));
  auto indicator = makeKind();
  indicator->initCurvesData(feed);
  std::int64_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(indicator->getValue(index, "Lower Bollinger Band"));
    index = index + 1 == static_cast<std::int64_t>(kCandles) ? 0 : index + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetValue);

// Reading an hourly indicator at every five-minute chart candle, first computing, then from cache.
void BM_MappedIndex(benchmark::State& state) {
  CandlesFeed hourly;
  hourly.addAll(series(kCandles / 12, hours(1)));
  CandlesFeed fiveMinute;
  fiveMinute.addAll(series(kCandles, minutes(5)));
  auto indicator = makeKind();
  indicator->setBaseFeed(&fiveMinute);
  indicator->setFeed(&hourly);
  const bool cached = state.range(0) != 0;
  std::int64_t index = 0;
  for (auto _ : state) {
    if (!cached && index == 0) indicator->invalidateMappedIndexCache();
    benchmark::DoNotOptimize(indicator->getMappedIndex(index, true));
    index = index + 1 == static_cast<std::int64_t>(kCandles) ? 0 : index + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(cached ? "cached" : "first read");
}
BENCHMARK(BM_MappedIndex)->Arg(0)->Arg(1);

}  // namespace
}  // namespace zedevid
