#pragma once

// Inputs several benchmarks share: a reproducible daily random walk and the example strategy file.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid::bench_inputs {

// `count` candles of `bar` from `start`, a log-normal walk from 100 with the same seed every run.
inline std::vector<Candle> walk(std::size_t count, DateTime start, Duration bar) {
  std::mt19937_64 rng(11);
  std::normal_distribution<double> move(0.0, 0.012);
  std::vector<Candle> out;
  out.reserve(count);
  DateTime t = start;
  double price = 100.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double open = price;
    const double close = open * std::exp(move(rng));
    const double high = std::max(open, close) * (1.0 + std::abs(move(rng)) * 0.4);
    const double low = std::min(open, close) * (1.0 - std::abs(move(rng)) * 0.4);
    out.emplace_back(t, t.add(bar), open, high, low, close, 1000.0);
    t = t.add(bar);
    price = close;
  }
  return out;
}

inline std::vector<Candle> dailyWalk(std::size_t count, DateTime start) { return walk(count, start, days(1)); }

// examples/strategies/ema_cross.json, read from the data folder's sibling.
inline StrategyByMarket exampleStrategy() {
  std::ifstream in(std::string(ZEDEVID_DATA_DIR) + "/../examples/strategies/ema_cross.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return StrategyByMarket::fromMap(decodeJson(text));
}

}  // namespace zedevid::bench_inputs
