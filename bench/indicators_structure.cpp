// The RSI with its divergence marks and the pivot detector with its market structure: a history
// pass over 50,000 candles, a live tick of the newest candle, a new candle on a full feed (which
// drops its oldest), the same through both kinds together, and the queries the conditions ask.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/oscillators/relative_strength_index.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/models/indicators/defaults/default_inputs.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2020, 1, 6);
constexpr std::size_t kCandles = 50'000;

// A random walk of minute candles with wicks, so that pivots and divergences occur as in prices.
std::vector<Candle> series(std::size_t count) {
  std::mt19937_64 rng(42);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  std::vector<Candle> out;
  out.reserve(count);
  double price = 100;
  for (std::size_t i = 0; i < count; ++i) {
    const DateTime open = kStart.add(minutes(static_cast<std::int64_t>(i)));
    const double close = price * (1 + (unit() - 0.5) * 0.004);
    const double high = std::max(price, close) * (1 + unit() * 0.001);
    const double low = std::min(price, close) * (1 - unit() * 0.001);
    out.emplace_back(open, open.add(minutes(1)), price, high, low, close, 1 + unit() * 100);
    price = close;
  }
  return out;
}

const std::vector<Candle>& candles() {
  static const std::vector<Candle> c = series(kCandles + 1);
  return c;
}

std::unique_ptr<Indicator> makeRsi(bool divergence) {
  std::vector<InputIndicator> inputs = defaultInputsFor(IndicatorName::relativeStrengthIndex);
  for (InputIndicator& in : inputs) {
    if (in.title() == "calculateDivergence") in.updateValue(divergence);
  }
  return RelativeStrengthIndex::make(1, inputs)->copyWith();
}

std::unique_ptr<Indicator> makePivots() {
  return PivotPointHighLowIndicator::make(2, defaultInputsFor(IndicatorName::pivotPointHighLow))->copyWith();
}

enum Kind { kRsi, kRsiDivergence, kPivots };

std::unique_ptr<Indicator> make(Kind kind) {
  switch (kind) {
    case kRsi: return makeRsi(false);
    case kRsiDivergence: return makeRsi(true);
    case kPivots: return makePivots();
  }
  return nullptr;
}

const char* labelOf(Kind kind) {
  switch (kind) {
    case kRsi: return "RSI";
    case kRsiDivergence: return "RSI with divergences";
    case kPivots: return "pivots 8/8";
  }
  return "";
}

void BM_HistoryPass(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  CandlesFeed feed;
  feed.addAll(std::span(candles()).first(kCandles));
  auto indicator = make(kind);
  for (auto _ : state) {
    indicator->initCurvesData(feed);
    benchmark::DoNotOptimize(indicator->curvesDataByIndex()->length());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCandles));
  state.SetLabel(labelOf(kind));
  if (kind == kPivots) {
    // Structures shared between candles: one per pivot at most, however many candles.
    const auto& p = static_cast<const PivotPointHighLowIndicator&>(*indicator);
    std::set<const PlotDataMap*> maps;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(kCandles); ++i) maps.insert(p.dataAt(i));
    state.counters["pivots"] = static_cast<double>(p.pivotsAt(0)->size());
    state.counters["structures"] = static_cast<double>(maps.size());
  }
  if (kind == kRsiDivergence) {
    state.counters["segments"] = static_cast<double>(indicator->customSegments().size());
  }
}
BENCHMARK(BM_HistoryPass)->Arg(kRsi)->Arg(kRsiDivergence)->Arg(kPivots)->Unit(benchmark::kMillisecond);

// Ticks of the newest candle moving up and down through its range.
class Ticker {
 public:
  explicit Ticker(const Candle& bar) : bar_(bar) {}
  Candle next() {
    step_ = (step_ + 1) % 16;
    const double t = static_cast<double>(step_ < 8 ? step_ : 16 - step_) / 8.0;
    CandleChanges changes;
    changes.close = bar_.low() + (bar_.high() - bar_.low()) * t;
    changes.high = bar_.high() * (1 + 0.002 * t);
    return bar_.copyWith(changes);
  }

 private:
  Candle bar_;
  int step_ = 0;
};

void liveTick(benchmark::State& state, std::initializer_list<Kind> kinds, const char* label) {
  CandlesFeed feed;
  feed.addAll(std::span(candles()).first(kCandles));
  std::vector<std::unique_ptr<Indicator>> indicators;
  for (Kind k : kinds) {
    indicators.push_back(make(k));
    indicators.back()->initCurvesData(feed);
  }
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) {
    for (auto& i : indicators) i->replaceOrUpdateLastCandle(feed, c);
  });
  Ticker ticker(candles()[kCandles - 1]);
  for (auto _ : state) feed.onNewCandle(ticker.next(), Resolution::MINUTE);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(label);
}

void BM_LiveTick(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  liveTick(state, {kind}, labelOf(kind));
}
BENCHMARK(BM_LiveTick)->Arg(kRsi)->Arg(kRsiDivergence)->Arg(kPivots);

void BM_LiveTickAllTogether(benchmark::State& state) {
  liveTick(state, {kRsiDivergence, kPivots}, "RSI with divergences and pivots");
}
BENCHMARK(BM_LiveTickAllTogether);

// A new candle on a full feed: both kinds append, and the feed and histories drop their oldest.
void BM_NewCandleOnAFullFeed(benchmark::State& state) {
  const std::vector<Candle> more = series(kCandles * 3);
  CandlesFeed feed(kCandles);
  feed.addAll(std::span(more).first(kCandles));
  std::vector<std::unique_ptr<Indicator>> indicators;
  indicators.push_back(make(kRsiDivergence));
  indicators.push_back(make(kPivots));
  for (auto& i : indicators) i->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) {
    for (auto& i : indicators) i->replaceOrUpdateLastCandle(feed, c);
  });
  std::size_t next = kCandles;
  for (auto _ : state) {
    if (next == more.size()) {
      state.SkipWithError("ran out of candles");
      break;
    }
    feed.onNewCandle(more[next++], Resolution::MINUTE);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("RSI with divergences and pivots");
}
BENCHMARK(BM_NewCandleOnAFullFeed)->Iterations(100'000);

// The queries of the conditions, asked at every candle of the history in turn.
void BM_RsiQueries(benchmark::State& state) {
  CandlesFeed feed;
  feed.addAll(std::span(candles()).first(kCandles));
  auto indicator = makeRsi(true);
  indicator->initCurvesData(feed);
  const auto& rsi = static_cast<const RelativeStrengthIndex&>(*indicator);
  std::int64_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rsi.rsiIsBullishDivergence(feed, index));
    benchmark::DoNotOptimize(rsi.rsiIsProbableBearishDivergence(feed, index));
    benchmark::DoNotOptimize(rsi.lastDivergenceIsBullish(feed, index));
    index = index + 1 == static_cast<std::int64_t>(kCandles) - 100 ? 0 : index + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("3 queries per candle");
}
BENCHMARK(BM_RsiQueries);

void BM_PivotQueries(benchmark::State& state) {
  CandlesFeed feed;
  feed.addAll(std::span(candles()).first(kCandles));
  auto indicator = makePivots();
  indicator->initCurvesData(feed);
  const auto& p = static_cast<const PivotPointHighLowIndicator&>(*indicator);
  std::int64_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.breakOfStructureBullish(feed, index));
    benchmark::DoNotOptimize(p.closeIsBelowLastHigherLowAndPrevNo(feed, index));
    benchmark::DoNotOptimize(p.priceIsAboveTrendLineFromHighToHigh(feed, index));
    benchmark::DoNotOptimize(p.priceReboundUpOnAPreviousLow(feed, index));
    index = index + 1 == static_cast<std::int64_t>(kCandles) - 1 ? 0 : index + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("4 queries per candle");
}
BENCHMARK(BM_PivotQueries);

}  // namespace
}  // namespace zedevid
