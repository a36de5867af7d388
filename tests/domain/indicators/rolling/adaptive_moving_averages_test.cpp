/*
 * Checks the adaptive averages against values that can be worked out by hand: a constant input, a
 * steadily rising one, a phase at and past its limits. Calculators are driven through `add`, whose
 * flag opens a new bar when true and replaces the open bar's input when false, and are read back
 * through `currentValue`. Two tests then compare calculators with each other: bars ticked several
 * times against bars added once, and runs of bars stepped two lanes at a time against single adds.
 * Those comparisons are exact, so a change that merely reorders floating-point arithmetic on one
 * side can fail them.
 */
#include "domain/indicators/rolling/adaptive_moving_averages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calculator_steps.h"

namespace zedevid::testing {
namespace {

// A sine on a slow upward drift. The sine moves by up to about 1.6 a bar against a drift of 0.1,
// so the series keeps turning and both directions are exercised, with the same numbers on each
// run.
double wave(int i) { return 50 + 4 * std::sin(i * 0.4) + 0.1 * i; }

TEST(RollingJma, LengthOneFollowsTheInput) {
  RollingJma jma(JmaConfig{1, 0, 2});
  for (int i = 1; i <= 20; ++i) {
    jma.add(ValueInput{true, wave(i)});
    EXPECT_NEAR(*jma.currentValue(), wave(i), 1e-12) << i;
  }
}

TEST(RollingJma, PhaseRatio) {
  struct Case {
    int phase;
    double ratio;
  };
  // The expected ratios follow phase / 100 + 1.5 between -100 and 100, so 50 gives 2.0. Beyond
  // those limits the ratio stays at the end value: 150 reads 2.5 just as 100 does.
  for (const auto& c : {Case{150, 2.5}, Case{-150, 0.5}, Case{100, 2.5}, Case{-100, 0.5}, Case{0, 1.5}, Case{50, 2.0}}) {
    EXPECT_DOUBLE_EQ(RollingJma(JmaConfig{7, c.phase, 2}).phaseRatio(), c.ratio) << c.phase;
  }
}

TEST(AdaptiveAverages, ConstantInputs) {
  RollingEdsma edsma2(EdsmaConfig{20, 15, 2});
  RollingEdsma edsma3(EdsmaConfig{20, 15, 3});
  RollingVama vama(VamaConfig{14, 20});
  RollingJma jma(JmaConfig{7, 50, 2});
  for (int i = 1; i <= 40; ++i) {
    for (ValueCalculation* c : std::initializer_list<ValueCalculation*>{&edsma2, &edsma3, &vama, &jma}) {
      c->add(ValueInput{true, 42});
      // The value is read after the very first add, so these four have no warm-up: each must read
      // 42 from bar 1 on.
      ASSERT_NEAR(*c->currentValue(), 42, 1e-12) << i;
    }
  }
  // A flat smoother has no deviation: the deviation-scaled average stays at its first input.
  RollingEdsma stepped(EdsmaConfig{5, 4, 2});
  stepped.add(ValueInput{true, 10});
  EXPECT_EQ(stepped.currentValue(), 10.0);
}

TEST(RollingKijunV2, AveragesTheBaselineAndTheConversionMidpoints) {
  RollingKijunV2 kijun(KijunV2Config{3, 10});
  EXPECT_EQ(kijun.conversionLength(), 3);
  for (int i = 1; i <= 12; ++i) {
    // Highs are i + 1 and lows are i, so a window's highest high is on its newest bar and its
    // lowest low on its oldest. At bar 10 the ten-bar midpoint is (11 + 1) / 2 = 6, the three-bar
    // one (11 + 8) / 2 = 9.5, and their average 7.75.
    kijun.add(HighLowInput{static_cast<double>(i) + 1, true, static_cast<double>(i)});
    if (i < 10) {
      EXPECT_FALSE(kijun.currentValue()) << i;
    } else {
      // Baseline (i + 1 + i - 9) / 2, conversion (i + 1 + i - 2) / 2.
      EXPECT_DOUBLE_EQ(*kijun.currentValue(), ((2.0 * i - 8) / 2 + (2.0 * i - 1) / 2) / 2) << i;
    }
  }
  // The first config number divides the second to give the conversion length, as 10 / 3 gives 3
  // above. A divisor of 0 leaves the full 26, and 26 / 40, which is 0 in whole numbers, is raised
  // to 1.
  EXPECT_EQ(RollingKijunV2(KijunV2Config{0, 26}).conversionLength(), 26);
  EXPECT_EQ(RollingKijunV2(KijunV2Config{40, 26}).conversionLength(), 1);
}

TEST(RollingTrama, HoldsTheFirstCloseUntilTheHitAverageIsFull) {
  RollingTrama trama(3);
  std::vector<std::optional<double>> values;
  for (int i = 1; i <= 8; ++i) {
    const double high = 10.0 + i;
    // The fields are close, high, new-bar flag and low. Highs run from 11 to 18 with closes half a
    // point below, so bar 3 closes at 12.5, bar 6 at 15.5 and bar 8 at 17.5.
    trama.add(HighLowCloseInput{high - 0.5, high, true, high - 1});
    values.push_back(trama.currentValue());
  }
  EXPECT_FALSE(values[0]);
  EXPECT_FALSE(values[1]);
  EXPECT_EQ(values[2], 12.5);
  EXPECT_EQ(values[3], 12.5);
  EXPECT_EQ(values[4], 12.5);
  // Every bar made a new high: tc = 1, so the output jumps to the close.
  EXPECT_EQ(values[5], 15.5);
  EXPECT_EQ(values[7], 17.5);
  // Reconfiguring to the length already in use keeps the state and its value; a different length
  // drops them, and the average has to warm up again.
  trama.reconfigure(3);
  EXPECT_EQ(trama.currentValue(), 17.5);
  trama.reconfigure(4);
  EXPECT_FALSE(trama.currentValue());
}

TEST(RollingModularFilter, RidesTheUpperBandOnARisingInput) {
  const double beta = 0.8;
  RollingModularFilter filter(ModularFilterConfig{beta, false, 9, 0.5});
  // The smoothing weight for length 9 is 2 / (9 + 1). The upper band sits on a rising input while
  // the lower one trails as an exponential average seeded with the first input, 1. At bar 2 the
  // lower band is 0.2 * 2 + 0.8 * 1 = 1.2, so the filter reads 0.8 * 2 + 0.2 * 1.2 = 1.84.
  const double a = 2.0 / 10;
  double lower = 1;
  for (int i = 1; i <= 10; ++i) {
    const double x = i;
    filter.add(ValueInput{true, x});
    if (i > 1) lower = a * x + (1 - a) * lower;
    EXPECT_EQ(filter.trendState(), 1.0) << i;
    EXPECT_DOUBLE_EQ(*filter.currentValue(), beta * x + (1 - beta) * lower) << i;
  }
}

TEST(AdaptiveAverages, RepeatedLiveAddsEqualOneAdd) {
  std::vector<std::unique_ptr<ValueCalculation>> once;
  std::vector<std::unique_ptr<ValueCalculation>> live;
  for (int copy = 0; copy < 2; ++copy) {
    auto& list = copy == 0 ? once : live;
    list.push_back(std::make_unique<RollingJma>(JmaConfig{7, 50, 2}));
    list.push_back(std::make_unique<RollingEdsma>(EdsmaConfig{10, 8, 3}));
    list.push_back(std::make_unique<RollingVama>(VamaConfig{9, 12}));
    list.push_back(std::make_unique<RollingModularFilter>(ModularFilterConfig{0.8, true, 9, 0.5}));
  }
  for (int i = 1; i <= 50; ++i) {
    for (std::size_t k = 0; k < once.size(); ++k) {
      once[k]->add(ValueInput{true, wave(i)});
      // The live copy opens the bar with a wrong input, twice the real one, then gets the real one
      // three times. Anything a tick left behind in the committed state would show here or on a
      // later bar. Two absent values also compare equal.
      live[k]->add(ValueInput{true, wave(i) * 2});
      for (int t = 0; t < 3; ++t) live[k]->add(ValueInput{false, wave(i)});
      ASSERT_EQ(once[k]->currentValue(), live[k]->currentValue()) << k << " bar " << i;
    }
  }
}

// Bit for bit, presence included.
void expectSameReading(std::optional<double> expected, RollingReading<double> got, const std::string& where) {
  // Comparing bits tells 0.0 from -0.0, which == does not. A failed ASSERT returns from this
  // helper only, so the caller goes on to its next bar.
  ASSERT_EQ(expected.has_value(), got.present) << where;
  if (expected) ASSERT_EQ(std::bit_cast<std::uint64_t>(*expected), std::bit_cast<std::uint64_t>(got.value)) << where;
}

// Two averages stepped side by side over runs of new bars read what `add` of each bar gives them,
// across gaps in one or both, at a run's first or last bar, before the first value and after an
// overflow, and leave the state of those adds: live bars and ticks after the runs agree.
TEST(RollingJma, RunsSideBySideEqualAddingEachBar) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    JmaConfig config;
    std::map<int, double> holesA;  // bar -> input replacing the wave there
    std::map<int, double> holesB;
    bool openGap;  // a failed tick on an open bar before the runs: the committed state is behind
  };
  const std::vector<Case> cases{
      {"no gaps", {7, 50, 2}, {}, {}, false},
      {"leading gaps", {7, 50, 2}, {{0, nan}, {1, nan}, {2, inf}}, {{0, nan}}, false},
      {"gaps in one lane", {5, -30, 1}, {}, {{4, nan}, {6, -inf}, {20, nan}, {32, nan}, {33, nan}}, false},
      {"gaps in both at a run's end", {10, 100, 3}, {{4, nan}, {13, inf}, {119, nan}}, {{13, nan}, {39, nan}}, false},
      {"overflow", {7, 0, 2}, {{10, huge}, {11, -huge}, {12, huge}}, {{30, -huge}, {31, huge}}, false},
      {"length one", {1, 0, 2}, {{8, nan}}, {{9, inf}}, false},
      {"a lane never finite", {7, 50, 2}, {}, {{-1, nan}}, false},
      {"after a failed tick", {7, 50, 2}, {{5, nan}}, {}, true},
  };
  const int bars = 120;
  for (const Case& c : cases) {
    const auto input = [&](const std::map<int, double>& holes, int i, double shift) {
      // The key -1 matches no bar; it stands for the whole lane, so that lane gets the same input
      // on each of the 120 bars.
      if (holes.count(-1) != 0) return holes.at(-1);
      const auto h = holes.find(i);
      return h != holes.end() ? h->second : wave(i) + shift;
    };
    std::vector<double> xa(bars);
    std::vector<double> xb(bars);
    for (int i = 0; i < bars; ++i) {
      xa[static_cast<std::size_t>(i)] = input(c.holesA, i, 0.0);
      // Lane b runs 3 below lane a, so a result written to the wrong lane would not match.
      // Replacement inputs are used as they are, without the shift.
      xb[static_cast<std::size_t>(i)] = input(c.holesB, i, -3.0);
    }
    RollingJma oneA(c.config);
    RollingJma oneB(c.config);
    RollingJma runA(c.config);
    RollingJma runB(c.config);
    if (c.openGap) {
      // All four calculators take the same adds, so the single-add and side-by-side pairs start
      // from equal states.
      for (RollingJma* j : {&oneA, &oneB, &runA, &runB}) {
        j->add(ValueInput{true, 40.0});
        j->add(ValueInput{true, 41.0});
        j->add(ValueInput{false, 42.0});
        j->add(ValueInput{false, nan});
      }
    }
    std::vector<RollingReading<double>> ra(bars);
    std::vector<RollingReading<double>> rb(bars);
    // The sizes repeat every 33 bars, so runs cover bars 0, 1-4, 5-6, 7-13, 14-16, 17-32, then 33
    // and so on. The cases' gaps at 4, 13, 32 and 33 depend on this: changing a size moves them
    // off the run edges. The last run is cut from 16 bars to the 4 that remain, 116-119.
    const std::size_t sizes[] = {1, 4, 2, 7, 3, 16};
    for (std::size_t k = 0, r = 0; k < static_cast<std::size_t>(bars); ++r) {
      const std::size_t n = std::min(sizes[r % 6], static_cast<std::size_t>(bars) - k);
      RollingJma::addNewBarsSideBySide(runA, xa.data() + k, ra.data() + k, runB, xb.data() + k, rb.data() + k, n);
      k += n;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(bars); ++i) {
      oneA.add(ValueInput{true, xa[i]});
      oneB.add(ValueInput{true, xb[i]});
      expectSameReading(oneA.currentValue(), ra[i], std::string(c.name) + " a at " + std::to_string(i));
      expectSameReading(oneB.currentValue(), rb[i], std::string(c.name) + " b at " + std::to_string(i));
    }
    // Ticks on the runs' last bar first: they step from the state committed before it.
    for (int i = bars - 1; i < bars + 6; ++i) {
      for (const bool isNew : {true, false, false}) {
        // Bar 119 was already added by the runs, so it only gets its two ticks. Bars 120 to 125
        // are then opened and ticked; on even bars the ticks are NaN, so the next new bar follows
        // a failed tick.
        if (isNew && i == bars - 1) continue;
        const double x = isNew ? wave(i) : (i % 2 == 0 ? nan : wave(i) + 0.5);
        for (auto [one, run] : {std::pair{&oneA, &runA}, std::pair{&oneB, &runB}}) {
          one->add(ValueInput{isNew, x});
          run->add(ValueInput{isNew, x});
          const std::optional<double> v = run->currentValue();
          expectSameReading(one->currentValue(), RollingReading<double>{v.value_or(0.0), v.has_value()},
                            std::string(c.name) + " live at " + std::to_string(i));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
