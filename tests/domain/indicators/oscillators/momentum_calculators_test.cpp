// The MACD, Awesome Oscillator and REX calculators: the shared rolling properties (with non-finite
// ticks), their warm-up and reconfiguration, and their values against the published formulas
// computed here without the calculators.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "../kind_test_support.h"
#include "domain/indicators/oscillators/momentum_calculators.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

// A calculator with several outputs, fed one record per candle by `Feed`.
template <typename Calc, typename Feed, typename Read>
class MultiSubject final : public RollingSubject {
 public:
  // The calculator is moved in with whatever state it has; the two callables are copied and adapt
  // its own input record and outputs to the common interface.
  MultiSubject(Calc calc, Feed feed, Read read) : calc_(std::move(calc)), feed_(feed), read_(read) {}
  // The flag is passed on unchanged: true opens a new bar, false replaces the values of the bar
  // that is still open.
  void add(const Candle& candle, bool isNewCandle) override { feed_(calc_, candle, isNewCandle); }
  // Outputs are read in a fixed order and may be absent during warm-up, so a subject shows when a
  // value appears as well as what it is.
  Values values() const override { return read_(calc_); }
  void clear() override { calc_.clear(); }
  // Copies the calculator with its present state. For the clone to go its own way, copying a Calc
  // must not leave the two sharing state.
  std::unique_ptr<RollingSubject> clone() const override { return std::make_unique<MultiSubject>(*this); }

 private:
  Calc calc_;
  Feed feed_;
  Read read_;
};

// Calc has to be named by the caller, since it cannot be deduced from a lambda passed as a
// std::function; Feed and Read are deduced.
template <typename Calc, typename Feed, typename Read>
SubjectFactory multiSubject(std::function<Calc()> make, Feed feed, Read read) {
  // The captures are by value because the factory outlives this call. make() runs on each call of
  // the factory, so each subject starts with a calculator of its own.
  return [make, feed, read]() -> std::unique_ptr<RollingSubject> {
    return std::make_unique<MultiSubject<Calc, Feed, Read>>(make(), feed, read);
  };
}

// The order is fast, signal, slow, as in the RollingMacd constructor. All three are ints, so a
// swapped pair would compile and simply test other lengths: the usual 12, 26, 9 is written 12, 9,
// 26.
SubjectFactory macdSubject(int fast, int signal, int slow) {
  return multiSubject<RollingMacd>(
      [=] { return RollingMacd(fast, signal, slow); },
      [](RollingMacd& c, const Candle& k, bool isNew) { c.add(ValueInput{isNew, k.close()}); },
      [](const RollingMacd& c) { return Values{c.macdLine(), c.signalLine(), c.histogram()}; });
}

// The previous value is an output here as well, so the harness also sees whether live ticks leave
// the finished bar's value alone.
SubjectFactory aoSubject(int fast, int slow) {
  return multiSubject<RollingAwesomeOscillator>(
      [=] { return RollingAwesomeOscillator(fast, slow); },
      [](RollingAwesomeOscillator& c, const Candle& k, bool isNew) { c.add(HighLowInput{k.high(), isNew, k.low()}); },
      [](const RollingAwesomeOscillator& c) { return Values{c.currentValue(), c.previousValue()}; });
}

SubjectFactory rexSubject(RexConfig config) {
  return multiSubject<RollingRex>(
      [=] {
        // The calculator is made with its default configuration and then reconfigured before any
        // candle, so these cases also cover reconfiguring an empty one.
        RollingRex r;
        r.reconfigure(config);
        return r;
      },
      [](RollingRex& c, const Candle& k, bool isNew) {
        c.add(RexInput{k.close(), k.high(), isNew, k.low(), k.open()});
      },
      [](const RollingRex& c) { return Values{c.rex(), c.sig()}; });
}

// Holds a factory, not a finished subject, so that nothing is computed while the test parameters
// are being set up.
struct MomentumCalculatorsCase {
  std::string name;
  SubjectFactory factory;
};

// Prints the case by name; the factory inside it has no readable form.
void PrintTo(const MomentumCalculatorsCase& c, std::ostream* os) { *os << c.name; }

class MomentumCalculatorProperties : public ::testing::TestWithParam<MomentumCalculatorsCase> {};

// Non-finite ticks are switched on here, so the properties must also hold when a live tick carries
// no usable number. The report describes what failed, which a bare true or false would not.
TEST_P(MomentumCalculatorProperties, HoldOnTheDailyCompositeWithLiveTicks) {
  HarnessOptions options;
  options.ticks.nonFiniteTicks = true;
  const HarnessReport report = checkRollingProperties(GetParam().factory, dailyComposite(), options);
  EXPECT_TRUE(report.ok()) << report.describe();
}

// Besides the usual lengths there is a short MACD, and a REX with two different averages and two
// different lengths, where mixing up the two would show.
INSTANTIATE_TEST_SUITE_P(
    Calculators, MomentumCalculatorProperties,
    ::testing::Values(MomentumCalculatorsCase{"Macd", macdSubject(12, 9, 26)}, MomentumCalculatorsCase{"MacdShort", macdSubject(3, 2, 5)},
                      MomentumCalculatorsCase{"AwesomeOscillator", aoSubject(5, 34)},
                      MomentumCalculatorsCase{"Rex", rexSubject(RexConfig{SmoothType::sma, SmoothType::sma, 14, 14})},
                      MomentumCalculatorsCase{"RexEmaTema", rexSubject(RexConfig{SmoothType::ema, SmoothType::tema, 9, 5})}),
    [](const auto& info) { return info.param.name; });

// ---- Published formulas, computed directly ----

// Mean of values[i - n + 1 .. i], absent before n values.
Series directSma(const std::vector<double>& values, int n) {
  Series out(values.size());
  // Starts at the first full window. For n = 3 and values 1, 2, 3, 4 the results are absent,
  // absent, 2, 3. With fewer than n values the loop does not run and the whole series stays
  // absent.
  for (std::size_t i = static_cast<std::size_t>(n) - 1; i < values.size(); ++i) {
    double sum = 0;
    // Each window is summed afresh, so no rounding is carried from one bar to the next as it could
    // be in a running sum.
    for (std::size_t k = i + 1 - n; k <= i; ++k) sum += values[k];
    out[i] = sum / n;
  }
  return out;
}

// Feeds the calculator bar by bar and compares it with two plain averages of the same medians, so
// the reference shares no code with what it checks.
TEST(AwesomeOscillator, IsTheFastMinusTheSlowAverageOfTheMedianPrice) {
  std::vector<double> medians;
  for (const Candle& c : dailyComposite()) medians.push_back((c.high() + c.low()) / 2);
  const Series fast = directSma(medians, 5);
  const Series slow = directSma(medians, 34);
  RollingAwesomeOscillator ao(5, 34);
  Series expected;
  Series actual;
  for (std::size_t i = 0; i < medians.size(); ++i) {
    const Candle& c = dailyComposite()[i];
    ao.add(HighLowInput{c.high(), true, c.low()});
    actual.push_back(ao.currentValue());
    // Both averages must be present. The slow one needs 34 medians, so the expected series starts
    // at index 33 although the fast one starts at 4.
    expected.push_back(fast[i] && slow[i] ? std::optional<double>(*fast[i] - *slow[i]) : std::nullopt);
  }
  EXPECT_EQ(firstValue(actual), 33u);
  // The difference of two averages of prices in the hundreds: compared to a billionth of a unit.
  EXPECT_TRUE(agreesFrom(expected, actual, 33, 1e-9, 1e-9));
}

// The signal is an average of REX values, not of bar values, so the reference is built in two
// passes, each with a warm-up of 13 bars.
TEST(Rex, IsTheSmoothedBarValueAndItsSmoothedSignal) {
  std::vector<double> bars;
  for (const Candle& c : dailyComposite()) bars.push_back(3 * c.close() - c.open() - c.high() - c.low());
  const Series rexExpected = directSma(bars, 14);
  std::vector<double> rexValues;
  for (const auto& v : rexExpected) {
    // The absent values at the front are dropped, because directSma takes plain numbers. As a
    // result rexValues[0] belongs to candle 13.
    if (v) rexValues.push_back(*v);
  }
  const Series sigTail = directSma(rexValues, 14);
  RollingRex rex;
  Series rexActual;
  Series sigActual;
  Series sigExpected(bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Candle& c = dailyComposite()[i];
    rex.add(RexInput{c.close(), c.high(), true, c.low(), c.open()});
    rexActual.push_back(rex.rex());
    sigActual.push_back(rex.sig());
    // Moves the signal back to candle positions. Its first value is sigTail[13], which lands on
    // candle 26. The guard also keeps the unsigned i - 13 from wrapping around.
    if (i >= 13) sigExpected[i] = sigTail[i - 13];
  }
  // Bar values cancel to almost nothing on quiet days: compared to a billionth of a price unit.
  EXPECT_TRUE(agreesFrom(rexExpected, rexActual, 13, 1e-9, 1e-9));
  EXPECT_EQ(firstValue(sigActual), 26u);
  EXPECT_TRUE(agreesFrom(sigExpected, sigActual, 26, 1e-9, 1e-9));
}

// ---- Warm-up and reconfiguration ----

TEST(Macd, LineFromTheSlowLengthAndSignalAfterItsOwnLength) {
  RollingMacd macd(12, 9, 26);
  Series line;
  Series signal;
  Series histogram;
  for (const Candle& c : dailyComposite()) {
    macd.add(ValueInput{true, c.close()});
    line.push_back(macd.macdLine());
    signal.push_back(macd.signalLine());
    histogram.push_back(macd.histogram());
    // At 33 candles the line exists but the signal has only 8 of its 9 values, so the calculator
    // is not yet initialised; the 34th candle completes it.
    if (line.size() == 33) {
      EXPECT_FALSE(macd.isInitialized());
    } else if (line.size() == 34) {
      EXPECT_TRUE(macd.isInitialized());
    }
  }
  EXPECT_EQ(firstValue(line), 25u);
  EXPECT_EQ(firstValue(signal), 33u);
  EXPECT_EQ(firstValue(histogram), 33u);
  // Index 100 is well past the warm-up, so the three optionals can be dereferenced.
  EXPECT_DOUBLE_EQ(*histogram[100], *line[100] - *signal[100]);
}

TEST(Macd, ChangingOnlyTheSignalLengthKeepsTheFastAndSlowAverages) {
  const auto& candles = dailyComposite();
  RollingMacd changed(12, 9, 26);
  for (std::size_t i = 0; i < 200; ++i) changed.add(ValueInput{true, candles[i].close()});
  const std::optional<double> lineBefore = changed.macdLine();
  // The config order is fast, signal, slow: only the signal goes from 9 to 5. The outputs are
  // emptied until the next candle, even though the two price averages live on.
  changed.reconfigure(MacdConfig{12, 5, 26});
  EXPECT_FALSE(changed.macdLine());
  EXPECT_FALSE(changed.signalLine());
  changed.add(ValueInput{true, candles[200].close()});

  // The reference sees the same bars with the fast and slow averages never reset.
  RollingMacd reference(12, 9, 26);
  for (std::size_t i = 0; i <= 200; ++i) reference.add(ValueInput{true, candles[i].close()});
  ASSERT_TRUE(lineBefore);
  // Equal to the last bit after a single candle. Had the slow average been reset, it would need 26
  // candles before there was a line at all.
  EXPECT_EQ(changed.macdLine(), reference.macdLine());
  EXPECT_FALSE(changed.signalLine());  // the new signal needs 5 values
  // Candle 200 gave the new signal its first value; 201 to 204 bring it to five.
  for (std::size_t i = 201; i < 205; ++i) changed.add(ValueInput{true, candles[i].close()});
  EXPECT_TRUE(changed.signalLine());

  // Unchanged lengths change nothing.
  const MacdOutput before = changed.currentValue();
  // A reset would empty the signal, so finding the same value again shows that the call did
  // nothing.
  changed.reconfigure(MacdConfig{12, 5, 26});
  EXPECT_EQ(changed.currentValue().signalLine, before.signalLine);
}

// 34 candles give exactly one value, so there is no previous bar yet; the 35th candle turns that
// value into the previous one.
TEST(AwesomeOscillator, FirstValueHasNoPreviousAndLiveUpdatesKeepThePreviousBar) {
  RollingAwesomeOscillator ao(5, 34);
  const auto& candles = dailyComposite();
  for (std::size_t i = 0; i < 34; ++i) ao.add(HighLowInput{candles[i].high(), true, candles[i].low()});
  ASSERT_TRUE(ao.currentValue());
  EXPECT_FALSE(ao.previousValue());
  ao.add(HighLowInput{candles[34].high(), true, candles[34].low()});
  const std::optional<double> previous = ao.previousValue();
  ASSERT_TRUE(previous);
  for (double shift : {1.0, -2.0, 0.5}) {
    // High and low move together, so the median moves by the whole shift. The shifts start from
    // the stored candle and do not add up.
    ao.add(HighLowInput{candles[34].high() + shift, false, candles[34].low() + shift});
    EXPECT_EQ(ao.previousValue(), previous);
  }
  ao.reconfigure(AwesomeOscillatorConfig{5, 34});
  EXPECT_TRUE(ao.currentValue()) << "unchanged lengths keep the state";
  // Changing one of the two lengths is enough to drop both outputs.
  ao.reconfigure(AwesomeOscillatorConfig{4, 34});
  EXPECT_FALSE(ao.currentValue());
  EXPECT_FALSE(ao.previousValue());
}

TEST(Rex, BarValueIsThreeClosesLessOpenHighAndLow) {
  RollingRex rex;
  // With both lengths 1 nothing is smoothed, so REX and its signal are the bar value itself.
  // RexInput takes close, high, flag, low, open.
  rex.reconfigure(RexConfig{SmoothType::sma, SmoothType::sma, 1, 1});
  // The close equals the mean of open, high and low: a bar value of 0.
  rex.add(RexInput{2.0, 3.0, true, 1.0, 2.0});
  EXPECT_EQ(rex.rex(), 0.0);
  // 3 * 3 - 1 - 3 - 1 = 4.
  rex.add(RexInput{3.0, 3.0, true, 1.0, 1.0});
  EXPECT_EQ(rex.rex(), 4.0);
  EXPECT_EQ(rex.sig(), 4.0);
}

// 40 candles are past the 27 the signal needs, so both outputs exist before the change. One candle
// after it they must exist again; an emptied signal average of 14 could not be refilled by a
// single candle.
TEST(Rex, ReconfiguringReplaysInsteadOfClearing) {
  RollingRex rex;
  const auto& candles = dailyComposite();
  for (std::size_t i = 0; i < 40; ++i) {
    const Candle& c = candles[i];
    rex.add(RexInput{c.close(), c.high(), true, c.low(), c.open()});
  }
  ASSERT_TRUE(rex.sig());
  rex.reconfigure(RexConfig{SmoothType::ema, SmoothType::sma, 10, 14});
  const Candle& c = candles[40];
  rex.add(RexInput{c.close(), c.high(), true, c.low(), c.open()});
  EXPECT_TRUE(rex.rex()) << "the REX average was rebuilt from its window";
  EXPECT_TRUE(rex.sig());
  // clear, unlike reconfigure, drops the outputs.
  rex.clear();
  EXPECT_FALSE(rex.rex());
  EXPECT_FALSE(rex.sig());
}

}  // namespace
}  // namespace zedevid::testing
