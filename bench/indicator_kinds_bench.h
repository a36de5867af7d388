#pragma once

// Shared pieces of the indicator kinds' benchmarks: a deterministic 50,000-candle random walk, the
// engine's way of building a kind (factory, then copy), a full history pass, a live tick of the
// newest candle through the feed's change stream, and a calculator's pass over the same candles
// alone, without the kind around it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/indicator.h"
#include "domain/indicators/indicator_factory.h"
#include "domain/models/indicators/defaults/default_inputs.h"

namespace zedevid::bench {

inline constexpr std::size_t kCandles = 50'000;

inline std::vector<Candle> randomWalk(std::size_t count) {
  std::mt19937_64 rng(42);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  const DateTime start = DateTime::utc(2020, 1, 6);
  std::vector<Candle> out;
  out.reserve(count);
  double price = 100;
  for (std::size_t i = 0; i < count; ++i) {
    const DateTime open = start.add(minutes(static_cast<std::int64_t>(i)));
    const double close = price * (1 + (unit() - 0.5) * 0.004);
    const double high = std::max(price, close) * (1 + unit() * 0.002);
    const double low = std::min(price, close) * (1 - unit() * 0.002);
    out.emplace_back(open, open.add(minutes(1)), price, high, low, close, 1 + unit() * 100);
    price = close;
  }
  return out;
}

inline const std::vector<Candle>& series() {
  static const std::vector<Candle> candles = randomWalk(kCandles + 1);
  return candles;
}

// The kind with the catalogue's default inputs (what a new chart indicator gets), `inputs` replacing
// those of the same title: defaults are what is measured.
inline std::vector<InputIndicator> catalogueInputs(IndicatorName name, const std::vector<InputIndicator>& inputs = {}) {
  std::vector<InputIndicator> out = defaultInputsFor(name);
  for (const InputIndicator& in : inputs) {
    bool replaced = false;
    for (InputIndicator& d : out) {
      if (d.title() == in.title()) {
        d = in;
        replaced = true;
      }
    }
    if (!replaced) out.push_back(in);
  }
  return out;
}

inline std::unique_ptr<Indicator> build(IndicatorName name, const std::vector<InputIndicator>& inputs = {}) {
  return createIndicator(IndicatorSettings::createDefault(1, name, catalogueInputs(name, inputs)))->copyWith();
}

inline void historyPass(benchmark::State& state, IndicatorName name, const std::vector<InputIndicator>& inputs = {}) {
  CandlesFeed feed;
  feed.addAll(std::span(series()).first(kCandles));
  auto indicator = build(name, inputs);
  for (auto _ : state) {
    indicator->initCurvesData(feed);
    benchmark::DoNotOptimize(indicator->curvesDataByIndex()->length());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCandles));
  state.SetLabel("per candle");
  const PlotHistory& h = *indicator->curvesDataByIndex();
  state.counters["bytes_per_candle"] = static_cast<double>(h.memoryBytes()) / static_cast<double>(h.length());
  state.counters["curves"] = static_cast<double>(h.curveCount());
}

// Ticks the newest candle's close up and down inside its range, one tick an iteration.
inline void tickNewestCandle(benchmark::State& state, CandlesFeed& feed, const Candle& newest) {
  double price = newest.close();
  double step = newest.close() * 1e-5;
  for (auto _ : state) {
    price += step;
    if (price > newest.high() || price < newest.low()) step = -step;
    CandleChanges changes;
    changes.close = price;
    feed.onNewCandle(newest.copyWith(changes), Resolution::MINUTE);
  }
}

// Live ticks of the newest candle through every indicator of `names` at once.
inline void liveTick(benchmark::State& state, const std::vector<IndicatorName>& names) {
  CandlesFeed feed;
  feed.addAll(std::span(series()).first(kCandles));
  std::vector<std::unique_ptr<Indicator>> indicators;
  for (IndicatorName name : names) {
    indicators.push_back(build(name));
    indicators.back()->initCurvesData(feed);
  }
  feed.onInfoChanged().subscribe([&](const FeedChangeType& change) {
    for (auto& indicator : indicators) indicator->replaceOrUpdateLastCandle(feed, change);
  });
  tickNewestCandle(state, feed, series()[kCandles - 1]);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(names.size() == 1 ? "per tick" : "per tick, all kinds");
}

// The series as a feed, for calculators that read candles by newest-first index.
inline const CandlesFeed& benchFeed() {
  static const std::unique_ptr<CandlesFeed> feed = [] {
    auto f = std::make_unique<CandlesFeed>();
    f->addAll(std::span(series()).first(kCandles));
    return f;
  }();
  return *feed;
}

// Newest-first position in `benchFeed()` of the i-th oldest candle.
inline std::int64_t positionOf(std::size_t i) { return static_cast<std::int64_t>(kCandles - 1 - i); }

// History passes of a calculator alone: `add(calc, i)` feeds the i-th oldest candle as a new bar.
template <typename Calc, typename Add>
void calculatorPass(benchmark::State& state, Calc calc, Add add) {
  for (auto _ : state) {
    calc.clear();
    for (std::size_t i = 0; i < kCandles; ++i) add(calc, i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCandles));
  state.SetLabel("per bar");
}

}  // namespace zedevid::bench
