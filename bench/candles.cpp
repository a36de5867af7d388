// Throughput of the candle hot paths: live ticks merged into a full chart feed, bulk history loads,
// resampling and the integrity audit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "domain/candles/candle_resampler.h"
#include "domain/candles/candles_feed.h"
#include "domain/candles/market_data_integrity_auditor.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2020, 1, 6);

// A deterministic random walk of one-minute candles (the generator's output is fixed by the
// standard; the conversion to [0, 1) is ours, so the series is the same everywhere).
std::vector<Candle> minuteSeries(std::size_t count) {
  std::mt19937_64 rng(42);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  std::vector<Candle> out;
  out.reserve(count);
  double price = 100;
  for (std::size_t i = 0; i < count; ++i) {
    const DateTime open = kStart.add(minutes(static_cast<std::int64_t>(i)));
    const double close = price * (1 + (unit() - 0.5) * 0.002);
    const double high = std::max(price, close) * (1 + unit() * 0.0005);
    const double low = std::min(price, close) * (1 - unit() * 0.0005);
    out.emplace_back(open, open.add(minutes(1)), price, high, low, close, 1 + unit() * 100);
    price = close;
  }
  return out;
}

// Live ticks into a full 50,000-candle feed: the source sends its forming one-minute candle about
// once a second (cumulative volume), so a MINUTE feed opens a new bar every 60 ticks and a
// MINUTE_5 feed every 300; the rest replace the live bar. One tick hook and one listener, as on a
// chart with a strategy.
void BM_FeedTicks(benchmark::State& state, Resolution resolution) {
  CandlesFeed feed;
  feed.addAll(minuteSeries(CandlesFeed::kDefaultCapacity));
  std::int64_t hookRuns = 0;
  std::int64_t heard = 0;
  feed.addTickHook([&hookRuns] { ++hookRuns; });
  feed.onInfoChanged().subscribe([&heard](const FeedChangeType& c) { heard += static_cast<int>(c); });

  std::mt19937_64 rng(7);
  std::int64_t second = 0;
  DateTime minuteOpen = kStart.add(minutes(CandlesFeed::kDefaultCapacity));
  double open = 100, high = 100, low = 100, close = 100, volume = 0;
  for (auto _ : state) {
    if (second == 60) {
      second = 0;
      minuteOpen = minuteOpen.add(minutes(1));
      open = high = low = close;
      volume = 0;
    }
    ++second;
    close += (static_cast<double>(rng() % 201) - 100) * 0.0001;
    high = std::max(high, close);
    low = std::min(low, close);
    volume += static_cast<double>(rng() % 10);
    feed.onNewCandle(Candle(minuteOpen, minuteOpen.add(minutes(1)), open, high, low, close, volume), resolution);
  }
  benchmark::DoNotOptimize(heard);
  benchmark::DoNotOptimize(hookRuns);
  state.SetItemsProcessed(state.iterations());
  state.counters["length"] = static_cast<double>(feed.length());
}
BENCHMARK_CAPTURE(BM_FeedTicks, MINUTE, Resolution::MINUTE);
BENCHMARK_CAPTURE(BM_FeedTicks, MINUTE_5, Resolution::MINUTE_5);
BENCHMARK_CAPTURE(BM_FeedTicks, HOUR, Resolution::HOUR);

// A whole 50,000-candle history loaded into a full feed (every append drops the oldest).
void BM_FeedAddAll(benchmark::State& state) {
  const auto history = minuteSeries(CandlesFeed::kDefaultCapacity);
  CandlesFeed feed;
  feed.addAll(history);
  for (auto _ : state) {
    feed.addAll(history);
    benchmark::DoNotOptimize(feed[0]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(history.size()));
}
BENCHMARK(BM_FeedAddAll)->Unit(benchmark::kMicrosecond);

const std::vector<Candle>& millionMinutes() {
  static const std::vector<Candle> series = minuteSeries(1'000'000);
  return series;
}

// 1,000,000 one-minute candles (about 694 days) to a coarser resolution.
void BM_Resample(benchmark::State& state, Resolution resolution, bool forex) {
  const auto& input = millionMinutes();
  std::size_t bars = 0;
  for (auto _ : state) {
    const auto out = CandleResampler::resample(input, resolution, forex);
    bars = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
  state.counters["bars"] = static_cast<double>(bars);
}
BENCHMARK_CAPTURE(BM_Resample, HOUR, Resolution::HOUR, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resample, DAY, Resolution::DAY, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resample, DAY_forex, Resolution::DAY, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resample, HOUR_4_forex, Resolution::HOUR_4, true)->Unit(benchmark::kMillisecond);

void BM_AuditAndSanitize(benchmark::State& state) {
  const auto& input = millionMinutes();
  for (auto _ : state) {
    auto result = MarketDataIntegrityAuditor::auditAndSanitize(input, Resolution::MINUTE, false);
    benchmark::DoNotOptimize(result.first.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_AuditAndSanitize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
