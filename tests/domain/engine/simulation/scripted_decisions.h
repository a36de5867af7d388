#pragma once

// Decisions read from a table, so that fills can be checked by hand without a strategy behind them.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/engine/simulation/simulation_decisions.h"

namespace zedevid::testing {

class ScriptedDecisions : public SimulationDecisions {
 public:
  std::map<std::size_t, EntrySignal> buys;
  std::map<std::size_t, EntrySignal> sells;
  // Close reasons by bar index, for every open trade.
  std::map<std::size_t, CloseSignal> closes;
  // Bar indices that were asked for an entry, to check that nothing looks ahead.
  std::set<std::size_t> asked;

  std::optional<EntrySignal> entrySignal(DealDirection direction, const BarRef& bar) override {
    asked.insert(bar.index);
    const auto& table = direction == DealDirection::BUY ? buys : sells;
    const auto it = table.find(bar.index);
    if (it == table.end()) return std::nullopt;
    return it->second;
  }

  std::optional<CloseSignal> closeSignal(const BarRef& bar, const Trade&) override {
    const auto it = closes.find(bar.index);
    if (it == closes.end()) return std::nullopt;
    return it->second;
  }
};

inline EntrySignal entry(std::string reason, ProtectiveLevel stop = ProtectiveLevel::none(),
                         ProtectiveLevel target = ProtectiveLevel::none(), double contractSize = 10.0) {
  EntrySignal s;
  s.reason = std::move(reason);
  s.stop = stop;
  s.target = target;
  s.contractSize = contractSize;
  return s;
}

struct Ohlc {
  double open, high, low, close;
};

// Daily candles from Monday 1 January 2024, 00:00 UTC, each closing when the next opens.
inline std::vector<Candle> dailyCandles(const std::vector<Ohlc>& bars, double volume = 1000.0) {
  std::vector<Candle> out;
  DateTime t = DateTime::utc(2024, 1, 1);
  for (const Ohlc& b : bars) {
    out.emplace_back(t, t.add(days(1)), b.open, b.high, b.low, b.close, volume);
    t = t.add(days(1));
  }
  return out;
}

}  // namespace zedevid::testing
