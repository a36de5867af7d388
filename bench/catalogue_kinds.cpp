// Every kind of the catalogue with its default inputs over 1,000,000 one-minute candles: the history
// pass (ns and bytes allocated a candle, and the bytes its plot history holds a candle) and a live
// tick of the newest candle on that history (ns a tick). A kind whose tick allocates shows it in
// "tick_bytes".

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "domain/engine/indicators_handler.h"
#include "indicator_kinds_bench.h"

namespace {

std::atomic<std::uint64_t> allocatedBytes{0};

void* counted(std::size_t n) {
  allocatedBytes.fetch_add(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

void* countedAligned(std::size_t n, std::align_val_t a) {
  allocatedBytes.fetch_add(n, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace zedevid::bench {
namespace {

constexpr std::size_t kMillion = 1'000'000;

const std::vector<Candle>& million() {
  static const std::vector<Candle> candles = randomWalk(kMillion);
  return candles;
}

const CandlesFeed& millionFeed() {
  static const std::unique_ptr<CandlesFeed> feed = [] {
    auto f = std::make_unique<CandlesFeed>(kMillion);
    f->addAll(million());
    return f;
  }();
  return *feed;
}

void historyOf(benchmark::State& state, IndicatorName name) {
  const CandlesFeed& feed = millionFeed();
  auto indicator = build(name);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocatedBytes.load(std::memory_order_relaxed);
    indicator->initCurvesData(feed);
    bytes += allocatedBytes.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(indicator->curvesDataByIndex()->length());
  }
  const auto candles = static_cast<double>(kMillion);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kMillion));
  state.counters["ns_per_candle"] =
      benchmark::Counter(candles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["alloc_bytes_per_candle"] = static_cast<double>(bytes) / static_cast<double>(state.iterations()) / candles;
  const PlotHistory& h = *indicator->curvesDataByIndex();
  state.counters["held_bytes_per_candle"] = static_cast<double>(h.memoryBytes()) / static_cast<double>(h.length());
}

void tickOf(benchmark::State& state, IndicatorName name) {
  CandlesFeed feed(kMillion + 10);
  feed.addAll(million());
  auto indicator = build(name);
  indicator->initCurvesData(feed);
  feed.onInfoChanged().subscribe(
      [&](const FeedChangeType& change) { indicator->replaceOrUpdateLastCandle(feed, change); });
  const Candle newest = million().back();
  double price = newest.close();
  double step = newest.close() * 1e-5;
  // The first tick after a history pass is where buffers kept for replacements take their room;
  // it is counted apart, and the ticks after it are the ones that must not allocate.
  std::uint64_t firstBytes = 0;
  std::uint64_t bytes = 0;
  bool first = true;
  for (auto _ : state) {
    price += step;
    if (price > newest.high() || price < newest.low()) step = -step;
    CandleChanges changes;
    changes.close = price;
    const Candle tick = newest.copyWith(changes);
    const std::uint64_t before = allocatedBytes.load(std::memory_order_relaxed);
    feed.onNewCandle(tick, Resolution::MINUTE);
    (first ? firstBytes : bytes) += allocatedBytes.load(std::memory_order_relaxed) - before;
    first = false;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["first_tick_bytes"] = static_cast<double>(firstBytes);
  state.counters["tick_bytes"] =
      state.iterations() > 1 ? static_cast<double>(bytes) / static_cast<double>(state.iterations() - 1) : 0.0;
}

// Ticks of the forming newest candle, built before the timed loop: what a feed-only tick measures
// is the feed's share, not the building of the tick.
std::vector<Candle> formingTicks() {
  const Candle newest = million().back();
  double price = newest.close();
  double step = newest.close() * 1e-5;
  std::vector<Candle> ticks;
  ticks.reserve(256);
  for (std::size_t i = 0; i < 256; ++i) {
    price += step;
    if (price > newest.high() || price < newest.low()) step = -step;
    CandleChanges changes;
    changes.close = price;
    ticks.push_back(newest.copyWith(changes));
  }
  return ticks;
}

void feedTicks(benchmark::State& state, CandlesFeed& feed) {
  const std::vector<Candle> ticks = formingTicks();
  std::size_t next = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocatedBytes.load(std::memory_order_relaxed);
    feed.onNewCandle(ticks[next], Resolution::MINUTE);
    bytes += allocatedBytes.load(std::memory_order_relaxed) - before;
    next = (next + 1) % ticks.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["tick_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// The feed's own share of a tick: the merge into the newest candle and the broadcast, no indicator.
void feedTick(benchmark::State& state) {
  CandlesFeed feed(kMillion + 10);
  feed.addAll(million());
  std::uint64_t heard = 0;
  feed.onInfoChanged().subscribe([&heard](const FeedChangeType&) { ++heard; });
  feedTicks(state, feed);
  benchmark::DoNotOptimize(heard);
}

// A tick's fixed cost on a chart: the feed and the indicators' handler on it, no indicator.
void feedAndHandlerTick(benchmark::State& state) {
  CandlesFeed feed(kMillion + 10);
  feed.addAll(million());
  IndicatorsHandler handler;
  handler.init(feed, {});
  std::uint64_t heard = 0;
  handler.onFeedUpdatedWithIndicators().subscribe([&heard](const FeedChangeType&) { ++heard; });
  feedTicks(state, feed);
  benchmark::DoNotOptimize(heard);
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Tick/feedOnly", feedTick)->Unit(benchmark::kNanosecond)->MinTime(0.05);
  benchmark::RegisterBenchmark("Tick/feedAndHandler", feedAndHandlerTick)->Unit(benchmark::kNanosecond)->MinTime(0.05);
  for (IndicatorName name : enumValues<IndicatorName>()) {
    if (!canCreateIndicator(name)) continue;
    const std::string kind(enumName(name));
    benchmark::RegisterBenchmark(("History/" + kind).c_str(), [name](benchmark::State& s) { historyOf(s, name); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(("Tick/" + kind).c_str(), [name](benchmark::State& s) { tickOf(s, name); })
        ->Unit(benchmark::kNanosecond)
        ->MinTime(0.05);
  }
  return true;
}();

}  // namespace
}  // namespace zedevid::bench
