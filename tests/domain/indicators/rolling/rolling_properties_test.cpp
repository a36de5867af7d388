// Every rolling calculator through the shared property harness, the harness's own ability to catch
// faults, and the recovery of every calculator after non-finite inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "calculator_subjects.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "support/candle_fixtures.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

const std::vector<Candle>& rollingPropertiesSeries() {
  static const std::vector<Candle> candles = loadDailyComposite();
  return candles;
}

class RollingProperties : public ::testing::TestWithParam<NamedSubject> {};

TEST_P(RollingProperties, HoldOnTheDailyCompositeWithLiveTicks) {
  HarnessOptions options;
  options.ticks.nonFiniteTicks = true;
  const HarnessReport report = checkRollingProperties(GetParam().factory, rollingPropertiesSeries(), options);
  EXPECT_TRUE(report.ok()) << report.describe();
}

INSTANTIATE_TEST_SUITE_P(AllCalculators, RollingProperties, ::testing::ValuesIn(allRollingCalculators()),
                         [](const auto& info) { return info.param.name; });

// ---- Faulty subjects the harness must reject ----

// A running sum of the last three closes, with a fault chosen per test.
enum class Fault { none, replaceAppends, correctsByDifference, cloneSharesState, clearKeepsState, countsTicks };

class FaultySum final : public RollingSubject {
 public:
  explicit FaultySum(Fault fault) : fault_(fault), state_(std::make_shared<State>()) {}

  void add(const Candle& candle, bool isNewCandle) override {
    State& s = *state_;
    ++s.adds;
    const double x = candle.close();
    if (!std::isfinite(x)) return;
    if (isNewCandle || fault_ == Fault::replaceAppends || s.window.empty()) {
      s.window.push_back(x);
      if (s.window.size() > 3) {
        s.sum -= s.window.front();
        s.window.erase(s.window.begin());
      }
      s.sum += x;
    } else if (fault_ == Fault::correctsByDifference) {
      s.sum = x + (s.sum - s.window.back());
      s.window.back() = x;
    } else {
      s.window.back() = x;
      s.sum = 0;
      for (double v : s.window) s.sum += v;
    }
    if (fault_ != Fault::correctsByDifference && isNewCandle) {
      s.sum = 0;
      for (double v : s.window) s.sum += v;
    }
  }
  Values values() const override {
    if (fault_ == Fault::countsTicks) return {static_cast<double>(state_->adds)};
    return {state_->sum};
  }
  void clear() override {
    if (fault_ == Fault::clearKeepsState) return;
    *state_ = State{};
  }
  std::unique_ptr<RollingSubject> clone() const override {
    auto copy = std::make_unique<FaultySum>(fault_);
    copy->state_ = fault_ == Fault::cloneSharesState ? state_ : std::make_shared<State>(*state_);
    return copy;
  }

 private:
  struct State {
    std::vector<double> window;
    double sum = 0.0;
    long adds = 0;
  };
  Fault fault_;
  std::shared_ptr<State> state_;
};

SubjectFactory faulty(Fault fault) {
  return [fault] { return std::make_unique<FaultySum>(fault); };
}

TEST(RollingHarness, AcceptsASoundSubjectAndRejectsEachFault) {
  const std::vector<Candle> candles(rollingPropertiesSeries().begin(), rollingPropertiesSeries().begin() + 400);
  EXPECT_TRUE(checkRollingProperties(faulty(Fault::none), candles).ok());

  const HarnessReport appends = checkRollingProperties(faulty(Fault::replaceAppends), candles);
  EXPECT_FALSE(appends.liveReplacement.empty()) << appends.describe();

  // Correcting a running sum by differences drifts from a fresh sum in the last bits.
  const HarnessReport drifts = checkRollingProperties(faulty(Fault::correctsByDifference), candles);
  EXPECT_FALSE(drifts.liveReplacement.empty()) << drifts.describe();

  const HarnessReport shares = checkRollingProperties(faulty(Fault::cloneSharesState), candles);
  EXPECT_FALSE(shares.cloning.empty()) << shares.describe();

  const HarnessReport keeps = checkRollingProperties(faulty(Fault::clearKeepsState), candles);
  EXPECT_FALSE(keeps.recompute.empty()) << keeps.describe();
  EXPECT_TRUE(keeps.cloning.empty());

  // A value that depends on how many ticks came differs between the live path and a cut series.
  const HarnessReport counts = checkRollingProperties(faulty(Fault::countsTicks), candles);
  EXPECT_FALSE(counts.causality.empty()) << counts.describe();
}

// ---- Non-finite inputs ----

// Bars whose prices are NaN or infinite are gaps: no value on them, and everywhere else exactly the
// values of the series without them.
struct GapSeries {
  std::vector<Candle> withGaps;
  std::vector<Candle> without;
  std::set<std::size_t> gapBars;
};

// `keepClose` leaves the close of a gap bar finite (the previous close), for calculators that read
// whole candles: then only the gap bar's own range is missing, and the series opens with real bars.
GapSeries gapSeries(bool keepClose) {
  const std::vector<Candle> base(rollingPropertiesSeries().begin(), rollingPropertiesSeries().begin() + 2500);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::pair<std::size_t, double>> gaps{{0, nan},  {1, inf},    {40, nan},
                                                   {41, -inf}, {42, nan}, {500, inf}, {1700, nan}};
  if (keepClose) gaps.erase(gaps.begin(), gaps.begin() + 2);
  GapSeries out;
  // One day per bar, so that every bar of either series opens after the one before.
  const DateTime start = base.front().openTime();
  auto at = [&](std::size_t k, double o, double h, double l, double c, double v) {
    const DateTime open = start.add(days(static_cast<std::int64_t>(k)));
    return Candle(open, open.add(days(1)), o, h, l, c, v);
  };
  std::size_t next = 0;
  for (const Candle& c : base) {
    while (next < gaps.size() && gaps[next].first == out.withGaps.size()) {
      const double bad = gaps[next].second;
      const double close = keepClose ? out.without.back().close() : bad;
      out.gapBars.insert(out.withGaps.size());
      out.withGaps.push_back(at(out.withGaps.size(), close, bad, bad, close, c.volume()));
      ++next;
    }
    out.withGaps.push_back(at(out.withGaps.size(), c.open(), c.high(), c.low(), c.close(), c.volume()));
    out.without.push_back(at(out.without.size(), c.open(), c.high(), c.low(), c.close(), c.volume()));
  }
  return out;
}

void expectGapsSkipped(const SubjectFactory& factory, const GapSeries& g, bool checkGapBars) {
  const auto gapped = historyValues(factory, g.withGaps);
  const auto plain = historyValues(factory, g.without);
  std::size_t j = 0;
  for (std::size_t i = 0; i < g.withGaps.size(); ++i) {
    if (g.gapBars.count(i)) {
      if (checkGapBars) {
        EXPECT_FALSE(gapped[i].has_value()) << "gap bar " << i;
      }
      continue;
    }
    ASSERT_TRUE(sameValue(plain[j], gapped[i]))
        << "bar " << i << ": " << describeValues({plain[j]}) << " vs " << describeValues({gapped[i]});
    ++j;
  }
}

class NonFiniteInputs : public ::testing::TestWithParam<NamedSubject> {};

TEST_P(NonFiniteInputs, AreGapsAndTheCalculatorRecovers) {
  const bool feedsCandles = GetParam().name.rfind("AverageTrueRange", 0) == 0;
  // A feed calculator also reads the gap bar's close on the next bar, so its gap keeps the close.
  expectGapsSkipped(GetParam().factory, gapSeries(feedsCandles), true);
}

INSTANTIATE_TEST_SUITE_P(AllCalculators, NonFiniteInputs, ::testing::ValuesIn(allRollingCalculators()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zedevid::testing
