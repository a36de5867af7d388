#pragma once

// Seeded runs for checking a calculator's fast paths against a direct scan of its window: a
// walk with runs of equal values, gaps (NaN), optional spikes and several live ticks per bar, the last tick
// being the bar's final value. `runLive` feeds every tick; `finals` gives the values a history
// pass sees; `finiteTail` the window a direct scan reads.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace zedevid::testing {

struct ScriptBar {
  std::vector<double> ticks;  // the first opens the bar, the last is its final value
  double final() const { return ticks.back(); }
};

struct LiveScriptShape {
  double gapShare = 0.04;     // bars whose final value is NaN
  double repeatShare = 0.08;  // bars that repeat the previous final value exactly
  double spikeShare = 0.0;    // bars far off the walk (10,000 times its level), which goes on after them
  int maxTicks = 3;           // ticks per bar, from 1
  double start = 100.0;
  double step = 0.01;  // relative size of a move
};

inline std::vector<ScriptBar> liveScript(std::uint64_t seed, std::size_t count, const LiveScriptShape& shape = {}) {
  std::mt19937_64 rng(seed);
  auto unit = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<ScriptBar> out;
  out.reserve(count);
  double price = shape.start;
  for (std::size_t i = 0; i < count; ++i) {
    ScriptBar bar;
    const int ticks = 1 + static_cast<int>(unit() * shape.maxTicks);
    for (int t = 0; t + 1 < ticks; ++t) {
      // Earlier versions of the bar: near the price, now and then a gap that the bar later fills.
      bar.ticks.push_back(unit() < 0.1 ? nan : price * (1 + (unit() - 0.5) * shape.step * 3));
    }
    const double roll = unit();
    if (roll < shape.gapShare) {
      bar.ticks.push_back(nan);
    } else if (roll < shape.gapShare + shape.repeatShare) {
      bar.ticks.push_back(price);
    } else if (roll < shape.gapShare + shape.repeatShare + shape.spikeShare) {
      bar.ticks.push_back(price * 1e4);
    } else {
      price *= 1 + (unit() - 0.5) * shape.step;
      bar.ticks.push_back(price);
    }
    out.push_back(std::move(bar));
  }
  return out;
}

// The script with one tick per bar: what a history pass over the final values feeds.
inline std::vector<ScriptBar> finals(const std::vector<ScriptBar>& script) {
  std::vector<ScriptBar> out;
  out.reserve(script.size());
  for (const ScriptBar& bar : script) out.push_back(ScriptBar{{bar.final()}});
  return out;
}

// The newest `length` finite final values up to bar `i`, oldest first (fewer near the start).
inline std::vector<double> finiteTail(const std::vector<ScriptBar>& script, std::size_t i, std::size_t length) {
  std::vector<double> out;
  for (std::size_t j = i + 1; j-- > 0 && out.size() < length;) {
    if (std::isfinite(script[j].final())) out.push_back(script[j].final());
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// Feeds every tick through `add(calc, value, isNewCandle)` and reads `read(calc)` after each bar's
// last tick.
template <typename Calc, typename Add, typename Read>
auto runLive(Calc& calc, const std::vector<ScriptBar>& script, Add add, Read read) {
  std::vector<decltype(read(calc))> out;
  out.reserve(script.size());
  for (const ScriptBar& bar : script) {
    for (std::size_t t = 0; t < bar.ticks.size(); ++t) add(calc, bar.ticks[t], t == 0);
    out.push_back(read(calc));
  }
  return out;
}

// |a - b| within `relative` of the larger magnitude, or of `floor` when both are smaller.
inline bool closeTo(double a, double b, double relative, double floor = 0.0) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  const double scale = std::max({std::abs(a), std::abs(b), floor});
  return std::abs(a - b) <= relative * scale;
}

}  // namespace zedevid::testing
