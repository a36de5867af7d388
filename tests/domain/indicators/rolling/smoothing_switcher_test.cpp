/*
 * Checks that one switchable smoother gives exactly what each dedicated average gives, and that it
 * survives changes of kind or length in mid-series. The comparison tests feed the same bars to the
 * switcher and to an average held directly, then compare after each tick, missing values included.
 * The reconfiguring tests rely on the switcher keeping recent inputs and replaying them into the
 * new average. In both, a true flag opens a bar and a false one replaces the newest bar's value.
 */
#include "domain/indicators/rolling/smoothing_switcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "domain/indicators/rolling/moving_averages.h"
#include "support/live_script.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

// Stays at namespace scope because make_unique takes it by reference, which the captureless
// lambdas below could not do with a local constant.
constexpr int n = 7;

// A sine with a period of about 14 bars on a slow rise, so the averages see both rising and
// falling stretches.
double smoothingSwitcherWave(int i) { return 20 + 3 * std::sin(i * 0.45) + 0.05 * i; }
// Since 37 and 50 share no factor, the volumes run through all fifty values from 100 to 149 before
// repeating; bar 1 gives 137 and bar 2 gives 124.
double volumeAt(int i) { return 100 + (i * 37) % 50; }

TEST(SmoothingSwitcher, EachKindComputesItsOwnAverage) {
  struct Case {
    SmoothType kind;
    // The vwma entry has no factory because that average is fed value and volume together, through
    // a different input type, and gets its own branch in the loop.
    std::function<std::unique_ptr<ValueCalculation>()> direct;  // null for vwma
  };
  const std::vector<Case> cases{
      {SmoothType::sma, [] { return std::make_unique<RollingSMA>(n); }},
      {SmoothType::ema, [] { return std::make_unique<RollingEMA>(n); }},
      {SmoothType::smma, [] { return std::make_unique<RunningMovingAverage>(n); }},
      {SmoothType::wma, [] { return std::make_unique<RollingWMA>(n); }},
      {SmoothType::vwma, nullptr},
      {SmoothType::rma, [] { return std::make_unique<RunningMovingAverage>(n); }},
      {SmoothType::swma, [] { return std::make_unique<RollingSwma>(); }},
      {SmoothType::none, [] { return std::make_unique<RollingIdentity>(); }},
      {SmoothType::sum, [] { return std::make_unique<RollingSum>(n); }},
      {SmoothType::hma, [] { return std::make_unique<RollingHMA>(n); }},
      {SmoothType::thma, [] { return std::make_unique<RollingTHMA>(n); }},
      {SmoothType::ehma, [] { return std::make_unique<RollingEHMA>(n); }},
      {SmoothType::tenkan, [] { return std::make_unique<RollingTenkan>(n); }},
      {SmoothType::tema, [] { return std::make_unique<RollingTEMA>(n); }},
      {SmoothType::alma, [] { return std::make_unique<RollingALMA>(n, 0.85, 6.0); }},
  };
  // A kind added to SmoothType without a case here fails at this point instead of going untested.
  ASSERT_EQ(cases.size(), enumCount<SmoothType>());
  for (const auto& c : cases) {
    SmoothingSwitcher switcher(n, c.kind);
    RollingVWMA vwma(n);
    auto direct = c.direct ? c.direct() : nullptr;
    for (int i = 1; i <= 60; ++i) {
      // The volume goes to every kind, while the direct averages receive only the value, so this
      // also shows that a volume leaves the other kinds unchanged.
      const auto v = switcher.addValue(true, smoothingSwitcherWave(i), volumeAt(i));
      std::optional<double> expected;
      if (direct) {
        direct->add(ValueInput{true, smoothingSwitcherWave(i)});
        expected = direct->currentValue();
      } else {
        vwma.add(VolumeValueInput{true, smoothingSwitcherWave(i), volumeAt(i)});
        expected = vwma.currentValue();
      }
      ASSERT_TRUE(sameValue(v, expected)) << enumName(c.kind) << " bar " << i;
    }
  }
}

// The recursive averages are called directly and the other kinds through the visit: both routes,
// with live replacements and gaps, give what the average held on its own gives at every tick.
TEST(SmoothingSwitcher, LiveTicksGiveWhatTheAverageAloneGives) {
  struct Case {
    SmoothType kind;
    std::function<std::unique_ptr<ValueCalculation>(int)> direct;
  };
  const std::vector<Case> cases{
      {SmoothType::ema, [](int len) { return std::make_unique<RollingEMA>(len); }},
      {SmoothType::rma, [](int len) { return std::make_unique<RunningMovingAverage>(len); }},
      {SmoothType::smma, [](int len) { return std::make_unique<RunningMovingAverage>(len); }},
      {SmoothType::sma, [](int len) { return std::make_unique<RollingSMA>(len); }},
      {SmoothType::hma, [](int len) { return std::make_unique<RollingHMA>(len); }},
  };
  const std::vector<ScriptBar> script = liveScript(2311, 400);
  for (const auto& c : cases) {
    // Length 1 is the shortest window; 3 and 14 add a warm-up in which both sides must agree on
    // having no value.
    for (int len : {1, 3, 14}) {
      SmoothingSwitcher switcher(len, c.kind);
      auto direct = c.direct(len);
      std::size_t bar = 0;
      for (const ScriptBar& b : script) {
        for (std::size_t t = 0; t < b.ticks.size(); ++t) {
          // The first tick of a bar opens it and the later ones replace it, so each replacement
          // must undo the previous tick completely for the two to stay equal.
          const auto v = switcher.addValue(t == 0, b.ticks[t]);
          direct->add(ValueInput{t == 0, b.ticks[t]});
          ASSERT_TRUE(sameValue(v, direct->currentValue())) << enumName(c.kind) << " length " << len << " bar " << bar;
          ASSERT_TRUE(sameValue(switcher.currentValue(), v));
        }
        ++bar;
      }
    }
  }
}

TEST(SmoothingSwitcher, NoneSumAndSwmaComputeWhatTheirNamesSay) {
  SmoothingSwitcher none(3, SmoothType::none);
  SmoothingSwitcher sum(3, SmoothType::sum);
  // The length of 3 has no effect on this kind: the expected value below spans the last four
  // inputs.
  SmoothingSwitcher swma(3, SmoothType::swma);
  const std::vector<double> xs{1, 2, 3, 4, 10};
  for (std::size_t i = 0; i < xs.size(); ++i) {
    EXPECT_EQ(none.addValue(true, xs[i]), xs[i]);
    sum.addValue(true, xs[i]);
    swma.addValue(true, xs[i]);
  }
  // The window holds 3, 4 and 10. The weights 1, 2, 2, 1 on 2, 3, 4, 10 give 26 / 6 below.
  EXPECT_EQ(sum.currentValue(), 17.0);
  EXPECT_DOUBLE_EQ(*swma.currentValue(), (2 + 2 * 3 + 2 * 4 + 10) / 6.0);
}

TEST(SmoothingSwitcher, AKindChangeReplaysTheHistory) {
  SmoothingSwitcher s(3, SmoothType::sma);
  for (double x : {1.0, 2.0, 3.0, 4.0}) s.addValue(true, x);
  EXPECT_EQ(s.currentValue(), 3.0);
  s.reconfigure(3, SmoothType::ema);
  // The EMA is seeded from 2, 3 and 4.
  EXPECT_EQ(s.currentValue(), 3.0);
  EXPECT_EQ(s.smoothType(), SmoothType::ema);
  // The simple average before the switch was also 3, so this add is what shows the new kind at
  // work: 3 + 0.5 x (7 - 3) = 5, where a simple average would give 14 / 3.
  EXPECT_EQ(s.addValue(true, 7), 5.0);
}

TEST(SmoothingSwitcher, ALongerLengthWarmsUpFromTheKeptValues) {
  SmoothingSwitcher s(3, SmoothType::sma);
  for (double x : {1.0, 2.0, 3.0}) s.addValue(true, x);
  s.reconfigure(5, SmoothType::sma);
  EXPECT_EQ(s.length(), 5);
  // Only three values exist to replay, so a window of five has no value until two more arrive;
  // then 1 to 5 average 3. Shortening to two needs no wait, as 4 and 5 are already kept.
  EXPECT_FALSE(s.currentValue());
  EXPECT_FALSE(s.addValue(true, 4));
  EXPECT_EQ(s.addValue(true, 5), 3.0);
  s.reconfigure(2, SmoothType::sma);
  EXPECT_EQ(s.currentValue(), 4.5);
}

TEST(SmoothingSwitcher, ALiveAddReplacesTheNewestHistoryEntry) {
  SmoothingSwitcher s(3, SmoothType::sma);
  for (double x : {1.0, 2.0, 3.0}) s.addValue(true, x);
  EXPECT_EQ(s.addValue(false, 9), 4.0);
  s.reconfigure(3, SmoothType::wma);
  // The history must hold 1, 2, 9 and not the replaced 3: weights 1, 2, 3 give 32 / 6. Had the
  // live add been appended instead, the replay would see 2, 3, 9.
  EXPECT_DOUBLE_EQ(*s.currentValue(), (1 + 4 + 27) / 6.0);
  // The replayed bar is still the live one.
  EXPECT_DOUBLE_EQ(*s.addValue(false, 3), (1 + 4 + 9) / 6.0);
}

TEST(SmoothingSwitcher, VwmaWithoutVolumesIsTheSimpleAverage) {
  SmoothingSwitcher vwma(4, SmoothType::vwma);
  SmoothingSwitcher sma(4, SmoothType::sma);
  // Without volumes each bar weighs the same, so the weighted mean reduces to the plain one, with
  // the same warm-up.
  for (int i = 1; i <= 20; ++i) EXPECT_TRUE(sameValue(vwma.addValue(true, smoothingSwitcherWave(i)), sma.addValue(true, smoothingSwitcherWave(i))));
}

// Volumes are kept only from the first bar that brings one: a later switch to vwma weighs the bars
// before it 1 and the rest by their volumes, the live bar's last volume included. The switch
// replays the newest five bars, so the reference is a fresh average of those five.
TEST(SmoothingSwitcher, AVwmaSwitchWeighsBarsBeforeTheFirstVolumeOne) {
  constexpr int bars = 30;
  // The replay covers bars 25 to 29. Starting at 0 gives all five a volume, at 27 the last three,
  // at 29 only the newest, and at 30 none, so all weigh 1.
  for (int firstVolumeBar : {0, 27, 29, 30}) {
    SmoothingSwitcher s(5, SmoothType::ema);
    std::vector<std::pair<double, double>> finals;  // value and weight
    for (int i = 0; i < bars; ++i) {
      const double x = smoothingSwitcherWave(i);
      const std::optional<double> volume = i >= firstVolumeBar ? std::optional<double>(volumeAt(i)) : std::nullopt;
      // A first tick without a volume, then the bar's final one.
      s.addValue(true, x + 1);
      // The volume arrives only with the replacement, so it has to be stored for a bar that was
      // opened without one.
      s.addValue(false, x, volume);
      finals.emplace_back(x, volume.value_or(1.0));
    }
    s.reconfigure(5, SmoothType::vwma);
    RollingVWMA direct(5);
    for (int i = bars - 5; i < bars; ++i) {
      const auto& [x, weight] = finals[static_cast<std::size_t>(i)];
      direct.add(VolumeValueInput{true, x, weight});
    }
    EXPECT_TRUE(sameValue(s.currentValue(), direct.currentValue())) << "first volume at bar " << firstVolumeBar;
    // One more bar pushes bar 25 out of the window, which checks that the replayed weights leave
    // together with their values. In the last round this is also the first volume the switcher
    // sees.
    s.addValue(true, 7.0, 40.0);
    direct.add(VolumeValueInput{true, 7.0, 40.0});
    EXPECT_TRUE(sameValue(s.currentValue(), direct.currentValue())) << "first volume at bar " << firstVolumeBar;
  }
}

TEST(SmoothingSwitcher, ACopyContinuesExactlyAndSharesNothing) {
  SmoothingSwitcher source(5, SmoothType::rma);
  for (int i = 1; i <= 30; ++i) source.addValue(true, smoothingSwitcherWave(i));
  // Starts with another kind and length so that the copy has to replace both, not just the values.
  SmoothingSwitcher copy(2, SmoothType::sma);
  copy.copyFrom(source);
  EXPECT_EQ(copy.smoothType(), SmoothType::rma);
  EXPECT_EQ(copy.length(), 5);
  SmoothingSwitcher fresh(5, SmoothType::rma);
  for (int i = 1; i <= 30; ++i) fresh.addValue(true, smoothingSwitcherWave(i));
  for (int i = 31; i <= 40; ++i) {
    // The recursive average is copied with its state, not re-seeded from the last five values.
    EXPECT_TRUE(sameValue(copy.addValue(true, smoothingSwitcherWave(i)), fresh.addValue(true, smoothingSwitcherWave(i))));
  }
  // Rebuilds the state at bar 30; equality shows that the copy's ten further bars did not reach
  // the source.
  SmoothingSwitcher untouched(5, SmoothType::rma);
  for (int i = 1; i <= 30; ++i) untouched.addValue(true, smoothingSwitcherWave(i));
  EXPECT_TRUE(sameValue(source.currentValue(), untouched.currentValue()));
}

TEST(SmoothingSwitcher, ClearRestartsTheWarmUp) {
  SmoothingSwitcher s(3, SmoothType::ema);
  for (double x : {1.0, 2.0, 3.0}) s.addValue(true, x);
  s.clear();
  // State left over from 1, 2, 3 would already give a value here. The average has to be seeded
  // anew, from 10, 20 and 30.
  EXPECT_FALSE(s.addValue(true, 10));
  EXPECT_FALSE(s.addValue(true, 20));
  EXPECT_EQ(s.addValue(true, 30), 20.0);
  EXPECT_EQ(s.smoothType(), SmoothType::ema);
}

TEST(SmoothingSwitcher, AnUnchangedSettingLeavesOnlyTemaWithoutAValue) {
  SmoothingSwitcher tema(1, SmoothType::tema);
  SmoothingSwitcher sma(1, SmoothType::sma);
  tema.addValue(true, 4);
  sma.addValue(true, 4);
  tema.reconfigure(1, SmoothType::tema);
  sma.reconfigure(1, SmoothType::sma);
  // Reconfiguring to the same setting still costs tema its current value, though the next bar
  // brings one back; sma keeps its 4 throughout.
  EXPECT_FALSE(tema.currentValue());
  EXPECT_EQ(sma.currentValue(), 4.0);
  EXPECT_EQ(tema.addValue(true, 5), 5.0);
}

TEST(SmoothingSwitcher, LengthsBelowOneAreClamped) {
  SmoothingSwitcher s(0, SmoothType::sma);
  EXPECT_EQ(s.length(), 1);
  EXPECT_EQ(s.addValue(true, 3), 3.0);
  s.reconfigure(-4, SmoothType::wma);
  EXPECT_EQ(s.length(), 1);
  // The kept 3 fills the clamped window of one, so the new kind has a value at once.
  EXPECT_EQ(s.currentValue(), 3.0);
}

TEST(SmoothingSwitcher, AGapBarIsNotReplayed) {
  SmoothingSwitcher s(3, SmoothType::sma);
  for (double x : {1.0, 2.0, 3.0}) s.addValue(true, x);
  EXPECT_FALSE(s.addValue(true, std::nan("")));
  s.reconfigure(3, SmoothType::ema);
  // The newest bar is still the gap after the switch, so there is no value even though 1, 2 and 3
  // are kept.
  EXPECT_FALSE(s.currentValue());
  // This fills the gap bar rather than overwriting 3: a seed of 2 from 1, 2, 3 moves halfway to 4
  // and gives 3. Replacing the 3 would give 7 / 3.
  EXPECT_EQ(s.addValue(false, 4), 3.0);
  EXPECT_EQ(s.addValue(true, 5), 4.0);
}

}  // namespace
}  // namespace zedevid::testing
