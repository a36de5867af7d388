// Cost of the strategy record's codec and of the indicator alignment that the strategy store runs
// after every load: a large strategy (40 reasons of 5 composites of 4 conditions, 60 indicator
// settings) read from its file map, written back, and re-aligned with its conditions.

#include <benchmark/benchmark.h>

#include <string>

#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {
namespace {

// Times a single large strategy through its conversions: map to object, object to map, text to
// text, and the matching of indicator settings with conditions. The benchmarks start from the same
// generated map, and prepare the object or text they need before their loops. The sizes multiply
// to 40 × 5 × 4 = 800 conditions, the figure behind the per-second counters.
constexpr int kReasons = 40;
constexpr int kComposites = 5;
constexpr int kRows = 4;
constexpr int kSettings = 60;

// Returns the source as JSON text, because a condition's parameter holds a string and not a nested
// object.
std::string source(int id) {
  std::string out(R"({"type":"indicator","indicatorName":"relativeStrengthIndex","indicatorId":)");
  out += std::to_string(id);
  out += R"(,"curveName":"RSI","offset":0})";
  return out;
}

Json largeStrategyMap() {
  Json map = Json::object();
  map["id"] = "bench";
  map["recommended_markets"] = Json::array({"EURUSD"});
  map["resolutions"] = Json::array({"HOUR"});
  Json settings = Json::object();
  for (int i = 1; i <= kSettings; ++i) {
    // RSI sits on the even ids, which are the ones the conditions refer to.
    const auto name = i % 2 == 0 ? IndicatorName::relativeStrengthIndex : IndicatorName::atrBands;
    settings[std::to_string(i)] =
        IndicatorSettings::createDefault(i, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name)).toMap();
  }
  map["indicator_settings"] = settings;
  Json reasons = Json::array();
  for (int r = 0; r < kReasons; ++r) {
    Json composites = Json::array();
    for (int c = 0; c < kComposites; ++c) {
      Json children = Json::object();
      for (int k = 0; k < kRows; ++k) {
        Json params = Json::object();
        // Steps through the RSI settings and wraps after the last: r = 39, c = 4, k = 3 gives 202
        // % 30 = 22, then 2 × 23 = 46. The result stays within 2 to 60 and is even, so it names an
        // existing RSI setting.
        params["source1"] = source(2 * ((r * kComposites + c + k) % (kSettings / 2) + 1));
        params["operator"] = ">";
        params["source2"] = R"({"type":"static","value":50.0})";
        Json row = Json::object();
        row["name"] = "CompareValuesCondition";
        row["params"] = params;
        children[std::to_string(k)] = row;
      }
      Json composite = Json::object();
      std::string id("c");
      id += std::to_string(r);
      id += '-';
      id += std::to_string(c);
      composite["id"] = id;
      composite["children"] = children;
      composites.push_back(composite);
    }
    Json reason = Json::object();
    std::string id("r");
    id += std::to_string(r);
    std::string name("Reason ");
    name += std::to_string(r);
    reason["id"] = id;
    reason["reason"] = name;
    // Reasons are a list of key and value pairs, since the key is itself an object and can't be a
    // JSON member name.
    Json pair = Json::object();
    pair["key"] = reason;
    pair["value"] = composites;
    reasons.push_back(pair);
  }
  map["strategy_reasons"] = reasons;
  return map;
}

void BM_StrategyFromMap(benchmark::State& state) {
  const Json map = largeStrategyMap();
  for (auto _ : state) benchmark::DoNotOptimize(StrategyByMarket::fromMap(map));
  // An iteration-invariant rate multiplies the value by the iteration count and divides by time,
  // so the value given here is that of one pass: 800.
  state.counters["conditions/s"] =
      benchmark::Counter(kReasons * kComposites * kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StrategyFromMap)->Unit(benchmark::kMillisecond);

void BM_StrategyToFullMap(benchmark::State& state) {
  const auto strategy = StrategyByMarket::fromMap(largeStrategyMap());
  for (auto _ : state) benchmark::DoNotOptimize(strategy.toFullMap());
}
BENCHMARK(BM_StrategyToFullMap)->Unit(benchmark::kMillisecond);

void BM_StrategyFileRoundTrip(benchmark::State& state) {
  const std::string text = encodeJson(largeStrategyMap());
  for (auto _ : state) benchmark::DoNotOptimize(encodeJson(StrategyByMarket::fromMap(decodeJson(text)).toFullMap()));
  // Bytes are counted on the input text alone, although the timed work also writes a text of its
  // own.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_StrategyFileRoundTrip)->Unit(benchmark::kMillisecond);

void BM_SynchronizedIndicatorSettings(benchmark::State& state) {
  const auto strategy = StrategyByMarket::fromMap(largeStrategyMap());
  // The strategy is built once and read in each pass, so decoding isn't part of this figure.
  for (auto _ : state) benchmark::DoNotOptimize(strategy.getSynchronizedIndicatorSettings());
  state.counters["conditions/s"] =
      benchmark::Counter(kReasons * kComposites * kRows, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SynchronizedIndicatorSettings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
