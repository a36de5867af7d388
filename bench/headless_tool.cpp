// The headless backtest tool end to end, as `zedevid-backtest` runs it: reading a candle CSV of
// 1,000,000 hourly candles, parsing it, replaying the example strategy (9/21 EMA cross, ATR stop,
// 2R target) and printing the figures. Reports candles per second including the CSV parse, the parse
// alone, and the peak memory of the run in bytes per candle (growth of the peak resident size over
// the run, from getrusage; only the first run of a process can raise it, so measure one run per
// process with --benchmark_filter).
//
// Goals, run on two cores (taskset -c 0,1): at least 4,000,000 candles/s end to end, and at most 150
// bytes a candle at peak; each run prints them beside its figures.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "domain/candles/csv_candle_parser.h"
#include "domain/engine/simulation/headless_backtest.h"

namespace zedevid {
namespace {

const std::string kStrategy = std::string(ZEDEVID_DATA_DIR) + "/../examples/strategies/ema_cross.json";

std::int64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

// A deterministic hourly random walk around 100, written row by row so that the text is never held
// in memory here. Times in the candle cache's form ("2000-01-03T00:00:00.000Z"), or with `zoneLess`
// as most exports write them ("2000-01-03 00:00:00"), which takes the general reading.
std::filesystem::path candleFile(std::size_t count, bool zoneLess = false) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("zedevid_bench_candles_" + std::to_string(count) + "_" + std::to_string(::getpid()) + ".csv");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "timestamp,open,high,low,close,volume\n";
  std::mt19937_64 rng(11);
  std::normal_distribution<double> move(0.0, 0.004);
  DateTime t = DateTime::utc(2000, 1, 3);
  double price = 100.0;
  char line[160];
  for (std::size_t i = 0; i < count; ++i) {
    const double open = price;
    const double close = open * std::exp(move(rng));
    const double high = std::max(open, close) * (1.0 + std::abs(move(rng)) * 0.5);
    const double low = std::min(open, close) * (1.0 - std::abs(move(rng)) * 0.5);
    std::string time = t.toIso8601String();
    if (zoneLess) {
      time[10] = ' ';
      time.resize(19);
    }
    const int n = std::snprintf(line, sizeof line, "%s,%.5f,%.5f,%.5f,%.5f,%zu\n", time.c_str(), open, high, low,
                                close, 1000 + i % 97);
    out.write(line, n);
    t = t.add(hours(1));
    price = close;
  }
  return path;
}

class CandleFile {
 public:
  explicit CandleFile(std::size_t count, bool zoneLess = false) : path_(candleFile(count, zoneLess)) {}
  ~CandleFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Argument 2: 1 for zone-less times.
void BM_HeadlessToolEndToEnd(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const CandleFile file(count, state.range(1) != 0);
  const std::vector<std::string> args{file.path(), kStrategy};
  const std::int64_t before = peakResidentBytes();
  std::string figures;
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    if (runHeadlessBacktest(args, out, err) != kBacktestOk) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    figures = out.str();
  }
  const std::int64_t after = peakResidentBytes();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
  state.counters["candles_per_s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_bytes_per_candle"] = static_cast<double>(after - before) / static_cast<double>(count);
  state.counters["process_peak_MB"] = static_cast<double>(after) / 1e6;
  state.counters["goal_candles_per_s"] = 4e6;
  state.counters["goal_peak_bytes_per_candle"] = 150;
  const auto at = figures.find("trades: ");
  if (at != std::string::npos) state.counters["trades"] = std::stod(figures.substr(at + 8));
}
// Wall time: the parse uses the cores the process may run on.
BENCHMARK(BM_HeadlessToolEndToEnd)->Args({1'000'000, 0})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessToolEndToEnd)->Args({1'000'000, 1})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CsvParseAlone(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const CandleFile file(count, state.range(1) != 0);
  std::ifstream in(file.path(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    const CsvCandleParseResult result = parseCsvCandles(text);
    benchmark::DoNotOptimize(result.candles.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
  state.counters["candles_per_s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CsvParseAlone)->Args({1'000'000, 0})->Args({1'000'000, 1})->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
