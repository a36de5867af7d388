// Cost of the strategy backup file: 500 strategies of 10 reasons × 3 composites with 20 indicator
// settings turned into the backup file (its head, the canonical text, its SHA-256 and the indented
// text; bytes per second over the canonical text, on one core), and the same file parsed, verified
// and validated back into strategies. Peak memory is the process's high-water mark after the runs.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "app/features/strategies/domain/strategy_files.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {
namespace {

// Builds one synthetic set of strategies and times it in both directions: strategies to backup
// text, and that text back to checked strategies. The maps made by strategyMap pass through
// StrategyByMarket::fromMap into a static vector that both benchmarks share, so building them
// stays outside the timed loops. With these sizes the set holds 500 × 10 × 3 × 2 = 30,000
// conditions. Both benchmarks end by recording their throughput and the process's peak memory.
constexpr int kStrategies = 500;
constexpr int kReasons = 10;
constexpr int kComposites = 3;
constexpr int kSettings = 20;

Json strategyMap(int index) {
  Json map = Json::object();
  map["id"] = "bench-" + std::to_string(index);
  map["name"] = "Strategy " + std::to_string(index);
  map["recommended_markets"] = Json::array({"EURUSD", "GBPUSD"});
  map["resolutions"] = Json::array({"HOUR"});
  Json settings = Json::object();
  for (int i = 1; i <= kSettings; ++i) {
    // Even ids become RSI and odd ids ATR bands. The conditions below depend on this split,
    // because they name RSI and refer to even ids.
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
      for (int k = 0; k < 2; ++k) {
        Json params = Json::object();
        // The id is even and lies between 2 and kSettings, so it names an RSI setting made above:
        // r = 9, c = 2, k = 1 gives 12 % 10 = 2, then 2 × (2 + 1) = 6.
        params["source1"] = R"({"type":"indicator","indicatorName":"relativeStrengthIndex","indicatorId":)" +
                            std::to_string(2 * ((r + c + k) % (kSettings / 2) + 1)) + R"(,"curveName":"RSI","offset":0})";
        params["operator"] = ">";
        params["source2"] = R"({"type":"static","value":50.5})";
        Json row = Json::object();
        row["name"] = "CompareValuesCondition";
        row["params"] = params;
        children[std::to_string(k)] = row;
      }
      Json composite = Json::object();
      composite["id"] = "c" + std::to_string(index) + "-" + std::to_string(r) + "-" + std::to_string(c);
      composite["name"] = "Composite " + std::to_string(c);
      composite["children"] = children;
      composites.push_back(composite);
    }
    Json reason = Json::object();
    reason["id"] = "r" + std::to_string(index) + "-" + std::to_string(r);
    reason["reason"] = "Reason " + std::to_string(r);
    // Ten reasons come out as four buys (0, 3, 6, 9), three sells and three closes.
    reason["category"] = r % 3 == 0 ? "buy" : (r % 3 == 1 ? "sell" : "close");
    Json pair = Json::object();
    pair["key"] = reason;
    pair["value"] = composites;
    reasons.push_back(pair);
  }
  map["strategy_reasons"] = reasons;
  return map;
}

const std::vector<StrategyByMarket>& strategies() {
  // Built on the first call and kept until the process ends, so whichever benchmark runs first
  // pays for it before its timed loop starts.
  static const std::vector<StrategyByMarket> all = [] {
    std::vector<StrategyByMarket> out;
    for (int i = 0; i < kStrategies; ++i) out.push_back(StrategyByMarket::fromMap(strategyMap(i)));
    return out;
  }();
  return all;
}

void reportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, hence the division by 1024 for MiB. The mark never falls during
  // a process, so a later benchmark reports at least the figure of an earlier one; run one alone
  // to see its own peak.
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BackupPayloadCanonicalTextAndSha256(benchmark::State& state) {
  const auto& all = strategies();
  // Throughput is counted over the canonical text, while the timed call produces the whole, longer
  // file; the two sizes are reported as separate counters.
  const auto bytes = static_cast<std::int64_t>(strategy_files::strategiesCanonicalText(all).size());
  std::size_t fileBytes = 0;
  for (auto _ : state) {
    const std::string file = strategy_files::backupFileText(all, DateTime::utc(2026, 1, 1));
    fileBytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["canonical_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
  reportPeakMemory(state);
}
BENCHMARK(BM_BackupPayloadCanonicalTextAndSha256)->Unit(benchmark::kMillisecond);

void BM_ParseVerifyValidate(benchmark::State& state) {
  const std::string file = strategy_files::backupFileText(strategies(), DateTime::utc(2026, 1, 1));
  for (auto _ : state) {
    const auto preview = strategy_files::parseAndValidateJson(file, "backup.json");
    // A file refused early or read back short would cost less work than a full import, so both the
    // status and the strategy count are compared.
    if (preview.integrityStatus != StrategyIntegrityStatus::verified || preview.strategies.size() != kStrategies) {
      state.SkipWithError("the backup did not read back verified");
    }
    benchmark::DoNotOptimize(preview);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
  reportPeakMemory(state);
}
BENCHMARK(BM_ParseVerifyValidate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
