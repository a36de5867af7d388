// The candle cache and the broker-format import on large series: saving and loading 500,000
// one-minute candles (audit, CSV text, digest, durable pair commit; read, digest check, parse) and
// importing a 1,000,000-row broker file. Rows per second are the items processed; each reports the
// process's peak resident memory (run one at a time, pinned to one core, to read its own peak:
// taskset -c 2 bench_history --benchmark_filter=CacheLoad).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "domain/history/candle_cache_csv.h"
#include "domain/history/local_candle_cache_service.h"
#include "domain/history/market_data_import_service.h"

namespace zedevid {
namespace {
namespace fs = std::filesystem;

// The i-th of a series of one-minute candles; `price` carries the close to the next one.
Candle minuteCandle(std::size_t i, double& price) {
  const DateTime open = DateTime::utc(2023, 1, 1).add(minutes(static_cast<std::int64_t>(i)));
  const double step = std::sin(static_cast<double>(i) * 0.37) * 12.5;
  const double close = std::round((price + step) * 100) / 100;
  const Candle c(open, open.add(minutes(1)), price, std::max(price, close) + 1.25, std::min(price, close) - 0.75, close,
                 1.0 + static_cast<double>(i % 97) * 0.125);
  price = close;
  return c;
}

std::vector<Candle> minuteCandles(std::size_t count) {
  std::vector<Candle> out;
  out.reserve(count);
  double price = 20000.0;
  for (std::size_t i = 0; i < count; ++i) out.push_back(minuteCandle(i, price));
  return out;
}

fs::path scratch(const char* name) {
  const fs::path p = fs::temp_directory_path() / (std::string("zedevid_bench_history_") + name + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  return p;
}

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_CacheCsvText500k(benchmark::State& state) {
  const auto candles = minuteCandles(500'000);
  for (auto _ : state) benchmark::DoNotOptimize(writeCandleCacheCsv(candles));
  state.SetItemsProcessed(state.iterations() * 500'000);
}
BENCHMARK(BM_CacheCsvText500k)->Unit(benchmark::kMillisecond);

void BM_CacheSave500k(benchmark::State& state) {
  const auto candles = minuteCandles(500'000);
  const fs::path folder = scratch("save");
  LocalCandleCacheService cache(folder);
  for (auto _ : state) cache.saveDataset(candles, "binance", Resolution::MINUTE, "BTCUSDT");
  state.SetItemsProcessed(state.iterations() * 500'000);
  state.counters["fileMB"] = static_cast<double>(fs::file_size(folder / "binance_btcusdt_MINUTE.csv")) / 1e6;
  state.counters["peakRssMB"] = static_cast<double>(peakResidentKilobytes()) / 1024.0;
  fs::remove_all(folder);
}
BENCHMARK(BM_CacheSave500k)->Unit(benchmark::kMillisecond);

void BM_CacheLoad500k(benchmark::State& state) {
  const fs::path folder = scratch("load");
  LocalCandleCacheService cache(folder);
  cache.saveDataset(minuteCandles(500'000), "binance", Resolution::MINUTE, "BTCUSDT");
  for (auto _ : state) {
    auto loaded = cache.loadDataset("binance", Resolution::MINUTE, "BTCUSDT");
    if (!loaded || loaded->size() != 500'000) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetItemsProcessed(state.iterations() * 500'000);
  state.counters["peakRssMB"] = static_cast<double>(peakResidentKilobytes()) / 1024.0;
  fs::remove_all(folder);
}
BENCHMARK(BM_CacheLoad500k)->Unit(benchmark::kMillisecond);

void BM_Import1MRows(benchmark::State& state) {
  const fs::path folder = scratch("import");
  fs::create_directories(folder);
  const fs::path file = folder / "broker.csv";
  {
    std::ofstream out(file, std::ios::binary);
    out << "Date,Open,High,Low,Close,Volume\n";
    std::string line;
    double price = 20000.0;
    // Written row by row, so that the peak memory below is the import's own.
    for (std::size_t i = 0; i < 1'000'000; ++i) {
      const Candle c = minuteCandle(i, price);
      line.clear();
      appendCacheTimestamp(line, c.openTime());
      for (const double v : {c.open(), c.high(), c.low(), c.close()}) {
        line.push_back(',');
        appendCacheNumber(line, v);
      }
      line += ',';
      line += std::to_string(static_cast<int>(c.volume() * 8));
      line += '\n';
      out << line;
    }
  }
  const ImportColumnMapping mapping{{"update_time", "Date"}, {"bid_open", "Open"}, {"bid_high", "High"},
                                    {"bid_low", "Low"},      {"bid_close", "Close"}, {"volume", "Volume"}};
  const long before = peakResidentKilobytes();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder / "cache");
    LocalCandleCacheService cache(folder / "cache");
    MarketDataImportService service(cache);
    std::ifstream in(file, std::ios::binary);
    state.ResumeTiming();
    const auto report = service.importCsv(mapping, "CUSTOM.BENCH", in, nullptr, true, fs::file_size(file));
    if (report.candlesStored != 1'000'000) state.SkipWithError("import incomplete");
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
  state.counters["fileMB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  state.counters["peakRssMB"] = static_cast<double>(peakResidentKilobytes()) / 1024.0;
  state.counters["peakRssBeforeMB"] = static_cast<double>(before) / 1024.0;
  fs::remove_all(folder);
}
BENCHMARK(BM_Import1MRows)->Unit(benchmark::kMillisecond)->Iterations(2);

// Rows read after one stray quote near the top of a broker file: each line's quotes are counted
// once and the open record is bounded, so the rows cost what they cost without it.
void BM_ImportRowsAfterAStrayQuote(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  std::string text = "Date,Open,High,Low,Close,Volume\n2024-04-30T00:00:00.000Z,\"1.5,1.6,1.4,1.55,10\n";
  double price = 20000.0;
  for (std::size_t i = 0; i < rows; ++i) {
    const Candle c = minuteCandle(i, price);
    appendCacheTimestamp(text, c.openTime());
    for (const double v : {c.open(), c.high(), c.low(), c.close()}) {
      text.push_back(',');
      appendCacheNumber(text, v);
    }
    text += ",10\n";
  }
  const ImportColumnMapping mapping{{"update_time", "Date"}, {"bid_open", "Open"}, {"bid_high", "High"},
                                    {"bid_low", "Low"},      {"bid_close", "Close"}, {"volume", "Volume"}};
  for (auto _ : state) {
    std::istringstream in(text);
    std::size_t kept = 0;
    MarketDataImportService::parseRows(in, mapping, true, [&kept](const ImportedPriceRow&) { ++kept; });
    if (kept != rows) state.SkipWithError("rows lost after the stray quote");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows));
}
BENCHMARK(BM_ImportRowsAfterAStrayQuote)->Arg(10'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
