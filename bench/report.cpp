// Cost of the results side: a report over 10,000 trades with the figures the result screens read,
// its exports, and parsing a candle file of 1,000,000 rows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "domain/candles/csv_candle_parser.h"
#include "domain/core/number_text.h"
#include "domain/report/backtest_export_service.h"
#include "domain/report/backtest_report.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2015, 1, 5);

// Deterministic closed trades, four hours apart, with costs on every one.
std::vector<Trade> syntheticTrades(std::size_t count) {
  std::mt19937_64 rng(11);
  // The shift keeps the top 53 bits, as many as a double holds exactly, and the scale by 2 to the
  // power -53 gives a value from 0 up to but not including 1. Unlike a standard distribution, this
  // yields the same numbers with any standard library.
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  std::vector<Trade> out;
  out.reserve(count);
  double price = 1.1;
  for (std::size_t i = 0; i < count; ++i) {
    // Each trade closes three hours after it opens, an hour before the next, so no two overlap.
    // 10,000 trades cover 40,000 hours, about four and a half years.
    const DateTime open = kStart.add(hours(4 * static_cast<std::int64_t>(i)));
    const auto direction = unit() < 0.5 ? DealDirection::BUY : DealDirection::SELL;
    std::string id("T");
    id += std::to_string(i);
    Trade t(id, id, "EURUSD", "-", price, direction, 1.0, open, "Entry", TradeType::projection, 2.0, unit());
    // The move lies between -0.192% and +0.208%, a slight upward drift that leaves both winners
    // and losers among the trades. Draws come from one sequence, so adding or reordering a call to
    // unit() changes all the trades after it.
    const double close = price * (1 + (unit() - 0.48) * 0.004);
    t.closePrice = close;
    t.closeTime = open.add(hours(3));
    // A pip is 0.0001 here. A buy from 1.1000 to 1.1011 makes 11 pips, and a sell over the same
    // move loses 11.
    t.profitPips = (direction == DealDirection::BUY ? close - price : price - close) / 0.0001;
    t.spreadCostPips = 1.2;
    t.spreadCostCash = 1.2;
    // Counts a pip as one unit of cash, so 11 pips less the spread of 1.2 leaves 9.8. Swap is
    // recorded on its own below and isn't taken off here.
    t.profit = *t.profitPips - t.spreadCostCash;
    t.swapCostCash = unit() - 0.3;
    t.status = TradeStatus::closed;
    t.closeReason = "Target";
    out.push_back(std::move(t));
    // The next trade enters where this one closed, which makes the prices one continuous path.
    price = close;
  }
  return out;
}

// Needs at least one trade, in order of opening, and a last trade that is closed: front() and
// back() are undefined on an empty vector, and the closing time and price are read without a
// check.
BacktestRange rangeOf(const std::vector<Trade>& trades) {
  BacktestRange range;
  range.start = trades.front().openTime;
  range.end = *trades.back().closeTime;
  range.startPrice = trades.front().entryPrice;
  range.endPrice = *trades.back().closePrice;
  return range;
}

// Build a report from the trades and read every headline, risk and distribution figure once, as the
// result screen does.
void BM_ReportFromTrades(benchmark::State& state) {
  const auto trades = syntheticTrades(static_cast<std::size_t>(state.range(0)));
  const auto range = rangeOf(trades);
  for (auto _ : state) {
    // Constructed inside the loop so that nothing a report keeps after working out a figure
    // carries over to the next iteration.
    const BacktestReport report(10'000, trades, range);
    // All the figures go into one sum that DoNotOptimize consumes, so the compiler can't skip any
    // of the reads whose result would otherwise go unused.
    double sink = report.netPnl() + report.winRate() + report.profitFactor() + report.maxEquityDrawdownPercent() +
                  report.recoveryFactor() + report.cagrPercent() + report.transactionCostDragPercent();
    sink += report.sharpeRatio() + report.sortinoRatio() + report.calmarRatio() + report.gainToPainRatio() +
            report.valueAtRisk95Percent() + report.conditionalValueAtRisk95Percent() + report.ulcerIndex() +
            report.martinRatio() + report.omegaRatio() + report.tailRatio() + report.skewness() +
            report.kurtosis() + report.probabilisticSharpeRatio() + report.deflatedSharpeRatio() + report.beta() +
            report.alpha() + report.correlationWithBenchmark() + report.benchmarkCagrPercent();
    sink += static_cast<double>(report.maxDrawdownDuration().count());
    sink += static_cast<double>(report.equityCurve().size() + report.benchmarkEquityCurve().size() +
                                report.pnlDistribution().size() + report.sessionTcaBreakdown().size());
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReportFromTrades)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_TradeJournalCsv(benchmark::State& state) {
  // The report is built ahead of the loop, so only the export is timed, not the report's
  // construction.
  const BacktestReport report(10'000, syntheticTrades(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(BacktestExportService::generateTradeJournalCsv(report));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TradeJournalCsv)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_AuditBundleJson(benchmark::State& state) {
  const BacktestReport report(10'000, syntheticTrades(static_cast<std::size_t>(state.range(0))));
  BacktestAuditMetadata metadata;
  metadata.startDate = kStart;
  metadata.endDate = kStart.add(days(365));
  for (auto _ : state) {
    benchmark::DoNotOptimize(BacktestExportService::generateAuditBundleJson(report, metadata, kStart));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AuditBundleJson)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A cache-format file of one-minute candles, written as the cache writes it.
std::string candleCsv(std::size_t rows) {
  std::mt19937_64 rng(5);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  std::string out("timestamp,open,high,low,close,volume\n");
  // A starting size to cut down on reallocation, not a limit; longer rows just make the string
  // grow.
  out.reserve(rows * 80);
  double price = 100;
  for (std::size_t i = 0; i < rows; ++i) {
    const double close = price * (1 + (unit() - 0.5) * 0.002);
    out += kStart.add(minutes(static_cast<std::int64_t>(i))).toIso8601String();
    // The values follow the header's column order. Widening the larger and smaller of open and
    // close keeps the high above both and the low below both: open 100 and close 100.05 give a
    // high of 100.07001 and a low of 99.98.
    for (const double v : {price, std::max(price, close) * 1.0002, std::min(price, close) * 0.9998, close,
                           1 + unit() * 100}) {
      out.push_back(',');
      out += formatDouble(v);
    }
    out.push_back('\n');
    price = close;
  }
  return out;
}

// The text is made once, outside the timing. Each iteration parses all of it and also frees the
// parsed candles, as the result is a temporary. Setting the bytes as well gives throughput in
// bytes beside rows per second.
void BM_ParseCandleCsv(benchmark::State& state) {
  const std::string text = candleCsv(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(parseCsvCandles(text).candles.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseCandleCsv)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid
