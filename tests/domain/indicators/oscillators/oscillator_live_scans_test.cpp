// The windowed oscillator calculators against a plain loop over their window, on seeded live
// scripts (random walk, flat runs, gaps, replaced ticks) at several lengths: the live path, fed
// every tick, must give what the formula gives on the bars' final values. The sliding extremes and
// the shared sums behind the calculators are checked through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "domain/indicators/oscillators/change_oscillators.h"
#include "domain/indicators/oscillators/directional_movement.h"
#include "domain/indicators/oscillators/money_flow_calculators.h"
#include "domain/indicators/oscillators/range_oscillators.h"
#include "domain/indicators/oscillators/true_range_oscillators.h"
#include "oscillator_test_support.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;
using Optional = std::optional<double>;

constexpr int kLengths[] = {1, 2, 5, 14, 40};

// A candle's high and low drawn from its close: both equal to it (every window of equal closes is
// flat), or a spread that depends on the close only, so that equal closes give equal candles.
struct Spread {
  bool flat;
  double high(double v) const { return flat ? v : v * (1 + 0.002 * frac(v * 37)); }
  double low(double v) const { return flat ? v : v * (1 - 0.002 * frac(v * 53)); }
  static double frac(double x) { return x - std::floor(x); }
};

std::vector<ScriptBar> script(std::uint64_t seed, double repeatShare) {
  LiveScriptShape shape;
  shape.repeatShare = repeatShare;
  return liveScript(seed, 3000, shape);
}

// The newest `count` finite bars up to bar i, oldest first, as indexes into the script.
std::vector<std::size_t> finiteBars(const std::vector<ScriptBar>& s, std::size_t i, std::size_t count) {
  std::vector<std::size_t> out;
  for (std::size_t j = i + 1; j-- > 0 && out.size() < count;) {
    if (std::isfinite(s[j].final())) out.push_back(j);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// `covered`: most bars have a value (so that the comparison is not vacuous).
void expectSame(const std::vector<Optional>& got, const std::vector<Optional>& expected, double relative,
                const char* what, int length, bool covered = true) {
  ASSERT_EQ(got.size(), expected.size());
  std::size_t values = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].has_value(), expected[i].has_value()) << what << " length " << length << " bar " << i;
    if (!got[i]) continue;
    ++values;
    if (relative == 0.0) {
      ASSERT_EQ(*got[i], *expected[i]) << what << " length " << length << " bar " << i;
    } else {
      ASSERT_TRUE(closeTo(*got[i], *expected[i], relative, 1.0))
          << what << " length " << length << " bar " << i << ": " << *got[i] << " vs " << *expected[i];
    }
  }
  if (covered) {
    EXPECT_GT(values, got.size() / 2) << what << " length " << length;
  }
}

// ---- Highest high and lowest low: Williams %R, the stochastic's %K, the Fisher transform ----

struct Range {
  double highest;
  double lowest;
};

Range scannedRange(const std::vector<ScriptBar>& s, const std::vector<std::size_t>& bars, const Spread& spread) {
  Range r{spread.high(s[bars[0]].final()), spread.low(s[bars[0]].final())};
  for (std::size_t j : bars) {
    r.highest = std::max(r.highest, spread.high(s[j].final()));
    r.lowest = std::min(r.lowest, spread.low(s[j].final()));
  }
  return r;
}

TEST(OscillatorLiveScans, RangeOscillatorsTakeTheExtremesOfTheirWindow) {
  for (const Spread spread : {Spread{true}, Spread{false}}) {
    const std::vector<ScriptBar> s = script(11, spread.flat ? 0.4 : 0.08);
    for (int length : kLengths) {
      const auto n = static_cast<std::size_t>(length);
      std::vector<Optional> williams(s.size());
      std::vector<Optional> k(s.size());
      Optional previousK;
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double close = s[i].final();
        if (!std::isfinite(close)) {
          previousK.reset();
          continue;
        }
        const std::vector<std::size_t> bars = finiteBars(s, i, n);
        if (bars.size() == n) {
          const Range r = scannedRange(s, bars, spread);
          williams[i] = r.highest == r.lowest ? 0.0 : (close - r.highest) * 100.0 / (r.highest - r.lowest);
          // A flat window shows the previous candle's %K again.
          k[i] = r.highest == r.lowest ? previousK : Optional((close - r.lowest) / (r.highest - r.lowest) * 100.0);
        } else {
          k[i] = previousK;
        }
        previousK = k[i];
      }
      auto hlc = [&](double v, bool isNew) { return HighLowCloseInput{v, spread.high(v), isNew, spread.low(v)}; };
      RollingWilliamsR wpr(length);
      expectSame(runLive(
                     wpr, s, [&](RollingWilliamsR& c, double v, bool isNew) { c.add(hlc(v, isNew)); },
                     [](const RollingWilliamsR& c) { return c.currentValue(); }),
                 williams, 0.0, "williams %R", length);
      RollingStochastic stochastic(length, 1, 1);
      expectSame(runLive(
                     stochastic, s, [&](RollingStochastic& c, double v, bool isNew) { c.add(hlc(v, isNew)); },
                     [](const RollingStochastic& c) { return c.k(); }),
                 k, 0.0, "stochastic %K", length, !(spread.flat && length == 1));
    }
  }
}

// The window itself, tick by tick, against a scan of the committed bars: prices from a few levels
// (signed zeros among them) so that ties are everywhere, gaps on either price, live ticks that
// replace the forming bar, a replacement before any bar, and a clear halfway. Equal values must
// give the scan's own number, bit for bit: the oldest committed one, and the forming bar over the
// committed ones.
TEST(OscillatorLiveScans, RangeWindowGivesTheScansExtremesBitForBit) {
  const double levels[] = {-2.0, -0.0, 0.0, 0.5, 1.0, 3.0};
  auto same = [](double a, double b) { return std::signbit(a) == std::signbit(b) && a == b; };
  for (int length : {1, 2, 3, 4, 5, 14, 40}) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(length) * 7919);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    RangeWindow window(length);
    EXPECT_FALSE(window.add(false, 1.0, 0.0)) << "a replacement before any bar is dropped";
    std::vector<std::pair<double, double>> committed;
    bool open = false;
    bool pending = false;
    double high = 0.0;
    double low = 0.0;
    std::size_t checked = 0;
    for (int bar = 0; bar < 4000; ++bar) {
      if (bar == 2000) {
        window.clear();
        committed.clear();
        open = pending = false;
        EXPECT_FALSE(window.add(false, 1.0, 0.0)) << "nor one after a clear";
      }
      const int ticks = 1 + static_cast<int>(pick(3));
      for (int t = 0; t < ticks; ++t) {
        const bool isNew = t == 0;
        if (isNew && open && pending) committed.emplace_back(high, low);
        open = true;
        high = pick(12) == 0 ? kNaN : levels[pick(6)];
        low = pick(12) == 0 ? kNaN : levels[pick(6)];
        pending = std::isfinite(high) && std::isfinite(low);
        ASSERT_TRUE(window.add(isNew, high, low));
        const auto held = std::min(committed.size(), static_cast<std::size_t>(length - 1));
        const bool full = pending && held + 1 == static_cast<std::size_t>(length);
        ASSERT_EQ(window.full(), full) << "length " << length << " bar " << bar;
        if (!full) continue;
        double hh = high;
        double ll = low;
        if (held > 0) {
          auto it = committed.end() - static_cast<std::ptrdiff_t>(held);
          hh = it->first;
          ll = it->second;
          for (; it != committed.end(); ++it) {
            if (it->first > hh) hh = it->first;
            if (it->second < ll) ll = it->second;
          }
          hh = hh > high ? hh : high;
          ll = ll < low ? ll : low;
        }
        ASSERT_TRUE(same(window.highest(), hh)) << "length " << length << " bar " << bar << ": " << window.highest();
        ASSERT_TRUE(same(window.lowest(), ll)) << "length " << length << " bar " << bar << ": " << window.lowest();
        ++checked;
      }
    }
    EXPECT_GT(checked, 2000u) << "length " << length;
  }
}

TEST(OscillatorLiveScans, FisherTransformNormalisesWithinItsWindow) {
  const std::vector<ScriptBar> s = script(12, 0.3);
  for (int length : kLengths) {
    const auto n = static_cast<std::size_t>(length);
    std::vector<Optional> fisher(s.size());
    std::vector<Optional> trigger(s.size());
    double normalized = 0.0;
    double fish = 0.0;
    bool hasFish = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double x = s[i].final();
      if (!std::isfinite(x)) continue;
      const std::vector<std::size_t> bars = finiteBars(s, i, n);
      if (bars.size() < n) {
        hasFish = false;
        continue;
      }
      const Range r = scannedRange(s, bars, Spread{true});
      const double range = r.highest == r.lowest ? 1.0 : r.highest - r.lowest;
      const double v = ((x - r.lowest) / range - 0.5) * 0.66 + 0.67 * normalized;
      const double clamped = v > 0.99 ? 0.999 : (v < -0.99 ? -0.999 : v);
      const double next = 0.5 * std::log((1.0 + clamped) / (1.0 - clamped)) + 0.5 * fish;
      fisher[i] = next;
      if (hasFish) trigger[i] = fish;
      normalized = clamped;
      fish = next;
      hasFish = true;
    }
    RollingFisherTransform calc(length);
    auto add = [](RollingFisherTransform& c, double v, bool isNew) { c.add(ValueInput{isNew, v}); };
    expectSame(runLive(calc, s, add, [](const RollingFisherTransform& c) { return c.fisher(); }), fisher, 0.0,
               "fisher", length);
    calc.clear();
    expectSame(runLive(calc, s, add, [](const RollingFisherTransform& c) { return c.trigger(); }), trigger, 0.0,
               "trigger", length);
  }
}

// Wilder's RSI over the finite closes, then where it sits between the extremes of its newest
// `stochLength` values; with smoothings of 1 that is the stochastic RSI's K and D.
TEST(OscillatorLiveScans, StochasticRsiPlacesTheRsiWithinItsWindow) {
  const std::vector<ScriptBar> s = script(17, 0.3);
  for (const auto& [rsiLength, stochLength] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{14, 14}, std::pair{5, 40}}) {
    std::vector<Optional> rsi(s.size());
    Optional previous;
    int seen = 0;
    double gainSum = 0.0;
    double lossSum = 0.0;
    double gain = 0.0;
    double loss = 0.0;
    const double alpha = 1.0 / rsiLength;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double x = s[i].final();
      if (!std::isfinite(x)) continue;
      if (previous) {
        const double change = x - *previous;
        const double up = std::max(0.0, change);
        const double down = std::max(0.0, -change);
        if (seen < rsiLength) {
          gainSum += up;
          lossSum += down;
          if (++seen == rsiLength) {
            gain = gainSum / rsiLength;
            loss = lossSum / rsiLength;
          }
        } else {
          gain = alpha * up + (1.0 - alpha) * gain;
          loss = alpha * down + (1.0 - alpha) * loss;
        }
        if (seen == rsiLength) rsi[i] = loss == 0.0 ? 100.0 : (gain == 0.0 ? 0.0 : 100.0 - 100.0 / (1.0 + gain / loss));
      }
      previous = x;
    }
    std::vector<Optional> expected(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (!rsi[i]) continue;
      std::vector<double> window;
      for (std::size_t j = i + 1; j-- > 0 && window.size() < static_cast<std::size_t>(stochLength);) {
        if (rsi[j]) window.push_back(*rsi[j]);
      }
      if (window.size() < static_cast<std::size_t>(stochLength)) continue;
      const double hi = *std::max_element(window.begin(), window.end());
      const double lo = *std::min_element(window.begin(), window.end());
      expected[i] = hi == lo ? 0.0 : (*rsi[i] - lo) / (hi - lo) * 100.0;
    }
    RollingStochasticRsi calc(1, 1, rsiLength, stochLength);
    auto add = [](RollingStochasticRsi& c, double v, bool isNew) { c.add(ValueInput{isNew, v}); };
    expectSame(runLive(calc, s, add, [](const RollingStochasticRsi& c) { return c.k(); }), expected, 0.0,
               "stochastic RSI K", stochLength);
    calc.clear();
    expectSame(runLive(calc, s, add, [](const RollingStochasticRsi& c) { return c.d(); }), expected, 0.0,
               "stochastic RSI D", stochLength);
  }
}

// ---- Aroon: the age of the newest highest high and lowest low over length + 1 candles ----

TEST(OscillatorLiveScans, AroonCountsTheAgeOfTheNewestExtreme) {
  for (const Spread spread : {Spread{true}, Spread{false}}) {
    const std::vector<ScriptBar> s = script(13, 0.3);
    for (int length : kLengths) {
      const auto n = static_cast<std::size_t>(length);
      std::vector<Optional> up(s.size());
      std::vector<Optional> down(s.size());
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (!std::isfinite(s[i].final())) continue;
        const std::vector<std::size_t> bars = finiteBars(s, i, n + 1);
        if (bars.size() < n + 1) continue;
        // The youngest of equal extremes: a scan from the newest that moves only on a strictly
        // more extreme value.
        std::size_t highAge = 0;
        std::size_t lowAge = 0;
        for (std::size_t age = 1; age <= n; ++age) {
          const double v = s[bars[n - age]].final();
          if (spread.high(v) > spread.high(s[bars[n - highAge]].final())) highAge = age;
          if (spread.low(v) < spread.low(s[bars[n - lowAge]].final())) lowAge = age;
        }
        up[i] = (length - static_cast<double>(highAge)) * 100.0 / length;
        down[i] = (length - static_cast<double>(lowAge)) * 100.0 / length;
      }
      RollingAroon calc(length);
      auto add = [&](RollingAroon& c, double v, bool isNew) {
        c.add(HighLowInput{spread.high(v), isNew, spread.low(v)});
      };
      expectSame(runLive(calc, s, add, [](const RollingAroon& c) { return c.aroonUp(); }), up, 0.0, "aroon up",
                 length);
      calc.clear();
      expectSame(runLive(calc, s, add, [](const RollingAroon& c) { return c.aroonDown(); }), down, 0.0,
                 "aroon down", length);
    }
  }
}

// ---- Sums over the window: the Chande momentum oscillator and the money flow index ----

TEST(OscillatorLiveScans, ChandeMomentumSumsTheGainsAndLossesOfItsWindow) {
  const std::vector<ScriptBar> s = script(14, 0.3);
  for (int length : kLengths) {
    const auto n = static_cast<std::size_t>(length);
    std::vector<Optional> expected(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (!std::isfinite(s[i].final())) continue;
      // `length` changes need length + 1 finite closes.
      const std::vector<std::size_t> bars = finiteBars(s, i, n + 1);
      if (bars.size() < n + 1) continue;
      double gains = 0.0;
      double losses = 0.0;
      int ups = 0;
      int downs = 0;
      for (std::size_t j = 1; j <= n; ++j) {
        const double d = s[bars[j]].final() - s[bars[j - 1]].final();
        gains += d > 0.0 ? d : 0.0;
        losses += d < 0.0 ? -d : 0.0;
        ups += d > 0.0 ? 1 : 0;
        downs += d < 0.0 ? 1 : 0;
      }
      if (ups == 0 && downs == 0) {
        expected[i] = 0.0;
      } else if (downs == 0) {
        expected[i] = 100.0;
      } else if (ups == 0) {
        expected[i] = -100.0;
      } else {
        expected[i] = (gains - losses) * 100.0 / (gains + losses);
      }
    }
    RollingChandeMO calc(length);
    auto add = [](RollingChandeMO& c, double v, bool isNew) { c.add(ValueInput{isNew, v}); };
    // Running sums against sums of the window: rounding only.
    expectSame(runLive(calc, s, add, [](const RollingChandeMO& c) { return c.currentValue(); }), expected, 1e-11,
               "chande", length);
  }
}

double volumeOf(double v) { return std::isfinite(v) ? std::floor(Spread::frac(v * 71) * 5) * 10 : 1.0; }

TEST(OscillatorLiveScans, MoneyFlowSumsTheRisingAndAllFlowOfItsWindow) {
  const std::vector<ScriptBar> s = script(15, 0.3);
  // Every tick is a candle of its own (the calculator reads only the candle it is given); some
  // volumes are 0, whose candles carry no flow.
  std::vector<Candle> candles;
  for (const ScriptBar& bar : s) {
    for (double v : bar.ticks) candles.push_back(minuteCandle(static_cast<int>(candles.size()), v, v, v, v, volumeOf(v)));
  }
  auto feed = feedOf(candles);
  const auto last = static_cast<std::int64_t>(candles.size()) - 1;
  for (int length : kLengths) {
    const auto n = static_cast<std::size_t>(length);
    std::vector<Optional> expected(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (!std::isfinite(s[i].final())) continue;
      // The window's oldest candle compares with the finite one before it, when there is one.
      const std::vector<std::size_t> bars = finiteBars(s, i, n + 1);
      const std::size_t first = bars.size() == n + 1 ? 1 : 0;
      if (bars.size() - first < n) continue;
      double rising = 0.0;
      double all = 0.0;
      int risingCount = 0;
      int fallingCount = 0;
      for (std::size_t j = first; j < bars.size(); ++j) {
        if (j == 0) continue;  // the first finite candle has no previous price
        const double price = s[bars[j]].final();
        const double before = s[bars[j - 1]].final();
        if (price == before) continue;
        const double flow = price * volumeOf(price);
        all += flow;
        if (price > before) rising += flow;
        risingCount += price > before && flow != 0.0 ? 1 : 0;
        fallingCount += price < before && flow != 0.0 ? 1 : 0;
      }
      if (risingCount == 0 && fallingCount == 0) {
        expected[i] = 50.0;
      } else if (fallingCount == 0) {
        expected[i] = 100.0;
      } else if (risingCount == 0) {
        expected[i] = 0.0;
      } else {
        expected[i] = rising / all * 100.0;
      }
    }
    RollingMoneyFlowIndex calc(CandleSource::close, length);
    std::int64_t k = 0;
    auto add = [&](RollingMoneyFlowIndex& c, double, bool isNew) { c.add(FeedIndexInput{*feed, last - k++, isNew}); };
    expectSame(runLive(calc, s, add, [](const RollingMoneyFlowIndex& c) { return c.currentValue(); }), expected,
               1e-11, "money flow", length);
  }
}

// ---- Wilder's directional movement, recomputed from the finite candles ----

struct Directional {
  Optional plusDi;
  Optional minusDi;
  Optional adx;
};

std::vector<Directional> scannedAdx(const std::vector<ScriptBar>& s, int diLength, int adxSmoothing,
                                    const Spread& spread) {
  std::vector<Directional> out(s.size());
  // Wilder's average: the mean of the first `period` values, then 1 / period of each new one.
  struct Wilder {
    int period;
    int count = 0;
    double sum = 0.0;
    double value = 0.0;
    bool add(double x) {
      if (count < period) {
        sum += x;
        if (++count == period) value = sum / period;
        return count == period;
      }
      const double alpha = 1.0 / period;
      value = alpha * x + (1.0 - alpha) * value;
      return true;
    }
  };
  Wilder tr{diLength};
  Wilder plus{diLength};
  Wilder minus{diLength};
  Wilder dx{adxSmoothing};
  std::optional<std::size_t> previous;
  Directional shown;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double c = s[i].final();
    if (!std::isfinite(c)) {
      shown = Directional{};
      continue;
    }
    if (previous) {
      const double pc = s[*previous].final();
      const double h = spread.high(c);
      const double l = spread.low(c);
      const double up = h - spread.high(pc);
      const double down = spread.low(pc) - l;
      const double range = std::max({h - l, std::abs(h - pc), std::abs(l - pc)});
      tr.add(range);
      plus.add(up > down && up > 0.0 ? up : 0.0);
      if (minus.add(down > up && down > 0.0 ? down : 0.0)) {
        const double p = tr.value == 0.0 ? 0.0 : 100.0 * plus.value / tr.value;
        const double m = tr.value == 0.0 ? 0.0 : 100.0 * minus.value / tr.value;
        shown.plusDi = p;
        shown.minusDi = m;
        if (dx.add(p + m == 0.0 ? 0.0 : std::abs(p - m) / (p + m))) shown.adx = 100.0 * dx.value;
      }
    }
    previous = i;
    out[i] = shown;
  }
  return out;
}

TEST(OscillatorLiveScans, DirectionalMovementFollowsWildersRecursionOverTheFiniteCandles) {
  for (const Spread spread : {Spread{true}, Spread{false}}) {
    const std::vector<ScriptBar> s = script(16, 0.2);
    for (const auto& [di, smoothing] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{14, 14}, std::pair{5, 40}}) {
      const std::vector<Directional> expected = scannedAdx(s, di, smoothing, spread);
      auto column = [&](Optional Directional::*field) {
        std::vector<Optional> out;
        for (const Directional& d : expected) out.push_back(d.*field);
        return out;
      };
      RollingAdx calc(smoothing, di);
      auto add = [&](RollingAdx& c, double v, bool isNew) { c.add(HighLowCloseInput{v, spread.high(v), isNew, spread.low(v)}); };
      // The same operations in the same order: the same numbers.
      expectSame(runLive(calc, s, add, [](const RollingAdx& c) { return c.plusDi(); }), column(&Directional::plusDi),
                 0.0, "+DI", di);
      calc.clear();
      expectSame(runLive(calc, s, add, [](const RollingAdx& c) { return c.minusDi(); }),
                 column(&Directional::minusDi), 0.0, "-DI", di);
      calc.clear();
      expectSame(runLive(calc, s, add, [](const RollingAdx& c) { return c.adx(); }), column(&Directional::adx), 0.0,
                 "ADX", smoothing);
    }
  }
}

// ---- Vortex: the true range and both movements summed over one window ----

TEST(OscillatorLiveScans, VortexSumsTheMovementsAndTrueRangesOfItsWindow) {
  const std::vector<ScriptBar> s = script(17, 0.2);
  const Spread spread{false};
  std::vector<Candle> candles;
  for (const ScriptBar& bar : s) {
    const double v = bar.final();
    candles.push_back(hlcCandle(static_cast<int>(candles.size()), spread.high(v), spread.low(v), v));
  }
  auto feed = feedOf(candles);
  const auto last = static_cast<std::int64_t>(candles.size()) - 1;
  // A bar's terms: the oldest candle has no predecessor and brings its range and no movement; a bar
  // next to a gap has a movement that is no number and is a gap itself.
  struct Terms {
    bool ok;
    double trueRange, plus, minus;
  };
  std::vector<Terms> terms(s.size());
  for (std::size_t j = 0; j < s.size(); ++j) {
    const Candle& c = candles[j];
    if (!std::isfinite(c.close())) continue;
    if (j == 0) {
      terms[j] = Terms{true, c.high() - c.low(), 0.0, 0.0};
      continue;
    }
    const Candle& p = candles[j - 1];
    if (!std::isfinite(p.close())) continue;
    const double tr = std::max({c.high() - c.low(), std::abs(c.high() - p.close()), std::abs(c.low() - p.close())});
    terms[j] = Terms{true, tr, std::abs(c.high() - p.low()), std::abs(c.low() - p.high())};
  }
  for (int length : kLengths) {
    const auto n = static_cast<std::size_t>(length);
    std::vector<Optional> plus(s.size());
    std::vector<Optional> minus(s.size());
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (!terms[i].ok) continue;
      std::vector<std::size_t> bars;
      for (std::size_t j = i + 1; j-- > 0 && bars.size() < n;) {
        if (terms[j].ok) bars.push_back(j);
      }
      if (bars.size() < n) continue;
      double tr = 0.0, up = 0.0, down = 0.0;
      for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        tr += terms[*it].trueRange;
        up += terms[*it].plus;
        down += terms[*it].minus;
      }
      plus[i] = tr == 0.0 ? 1.0 : up / tr;
      minus[i] = tr == 0.0 ? 1.0 : down / tr;
    }
    // Each bar first arrives as a copy of an earlier candle, then is replaced by its own.
    RollingVortex vortex(length);
    std::vector<Optional> gotPlus(s.size());
    std::vector<Optional> gotMinus(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto position = last - static_cast<std::int64_t>(i);
      if (i % 3 == 1) vortex.add(FeedIndexInput{*feed, position + 1, true});
      vortex.add(FeedIndexInput{*feed, position, i % 3 != 1});
      gotPlus[i] = vortex.vip();
      gotMinus[i] = vortex.vim();
    }
    expectSame(gotPlus, plus, 1e-12, "vortex +", length);
    expectSame(gotMinus, minus, 1e-12, "vortex -", length);
  }
}

// ---- Choppiness: the summed true range against the window's range, on a log scale ----

TEST(OscillatorLiveScans, ChoppinessComparesTheSummedTrueRangeWithTheRangeOfItsWindow) {
  const std::vector<ScriptBar> s = script(19, 0.25);
  const Spread spread{false};
  std::vector<Candle> candles;
  for (const ScriptBar& bar : s) {
    const double v = bar.final();
    candles.push_back(hlcCandle(static_cast<int>(candles.size()), spread.high(v), spread.low(v), v));
  }
  auto feed = feedOf(candles);
  const auto last = static_cast<std::int64_t>(candles.size()) - 1;
  // A bar's true range; the oldest candle, and a candle after a gap, bring their own range.
  std::vector<Optional> trueRange(s.size());
  for (std::size_t j = 0; j < s.size(); ++j) {
    const Candle& c = candles[j];
    if (!std::isfinite(c.close())) continue;
    const double close = j == 0 ? kNaN : candles[j - 1].close();
    trueRange[j] = std::isfinite(close)
                       ? std::max({c.high() - c.low(), std::abs(c.high() - close), std::abs(c.low() - close)})
                       : c.high() - c.low();
  }
  for (int length : kLengths) {
    // Below 2 the length is taken as 2.
    const auto n = static_cast<std::size_t>(std::max(length, 2));
    std::vector<Optional> expected(s.size());
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (!trueRange[i]) continue;
      std::vector<std::size_t> bars;
      for (std::size_t j = i + 1; j-- > 0 && bars.size() < n;) {
        if (trueRange[j]) bars.push_back(j);
      }
      if (bars.size() < n) continue;
      double sum = 0.0;
      double highest = candles[bars[0]].high();
      double lowest = candles[bars[0]].low();
      for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        sum += *trueRange[*it];
        highest = std::max(highest, candles[*it].high());
        lowest = std::min(lowest, candles[*it].low());
      }
      const double range = highest - lowest;
      expected[i] = range == 0.0 ? 0.0 : 100.0 * std::log10(sum / range) / std::log10(static_cast<double>(n));
    }
    // Each bar first arrives as a copy of an earlier candle, then is replaced by its own.
    RollingChoppiness chop(length);
    std::vector<Optional> got(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto position = last - static_cast<std::int64_t>(i);
      if (i % 3 == 1) chop.add(FeedIndexInput{*feed, position + 1, true});
      got[i] = chop.add(FeedIndexInput{*feed, position, i % 3 != 1});
    }
    expectSame(got, expected, 1e-12, "choppiness", length);
  }
}

}  // namespace
}  // namespace zedevid::testing
