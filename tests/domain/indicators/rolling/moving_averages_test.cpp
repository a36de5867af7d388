/*
 * Feeds short sequences of prices to the rolling averages and compares the readings with worked
 * numbers, or with a second calculator that received the same data another way. A new bar moves a
 * calculator on by one value; a replacement recomputes the current bar from the state committed
 * before it. The tables hold functions that build a fresh calculator, so one case leaves nothing
 * behind for the next. Within a case the steps share one object, so each expectation depends on
 * the steps before it. The last test does the same for three Hull averages advanced in blocks, and
 * then continues both sets with live ticks.
 */
#include "domain/indicators/rolling/moving_averages.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calculator_steps.h"

namespace zedevid::testing {
namespace {

using Make = std::function<std::unique_ptr<ValueCalculation>()>;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Default-constructed and given its length through reconfigure, then returned by base pointer so
// that it fits the tables beside the calculators that take their length in the constructor.
std::unique_ptr<ValueCalculation> zema(int length) {
  auto z = std::make_unique<RollingZema>();
  z->reconfigure(LengthConfig{length});
  return z;
}

std::unique_ptr<ValueCalculation> zlsma(int length, int offset) {
  auto z = std::make_unique<RollingZlsma>();
  z->reconfigure(ZlsmaConfig{length, offset});
  return z;
}

// Holds a maker rather than a calculator, because the steps change the state and every case has to
// start from an empty one.
struct ScriptCase {
  const char* name;
  Make make;
  std::vector<Step> steps;
};

// Replacements are where a wrong state shows: the sma case replaces 3 with 6 and expects (1 + 2 +
// 6) / 3 = 3, and the next bar expects (2 + 6 + 4) / 3 = 4, so the last tick is what gets
// committed.
TEST(MovingAverages, ScriptedBarsAndLiveReplacements) {
  // The ema of length 3 is seeded with the mean 2 and moves halfway to each input: 6 gives 4, and
  // the tick 8 gives (2 + 8) / 2 = 5, stepping from 2 and not from 4. The running average moves by
  // a third: 2 + (5 - 2) / 3 = 3. The line fitted to 5, 7, 6 ends at 6.5, and offset 1 reads it
  // one bar earlier, at 6. A replacement before any bar counts as a value in the sum but is
  // dropped by ema and wma.
  const std::vector<ScriptCase> cases{
      {"sma", [] { return std::make_unique<RollingSMA>(3); }, {bar(1), bar(2), bar(3, 2), tick(6, 3), bar(4, 4)}},
      {"sum partial windows", [] { return std::make_unique<RollingSum>(3); },
       {bar(1, 1), bar(2, 3), bar(3, 6), bar(4, 9), tick(10, 15)}},
      {"sum takes a first replacement as its first value", [] { return std::make_unique<RollingSum>(3); },
       {tick(5, 5), tick(6, 6), bar(1, 7)}},
      {"ema", [] { return std::make_unique<RollingEMA>(3); }, {bar(1), bar(2), bar(3, 2), bar(6, 4), tick(8, 5)}},
      {"ema ignores a first replacement", [] { return std::make_unique<RollingEMA>(3); },
       {tick(100), bar(1), bar(2), bar(3, 2)}},
      {"running average", [] { return std::make_unique<RunningMovingAverage>(3); },
       {bar(1), bar(2), bar(3, 2), bar(5, 3)}},
      {"wma", [] { return std::make_unique<RollingWMA>(3); }, {bar(1), bar(2), bar(3, 14.0 / 6), bar(4, 20.0 / 6)}},
      {"wma ignores a first replacement", [] { return std::make_unique<RollingWMA>(3); },
       {tick(9), bar(1), bar(2), bar(3, 14.0 / 6)}},
      {"lsma", [] { return std::make_unique<RollingLsma>(3); }, {bar(5, 5), bar(7, 7), bar(6, 6.5)}},
      {"lsma with offset 1", [] { return std::make_unique<RollingLsma>(3, 1); }, {bar(5, 5), bar(7, 5), bar(6, 6.0)}},
      {"tenkan", [] { return std::make_unique<RollingTenkan>(3); }, {bar(1), bar(5), bar(3, 3), bar(2, 3.5)}},
      {"mcginley starts at its input", [] { return std::make_unique<RollingMcGinley>(LengthConfig{10}); },
       {bar(4, 4), bar(4, 4), bar(4, 4)}},
      {"swma weighs 1 2 2 1", [] { return std::make_unique<RollingSwma>(); },
       {bar(1), bar(2), bar(3), bar(4, (1 + 4 + 6 + 4) / 6.0), tick(10, (1 + 4 + 6 + 10) / 6.0),
        bar(0, (2 + 6 + 20 + 0) / 6.0)}},
      {"identity", [] { return std::make_unique<RollingIdentity>(); }, {bar(3, 3), tick(4, 4), bar(kNan), bar(5, 5)}},
  };
  for (const auto& c : cases) {
    auto calc = c.make();
    expectSteps(*calc, c.steps, c.name);
  }
}

// The weights are not normalized: they add up to about 1.2137, and the average divides by that.
// For 1, 2, 3 the weighted sum is about 3.2595, which gives 2.6856736.
TEST(MovingAverages, AlmaWeightsPeakNearTheNewestValue) {
  RollingALMA alma(3);
  ASSERT_EQ(alma.weights().size(), 3u);
  EXPECT_NEAR(alma.weights()[0], 0.0030887, 1e-7);
  EXPECT_NEAR(alma.weights()[1], 0.3753111, 1e-7);
  EXPECT_NEAR(alma.weights()[2], 0.8352702, 1e-7);
  expectSteps(alma, {bar(1), bar(2), bar(3, 2.6856736)}, "alma", 1e-7);
  EXPECT_TRUE(alma.isInitialized());
}

// Without a volume the average must equal the simple one exactly, including the bars where neither
// has a value yet. With zero volume the divisor is 0, so there is no reading at all.
TEST(MovingAverages, VwmaWeighsByVolume) {
  RollingVWMA plain(3);
  RollingSMA sma(3);
  RollingVWMA zeroVolume(3);
  RollingVWMA weighted(2);
  for (double x : {4.0, 8.0, 3.0, 9.0, 1.0}) {
    plain.add(VolumeValueInput{true, x, std::nullopt});
    sma.add(ValueInput{true, x});
    zeroVolume.add(VolumeValueInput{true, x, 0.0});
    EXPECT_EQ(plain.currentValue(), sma.currentValue());
    EXPECT_FALSE(zeroVolume.currentValue().has_value());
  }
  weighted.add(VolumeValueInput{true, 10, 1.0});
  weighted.add(VolumeValueInput{true, 20, 3.0});
  // (10 * 1 + 20 * 3) / (1 + 3) = 70 / 4.
  EXPECT_DOUBLE_EQ(*weighted.currentValue(), 17.5);
  EXPECT_TRUE(weighted.isInitialized());
}

TEST(MovingAverages, FirstBarWithAValue) {
  struct Case {
    const char* name;
    Make make;
    int firstBar;
  };
  // Bars are counted from 1. Nested averages add up their warm-ups: tema of 3 needs 3 + 2 + 2 = 7
  // bars, and hma of 9 needs 9 for its longest inner average and 2 more for the smoothing over 3.
  // The sum, lsma and mcginley read from the first bar, since they accept a partial window.
  const std::vector<Case> cases{
      {"sum", [] { return std::make_unique<RollingSum>(5); }, 1},
      {"sma", [] { return std::make_unique<RollingSMA>(5); }, 5},
      {"wma", [] { return std::make_unique<RollingWMA>(5); }, 5},
      {"alma", [] { return std::make_unique<RollingALMA>(5); }, 5},
      {"lsma", [] { return std::make_unique<RollingLsma>(5); }, 1},
      {"tenkan", [] { return std::make_unique<RollingTenkan>(5); }, 5},
      {"ema", [] { return std::make_unique<RollingEMA>(5); }, 5},
      {"running average", [] { return std::make_unique<RunningMovingAverage>(5); }, 5},
      {"mcginley", [] { return std::make_unique<RollingMcGinley>(LengthConfig{5}); }, 1},
      {"dema", [] { return std::make_unique<RollingDema>(LengthConfig{5}); }, 5},
      {"tema", [] { return std::make_unique<RollingTEMA>(3); }, 7},
      {"tma odd", [] { return std::make_unique<RollingTma>(LengthConfig{5}); }, 3},
      {"tma even", [] { return std::make_unique<RollingTma>(LengthConfig{6}); }, 4},
      {"zema", [] { return zema(3); }, 4},
      {"zlsma", [] { return zlsma(3, 2); }, 6},
      {"hma", [] { return std::make_unique<RollingHMA>(9); }, 11},
      {"ehma", [] { return std::make_unique<RollingEHMA>(9); }, 11},
      {"thma", [] { return std::make_unique<RollingTHMA>(9); }, 17},
      {"swma", [] { return std::make_unique<RollingSwma>(); }, 4},
  };
  for (const auto& c : cases) {
    auto calc = c.make();
    EXPECT_EQ(firstBarWithValue(*calc), c.firstBar) << c.name;
    calc->clear();
    // The same object is counted again, so anything that clear left in an inner average would
    // bring the first value forward.
    EXPECT_EQ(firstBarWithValue(*calc), c.firstBar) << c.name << " after clear";
  }
}

// Lengths 0 and -3 must behave as 1, where the window is the current value alone. The tick 2
// therefore replaces 7.5 entirely, and the following -1 shows no trace of either.
TEST(MovingAverages, LengthOneReturnsTheInputAndLowerLengthsAreClamped) {
  for (int length : {1, 0, -3}) {
    const std::vector<std::pair<const char*, Make>> makers{
        {"sma", [length] { return std::make_unique<RollingSMA>(length); }},
        {"wma", [length] { return std::make_unique<RollingWMA>(length); }},
        {"ema", [length] { return std::make_unique<RollingEMA>(length); }},
        {"running average", [length] { return std::make_unique<RunningMovingAverage>(length); }},
        {"lsma", [length] { return std::make_unique<RollingLsma>(length); }},
        {"tenkan", [length] { return std::make_unique<RollingTenkan>(length); }},
        {"alma", [length] { return std::make_unique<RollingALMA>(length); }},
        {"sum", [length] { return std::make_unique<RollingSum>(length); }},
    };
    for (const auto& [name, make] : makers) {
      auto calc = make();
      expectSteps(*calc, {bar(3, 3), bar(7.5, 7.5), tick(2, 2), bar(-1, -1)},
                  std::string(name) + " length " + std::to_string(length));
    }
  }
}

TEST(MovingAverages, ZemaCountsNewBarsOnly) {
  auto live = zema(3);
  auto once = zema(3);
  for (int i = 1; i <= 30; ++i) {
    const double x = 10 + std::sin(i);
    // The bar opens 5 too high and is replaced five times before it settles at x. Exact equality
    // with the calculator that saw only x means none of the passing values was kept.
    live->add(ValueInput{true, x + 5});
    for (int k = 0; k < 4; ++k) live->add(ValueInput{false, x - k});
    live->add(ValueInput{false, x});
    once->add(ValueInput{true, x});
    ASSERT_EQ(live->currentValue(), once->currentValue()) << i;
    // Counting replacements as bars would give a value within the first bar already, as that one
    // alone makes six adds.
    EXPECT_EQ(live->currentValue().has_value(), i >= 4) << i;
  }
}

TEST(MovingAverages, NonFiniteBarsAreGaps) {
  // A non-finite input has no reading and takes no place in the window: in the sma case 1, 2, gap,
  // 3 still averages to 2. A finite tick can fill the gap: after the NaN tick, 7 gives (2 + 3 + 7)
  // / 3 = 4. The mcginley case meets 0 / 0 on its second bar and shows nothing there, yet keeps
  // its last finite state 0; the input 2 then divides by an infinite ratio and leaves it at 0.
  const std::vector<ScriptCase> cases{
      {"sma", [] { return std::make_unique<RollingSMA>(3); },
       {bar(1), bar(2), bar(kNan), bar(3, 2), bar(kInf), bar(4, 3), tick(kNan), tick(7, 4)}},
      {"ema", [] { return std::make_unique<RollingEMA>(2); },
       {bar(1), bar(2, 1.5), bar(kNan), bar(4, 2.0 / 3 * 4 + 1.0 / 3 * 1.5), bar(-kInf), tick(1, 2.0 / 3 + (2.0 / 3 * 4 + 1.0 / 3 * 1.5) / 3)}},
      {"ema seeded across a gap", [] { return std::make_unique<RollingEMA>(2); },
       {bar(kNan), tick(1), bar(kNan), bar(3, 2)}},
      {"wma", [] { return std::make_unique<RollingWMA>(2); }, {bar(3), bar(kNan), bar(6, 5), tick(kInf), tick(9, 7)}},
      {"mcginley after 0 / 0", [] { return std::make_unique<RollingMcGinley>(LengthConfig{3}); },
       {bar(0, 0), bar(0), bar(kNan), bar(2, 0)}},
      {"tema", [] { return std::make_unique<RollingTEMA>(1); }, {bar(2, 2), bar(kNan), bar(5, 5)}},
      {"hma", [] { return std::make_unique<RollingHMA>(1); }, {bar(2, 2), bar(kNan), tick(4, 4), bar(kNan), bar(5, 5)}},
  };
  for (const auto& c : cases) {
    auto calc = c.make();
    expectSteps(*calc, c.steps, c.name);
  }
}

TEST(MovingAverages, AHugeValueStopsDistortingTheSumAfterTheNextResum) {
  // While 1e17 is in the window the small values lose their bits; corrections by difference alone
  // would keep that error for good. The window is re-added every 1,024 committed bars.
  RollingSum sum(3);
  // Doubles near 1e17 lie 16 apart, so adding any of the values 0 to 6 to it changes nothing.
  // Those small integers sum exactly among themselves, which allows the comparison by plain
  // equality below.
  std::vector<double> xs{1e17};
  for (int i = 1; i <= 1100; ++i) xs.push_back(i % 7);
  bool distorted = false;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    sum.add(ValueInput{true, xs[i]});
    // Index 3 is the first whose window of three no longer holds the huge value.
    if (i < 3) continue;
    const double exact = xs[i] + xs[i - 1] + xs[i - 2];
    // Stays well before the re-add at 1,024 bars. At least one wrong sum is required here,
    // otherwise the exact sums later would prove nothing.
    if (i < 1000) distorted = distorted || *sum.currentValue() != exact;
    // Starts a few bars past the re-add, so the check does not depend on the exact bar where it
    // falls.
    if (i >= 1030) {
      ASSERT_EQ(*sum.currentValue(), exact) << i;
    }
  }
  EXPECT_TRUE(distorted);
}

// What reconfigure keeps differs by calculator. The sma keeps its window for an unchanged length
// and empties it for a new one: after the change to 2, the bar 4 alone gives no value.
TEST(MovingAverages, ReconfigureResetsOnlyOnChange) {
  RollingSMA sma(3);
  expectSteps(sma, {bar(1), bar(2), bar(3, 2)}, "sma");
  sma.reconfigure(LengthConfig{3});
  EXPECT_EQ(sma.currentValue(), 2.0);
  sma.reconfigure(LengthConfig{2});
  expectSteps(sma, {bar(4), bar(6, 5)}, "sma reconfigured");

  RollingTEMA tema(1);
  expectSteps(tema, {bar(5, 5)}, "tema");
  // Unlike the sma, tema drops its state even when the length stays the same; mcginley at the end
  // does too.
  tema.reconfigure(LengthConfig{1});
  EXPECT_FALSE(tema.currentValue().has_value());
  expectSteps(tema, {bar(6, 6)}, "tema after an unchanged length");

  RollingTenkan tenkan(3);
  expectSteps(tenkan, {bar(1), bar(5), bar(3, 3)}, "tenkan");
  // The reading disappears until the next bar, but the values stay: 4 then pairs with the kept 3
  // for (3 + 4) / 2 = 3.5.
  tenkan.reconfigure(LengthConfig{2});
  EXPECT_FALSE(tenkan.currentValue().has_value());
  expectSteps(tenkan, {bar(4, 3.5), bar(8, 6)}, "tenkan resized keeps the newest values");

  RollingALMA alma(3);
  expectSteps(alma, {bar(1), bar(2), bar(3, 2.6856736)}, "alma", 1e-7);
  // The window 1, 2, 3 survives and is weighed anew at once, without another bar.
  alma.reconfigure(AlmaConfig{3, 0.5, 6});
  // Symmetric weights around the middle value.
  EXPECT_NEAR(*alma.currentValue(), 2.0, 1e-12);

  RollingMcGinley mcginley(LengthConfig{3});
  expectSteps(mcginley, {bar(4, 4)}, "mcginley");
  mcginley.reconfigure(LengthConfig{3});
  EXPECT_FALSE(mcginley.currentValue().has_value());
}

// The copy and the source diverge at bar 21. If they shared an inner window, the 50 given to the
// copy would reach the source, which must still match a calculator fed the 21 bars alone.
TEST(MovingAverages, CopiesContinueIndependently) {
  RollingHMA source(9);
  for (int i = 1; i <= 20; ++i) source.add(ValueInput{true, 10 + std::sin(i)});
  auto copy = source.clone();
  copy->add(ValueInput{true, 50});
  source.add(ValueInput{true, 10 + std::sin(21)});
  RollingHMA fresh(9);
  for (int i = 1; i <= 21; ++i) fresh.add(ValueInput{true, 10 + std::sin(i)});
  EXPECT_EQ(source.currentValue(), fresh.currentValue());
  EXPECT_NE(copy->currentValue(), fresh.currentValue());
}

// Hull's averages stepped side by side over runs of new bars read, bit for bit, what `add` of each
// bar gives each of them alone: across gaps in one of them, sums that overflow (a difference of the
// halves that is not finite while the input is), runs longer than a block and the sums' re-adds,
// and leave the state of those adds, so live bars and ticks after the runs agree.
TEST(RollingHMA, RunsSideBySideEqualAddingEachBar) {
  // Finite as an input, but weighting or adding it overflows, so the gap arises inside the average
  // rather than at its entry.
  const double huge = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    std::array<int, 3> lengths;
    std::array<std::map<int, double>, 3> holes;  // bar -> input replacing the wave there
  };
  const std::vector<Case> cases{
      {"no gaps", {60, 60, 60}, {}},
      {"lengths apart", {15, 60, 9}, {}},
      {"a gap in one", {60, 60, 60}, {{{}, {{700, kNan}, {701, kInf}, {1500, kNan}}, {}}}},
      {"gaps in all at one bar", {15, 15, 15}, {{{{300, kNan}}, {{300, -kInf}}, {{300, kNan}}}}},
      {"overflow", {15, 60, 60}, {{{{900, huge}, {901, huge}}, {}, {{2000, -huge}, {2001, -huge}, {2002, huge}}}}},
      {"early gaps", {60, 15, 60}, {{{{0, kNan}, {3, kNan}}, {{61, kNan}}, {{66, kNan}, {70, kInf}}}}},
  };
  // More than twice the 1,024 bars between re-adds.
  const int bars = 2600;
  // The shift sets the three inputs apart by 2, so a reading written to the wrong average's array
  // would not match.
  const auto wave = [](int i, double shift) { return 50 + shift + 4 * std::sin(i * 0.37) + 0.01 * i; };
  for (const Case& c : cases) {
    std::array<std::vector<double>, 3> xs;
    for (std::size_t m = 0; m < 3; ++m) {
      xs[m].resize(bars);
      for (int i = 0; i < bars; ++i) {
        const auto h = c.holes[m].find(i);
        xs[m][static_cast<std::size_t>(i)] = h != c.holes[m].end() ? h->second : wave(i, 2.0 * static_cast<double>(m));
      }
    }
    std::vector<RollingHMA> one;
    std::vector<RollingHMA> run;
    for (const int length : c.lengths) {
      one.emplace_back(length);
      run.emplace_back(length);
    }
    std::array<std::vector<RollingReading<double>>, 3> readings;
    for (auto& r : readings) r.resize(bars);
    // One cycle covers 1,209 bars, so the sizes go round twice and the last run is cut from 256 to
    // 181 bars. The single bars and the runs of 600 make the state pass between calls at uneven
    // places.
    const std::size_t sizes[] = {1, 256, 7, 300, 2, 3, 600, 40};
    for (std::size_t k = 0, r = 0; k < static_cast<std::size_t>(bars); ++r) {
      const std::size_t n = std::min(sizes[r % 8], static_cast<std::size_t>(bars) - k);
      // All the pointers advance by k while the averages keep their state from run to run. The
      // addresses into the vector hold because it is not grown after this point.
      RollingHMA::addNewBarsSideBySide<3>({&run[0], &run[1], &run[2]},
                                          {xs[0].data() + k, xs[1].data() + k, xs[2].data() + k},
                                          {readings[0].data() + k, readings[1].data() + k, readings[2].data() + k}, n);
      k += n;
    }
    // Comparing bits tells +0 from -0, which plain equality would not. A failed assertion leaves
    // only this lambda, so the later bars are still checked.
    const auto expectSame = [](std::optional<double> expected, RollingReading<double> got, const std::string& where) {
      ASSERT_EQ(expected.has_value(), got.present) << where;
      if (expected) ASSERT_EQ(std::bit_cast<std::uint64_t>(*expected), std::bit_cast<std::uint64_t>(got.value)) << where;
    };
    for (std::size_t i = 0; i < static_cast<std::size_t>(bars); ++i) {
      for (std::size_t m = 0; m < 3; ++m) {
        one[m].add(ValueInput{true, xs[m][i]});
        expectSame(one[m].currentValue(), readings[m][i],
                   std::string(c.name) + " " + std::to_string(m) + " at " + std::to_string(i));
      }
    }
    // Ticks on the runs' last bar first: they step from the state committed before it.
    for (int i = bars - 1; i < bars + 4; ++i) {
      for (const bool isNew : {true, false, false}) {
        // Both sets have already taken the last bar as new, so the first round sends ticks only.
        if (isNew && i == bars - 1) continue;
        // On even bars both ticks are NaN and the finite bar ends as a gap; on odd bars the same
        // tick comes twice and must read the same both times.
        const double x = isNew ? wave(i, 0.0) : (i % 2 == 0 ? kNan : wave(i, 0.5));
        for (std::size_t m = 0; m < 3; ++m) {
          one[m].add(ValueInput{isNew, x});
          run[m].add(ValueInput{isNew, x});
          const std::optional<double> v = run[m].currentValue();
          expectSame(one[m].currentValue(), RollingReading<double>{v.value_or(0.0), v.has_value()},
                     std::string(c.name) + " live " + std::to_string(m) + " at " + std::to_string(i));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
