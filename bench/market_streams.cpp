// Live candles from a kline frame to a chart's feed. In process: the frame's bytes decoded into a
// candle and merged into a full 50,000-candle `CandlesFeed`, which notifies its listener. Over
// loopback: a kline pushed by the loopback exchange at about 1,000 a second, through the WebSocket,
// the window's loop and the direct feed, to the same notification; the figures are the latency
// quantiles from the push to the notification.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/features/market_data/data/direct_chart_subscription.h"
#include "domain/candles/candles_feed.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

const DateTime kBenchStart = DateTime::utc(2025, 1, 6);

std::vector<Candle> history(std::size_t count) {
  std::vector<Candle> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const DateTime open = kBenchStart.add(minutes(static_cast<std::int64_t>(i)));
    const double p = 100 + static_cast<double>(i % 97) * 0.01;
    out.emplace_back(open, open.add(minutes(1)), p, p + 0.05, p - 0.05, p + 0.01, 10);
  }
  return out;
}

// Frames of the exchange's layout for the bar after the history: the forming bar's updates, a new
// bar every 60 frames.
std::vector<std::string> frames(std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t open = kBenchStart.add(minutes(static_cast<std::int64_t>(50'000 + i / 60))).millisecondsSinceEpoch();
    const nlohmann::json k = {{"t", open},           {"T", open + 59'999},  {"s", "BTCUSDT"},         {"i", "1m"},
                              {"o", "100.00000000"}, {"c", std::to_string(100 + static_cast<double>(i % 13) * 0.01)},
                              {"h", "100.20000000"}, {"l", "99.90000000"}, {"v", std::to_string(i % 60 + 1)},
                              {"x", false}};
    out.push_back(nlohmann::json{{"e", "kline"}, {"E", open + 1000}, {"s", "BTCUSDT"}, {"k", k}}.dump());
  }
  return out;
}

void BM_KlineFrameToFeedNotification(benchmark::State& state) {
  CandlesFeed feed(history(50'000), 50'000);
  std::int64_t notified = 0;
  const Subscription listening = feed.onInfoChanged().listen([&notified](const FeedChangeType&) { ++notified; });
  const auto texts = frames(6'000);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto candle = decodeBinanceKlineFrame(texts[i], minutes(1));
    if (candle) feed.onNewCandle(*candle, Resolution::MINUTE);
    if (++i == texts.size()) i = 0;
  }
  benchmark::DoNotOptimize(notified);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KlineFrameToFeedNotification);

void BM_KlineOverLoopbackLatency(benchmark::State& state) {
  testing::FakeExchange exchange;
  exchange.generateSeries("BTCUSDT", minutes(1), kBenchStart, 10, 100);
  ManualEventLoop loop(kBenchStart);
  NetworkThread network;
  DirectFeedContext context;
  context.network = &network;
  context.loop = &loop;
  context.hosts.binance = exchange.webSocketUrl();
  BinanceDirectChartSubscription subscription("BTCUSDT", Resolution::MINUTE, context);
  CandlesFeed feed(history(50'000), 50'000);
  std::int64_t notified = 0;
  const Subscription changes = feed.onInfoChanged().listen([&notified](const FeedChangeType&) { ++notified; });
  const Subscription events = subscription.stream().listen({[&feed](const ChartStreamEvent& e) {
                                                               feed.onNewCandle(e.as<NewCandleEvent>()->response.candle(),
                                                                                Resolution::MINUTE);
                                                             },
                                                             nullptr, nullptr});
  loop.runUntil([&] { return !exchange.subscriptions().empty(); });
  std::vector<double> micros;
  std::int64_t n = 0;
  auto next = std::chrono::steady_clock::now();
  for (auto _ : state) {
    next += std::chrono::microseconds(1000);  // about 1,000 a second
    while (std::chrono::steady_clock::now() < next) {
    }
    const auto sent = std::chrono::steady_clock::now();
    const std::int64_t before = notified;
    const DateTime open = kBenchStart.add(minutes(50'000 + n / 60));
    exchange.pushKline("BTCUSDT", minutes(1), {open, 100, 100.2, 99.9, 100 + static_cast<double>(n % 13) * 0.01, 1}, false);
    loop.runUntil([&] { return notified > before; }, std::chrono::milliseconds(2'000));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent).count());
    ++n;
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
}
BENCHMARK(BM_KlineOverLoopbackLatency)->Iterations(3'000)->UseRealTime();

}  // namespace
}  // namespace zedevid
