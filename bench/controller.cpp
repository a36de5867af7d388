// Throughput of the trade controller's reason queries on the EMA-cross strategy with its RSI filter
// and ATR ticket: a whole pass over a long history (what a replay asks), and the answers at the
// forming candle after each live tick (what a chart asks).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/core/json.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2020, 1, 6);

// A deterministic random walk of hourly candles with trending stretches, so that crosses and RSI
// extremes occur throughout. With `spikes`, about one candle in 400 trades eight times its volume,
// so that the volume classes reach ultra high; prices are the same either way.
std::vector<Candle> hourlySeries(std::size_t count, bool spikes = false) {
  std::mt19937_64 rng(7);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  std::vector<Candle> out;
  out.reserve(count);
  double price = 1.1;
  double drift = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 200 == 0) drift = (unit() - 0.5) * 0.0006;
    const DateTime open = kStart.add(hours(static_cast<std::int64_t>(i)));
    const double close = price * (1 + drift + (unit() - 0.5) * 0.004);
    const double high = std::max(price, close) * (1 + unit() * 0.001);
    const double low = std::min(price, close) * (1 - unit() * 0.001);
    const double volume = 1 + unit() * 100;
    out.emplace_back(open, open.add(hours(1)), price, high, low, close,
                     spikes && (i * 2654435761u) % 400 == 0 ? volume * 8 : volume);
    price = close;
  }
  return out;
}

StrategyByMarket fixtureStrategy() {
  std::ifstream in(std::string(ZEDEVID_DATA_DIR) + "/../tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
  std::stringstream text;
  text << in.rdbuf();
  return StrategyByMarket::fromMap(decodeJson(text.str()));
}

// The fixture strategy with one more close reason per condition family: a time window, a wick
// share, a spread class, a pivot break, a pin bar, an RSI reading, a pivot at ultra-high volume and
// an order-block rebound, on five more indicators.
// Each reason is asked whenever the ones before it are not met, so nearly every candle evaluates
// every family.
StrategyByMarket strategyWithEveryFamily() {
  std::ifstream in(std::string(ZEDEVID_DATA_DIR) + "/../tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  const std::pair<int, const char*> indicators[] = {
      {5, "spreadAtrIndicator"}, {6, "pivotPointHighLow"}, {7, "pinBarIndicator"},
      {8, "wyckoffVolumeIndicator"}, {9, "orderBlockFinder"}};
  for (const auto& [id, kind] : indicators) {
    map["indicator_settings"][std::to_string(id)] = Json{{"id", id},
                                                         {"indicatorName", kind},
                                                         {"isVisible", true},
                                                         {"timeframe", nullptr},
                                                         {"inputIndicators", Json::object()}};
  }
  const std::pair<const char*, Json> conditions[] = {
      {"IsInSelectedTime", Json{{"startHour", "8"}, {"endHour", "17"}, {"weekdays", "1,2,3,4,5"}}},
      {"CandleUpperWickRatioCompare", Json{{"operator", "greaterThan"}, {"value", "0.6"}}},
      {"SpreadBodyIsHighOrAbove", Json{{"indicatorId", "5"}}},
      {"PivotPointChangeOfCharacterBullish", Json{{"indicatorId", "6"}}},
      {"PinBarIsBearish", Json{{"indicatorId", "7"}}},
      {"ReachedRsiPreviousOversold", Json{{"indicatorId", "3"}, {"value", "26"}, {"countLookingStartIndex", "3"}}},
      {"ReachedAnyPivotLowWithUltraHighVolume", Json{{"pivotIndicatorId", "6"}, {"wyckoffIndicatorId", "8"}}},
      {"PriceReboundsFromLastBullishOrderBlock", Json{{"indicatorId", "9"}}},
  };
  Json& reasons = map["strategy_reasons"];
  const Json closeReason = reasons[2];
  int k = 0;
  for (const auto& [name, params] : conditions) {
    Json reason = closeReason;
    reason["key"]["id"] = "family-" + std::to_string(k);
    reason["key"]["reason"] = std::string("Family ") + name;
    Json composite = reason["value"][0];
    composite["id"] = "family-composite-" + std::to_string(k);
    composite["expression_string"] = "0";
    composite["y_time"] = nullptr;
    composite["period"] = nullptr;
    Json child = composite["children"]["0"];
    child["name"] = name;
    child["params"] = params;
    child["previous_index"] = nullptr;
    composite["children"] = Json{{"0", child}};
    reason["value"] = Json::array({composite});
    reasons.push_back(reason);
    ++k;
  }
  return StrategyByMarket::fromMap(map);
}

// One pass: the buy, sell and close reasons at every candle of a 1,000,000-candle history, from
// emptied memos, as a replay asks them. Argument 1: the strategy with every condition family.
void BM_ReasonsOverHistory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const StrategyByMarket strategy = state.range(1) != 0 ? strategyWithEveryFamily() : fixtureStrategy();
  CandlesFeed feed(count);
  feed.addAll(hourlySeries(count, state.range(1) != 0));
  IndicatorsHandler handler;
  TradeController controller(&strategy);
  controller.init(feed, handler);

  std::int64_t met = 0;
  for (auto _ : state) {
    controller.clearConditionCaches();
    for (std::int64_t i = static_cast<std::int64_t>(count) - 1; i >= 0; --i) {
      met += controller.firstBuyCondition(i) != nullptr;
      met += controller.firstSellCondition(i) != nullptr;
      met += controller.firstCloseCondition(i) != nullptr;
    }
    benchmark::DoNotOptimize(met);
  }
  const auto candles = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(candles));
  // Each candle asks the three reason lists: five composites and their conditions.
  state.counters["reason_lists/s"] = benchmark::Counter(3 * candles, benchmark::Counter::kIsRate);
  state.counters["met_per_pass"] = static_cast<double>(met) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReasonsOverHistory)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A live tick replacing the forming candle of a 50,000-candle chart, then the three answers there.
void BM_ReasonsAfterLiveTick(benchmark::State& state) {
  const std::vector<Candle> series = hourlySeries(CandlesFeed::kDefaultCapacity + 1);
  const StrategyByMarket strategy = fixtureStrategy();
  CandlesFeed feed;
  feed.addAll(std::vector<Candle>(series.begin(), series.end() - 1));
  IndicatorsHandler handler;
  TradeController controller(&strategy);
  controller.init(feed, handler);
  const Candle& next = series.back();
  // The first tick opens the bar; the timed ones replace it.
  feed.onNewCandle(next, Resolution::MINUTE);
  std::mt19937_64 rng(3);
  std::int64_t met = 0;
  for (auto _ : state) {
    const double close = next.open() * (1 + (static_cast<double>(rng() >> 11) * 0x1.0p-53 - 0.5) * 0.01);
    feed.onNewCandle(Candle(next.openTime(), next.closeTime(), next.open(), std::max(next.open(), close),
                            std::min(next.open(), close), close, 10),
                     Resolution::MINUTE);
    met += controller.firstBuyCondition(0) != nullptr;
    met += controller.firstSellCondition(0) != nullptr;
    met += controller.firstCloseCondition(0) != nullptr;
  }
  benchmark::DoNotOptimize(met);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReasonsAfterLiveTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zedevid
