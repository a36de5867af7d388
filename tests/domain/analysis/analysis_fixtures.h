#pragma once

// Hand-made trades, a synthetic candle history and a deterministic stand-in for the strategy
// replay, shared by the analysis tests.

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "domain/analysis/parameter_grid.h"
#include "domain/candles/candle.h"
#include "domain/models/engine/trade.h"
#include "domain/report/backtest_report.h"

namespace zedevid::testing {

struct TradeSpec {
  DealDirection direction = DealDirection::BUY;
  DateTime openTime;
  DateTime closeTime;
  double profit = 0.0;
  double commission = 0.0;
  double swap = 0.0;
  double quantity = 1.0;
  double entryPrice = 1.1;
  double spreadCash = 0.0;
  double spreadPips = 0.0;
  double slippagePips = 0.0;
  std::string epic = "EURUSD";
};

inline Trade makeTrade(const TradeSpec& s, int index = 1) {
  std::string id("T");
  id += std::to_string(index);
  Trade t(id, id, s.epic, "-", s.entryPrice, s.direction, s.quantity, s.openTime, "Entry", TradeType::projection,
          s.commission, s.slippagePips);
  t.closeTime = s.closeTime;
  t.closePrice = s.entryPrice;
  t.profit = s.profit;
  t.swapCostCash = s.swap;
  t.spreadCostCash = s.spreadCash;
  t.spreadCostPips = s.spreadPips;
  t.status = TradeStatus::closed;
  return t;
}

// Trades a day apart from 1 January 2024, one per net result.
inline std::vector<Trade> dailyTrades(const std::vector<double>& profits, const std::string& epic = "EURUSD") {
  std::vector<Trade> trades;
  for (std::size_t i = 0; i < profits.size(); ++i) {
    const DateTime open = DateTime::utc(2024, 1, 1).add(days(static_cast<std::int64_t>(i)));
    TradeSpec s;
    s.openTime = open;
    s.closeTime = open.add(hours(12));
    s.profit = profits[i];
    s.epic = epic;
    trades.push_back(makeTrade(s, static_cast<int>(i + 1)));
  }
  return trades;
}

// Hourly candles of a wave on a drift, from 1 January 2024.
inline std::vector<Candle> waveCandles(std::size_t count) {
  std::vector<Candle> candles;
  candles.reserve(count);
  double previous = 1.1;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i);
    const double close = 1.1 + 0.002 * std::sin(x / 7.0) + 0.001 * std::sin(x / 2.3) + 0.00001 * x;
    const DateTime open = DateTime::utc(2024, 1, 1).add(hours(static_cast<std::int64_t>(i)));
    candles.emplace_back(open, open.add(hours(1)), previous, std::max(previous, close) + 0.0002,
                         std::min(previous, close) - 0.0002, close, 100.0);
    previous = close;
  }
  return candles;
}

inline double parameter(const ParameterMap& p, const std::string& name, double fallback) {
  for (const auto& [key, value] : p) {
    if (key == name) return value;
  }
  return fallback;
}

// A stand-in for the replay: every "period" candles (5 by default) a long trade opens at the candle's
// open and closes "hold" candles later (3 by default) at that candle's close, stake 1 per pip, less
// "slippage" pips. Deterministic, reads only the slice it is given, and safe to call from several
// threads.
inline BacktestReport standInReplay(const ParameterMap& p, std::span<const Candle> candles) {
  const auto period = static_cast<std::size_t>(std::max(1.0, parameter(p, "period", 5)));
  const auto hold = static_cast<std::size_t>(std::max(1.0, parameter(p, "hold", 3)));
  const double slippage = parameter(p, "slippage", 0);
  std::vector<Trade> trades;
  for (std::size_t i = 0; i + hold < candles.size(); i += period) {
    const Candle& in = candles[i];
    const Candle& out = candles[i + hold];
    TradeSpec s;
    s.openTime = in.openTime();
    s.closeTime = out.closeTime();
    s.entryPrice = in.open();
    s.profit = (out.close() - in.open()) / 0.0001 - slippage;
    trades.push_back(makeTrade(s, static_cast<int>(trades.size() + 1)));
  }
  return BacktestReport(10'000, std::move(trades), BacktestRange::ofCandles(candles));
}

}  // namespace zedevid::testing
