// Stored lengths out of range in the oscillator kinds' settings: each is taken as the nearest value
// in range with the one load warning naming the kind and the input, and the kind computes.

#include <gtest/gtest.h>

#include "oscillator_test_support.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

// Gives oscillator kinds lengths outside their range, first through saved settings and then
// through an edit, and checks both what is logged and what is drawn. Each table row builds an
// indicator over the opening candles of the daily composite while stdout and stderr are captured,
// so the text searched holds just what that row's work wrote. The captured text is fetched before
// the next capture begins, because GoogleTest allows one capturer per stream at a time. The curve
// is read afterwards, so a warning followed by an empty result fails too.
TEST(OscillatorLoadWarnings, StoredLengthsOutOfRangeAreTakenInRangeWithAWarning) {
  struct Row {
    IndicatorName kind;
    const char* title;
    InputValue stored;
    const char* curve;
  };
  // The rows storing 5 and 12 show that a positive length can be out of range as well, so a check
  // against zero alone would not satisfy this table.
  const std::vector<Row> rows{
      {IndicatorName::choppinessIndex, "length", std::int64_t{1}, "CHOP"},
      {IndicatorName::choppinessIndex, "length", std::int64_t{-5}, "CHOP"},
      {IndicatorName::stiffness, "movingAverageLength", std::int64_t{0}, "Stiffness"},
      {IndicatorName::stiffness, "stiffnessLength", std::int64_t{-5}, "Stiffness"},
      {IndicatorName::stiffness, "stiffnessSmoothingLength", std::int64_t{0}, "Stiffness"},
      {IndicatorName::directionalLogisticOscillator, "diLength", std::int64_t{0}, "Market Strength"},
      {IndicatorName::directionalLogisticOscillator, "meanLb", std::int64_t{5}, "Market Strength"},
      {IndicatorName::directionalLogisticOscillator, "smoothLen", std::int64_t{12}, "Market Strength"},
  };
  // The composite series must hold at least 500 candles, or the end iterator would run past it.
  // The same 500 bars have to cover the warm-up of the other inputs, which stay at their defaults.
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 500);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(enumName(r.kind)) + " " + r.title);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Building and computing both happen inside the capture, so the warning counts whichever of
    // the two steps writes it.
    auto indicator = computedOn(candles, r.kind, {saved(r.title, r.stored)});
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    // The match stops at "is out of range" because these rows carry no expected value; the number
    // taken is pinned by the next test.
    EXPECT_NE(log.find(std::string("Input '") + r.title + "' of indicator " + std::string(enumName(r.kind)) +
                       " is out of range"),
              std::string::npos)
        << log;
    // An index below the candle count means the curve has a value somewhere in the 500 bars.
    EXPECT_LT(firstValue(curveValues(*indicator, r.curve)), candles.size());
  }
  // Choppiness of length 2 is in range: no warning, and no division by log10(1).
  ::testing::internal::CaptureStderr();
  auto chop = computedOn(candles, IndicatorName::choppinessIndex, {saved("length", std::int64_t{2})});
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("out of range"), std::string::npos);
  const Series values = curveValues(*chop, "CHOP");
  // A division by zero would leave an infinity or NaN that still counts as a present value, hence
  // the check for finiteness. The loop dereferences every bar after the first value, so it relies
  // on the curve having no gaps there.
  for (std::size_t i = firstValue(values); i < values.size(); ++i) EXPECT_TRUE(std::isfinite(*values[i])) << i;
}

// The message names the stored value and the value computed, for inputs without bounds (the kind
// clamps) and for inputs with bounds (the input clamps) alike; a value in range gives no warning.
TEST(OscillatorLoadWarnings, EveryOscillatorNamesTheStoredAndTheTakenValue) {
  // The given and taken values are text because they are matched against the log. The taken text
  // is also parsed back with stoi, so it has to read as an integer.
  struct Row {
    IndicatorName kind;
    const char* title;
    InputValue stored;
    const char* given;
    const char* taken;
    const char* curve;
  };
  // The stored 150 goes over the upper end and is taken as 100; the other rows go under the lower
  // end and are taken as 1. signalSmoothing is stored as the double 0.0 and must still print as
  // plain 0.
  const std::vector<Row> rows{
      {IndicatorName::macd, "fastLength", std::int64_t{0}, "0", "1", "MACD"},
      {IndicatorName::macd, "slowLength", std::int64_t{-5}, "-5", "1", "MACD"},
      {IndicatorName::macd, "signalSmoothing", 0.0, "0", "1", "Signal"},
      {IndicatorName::stochastic, "kLength", std::int64_t{0}, "0", "1", "%K"},
      {IndicatorName::stochastic, "kSmoothing", std::int64_t{-1}, "-1", "1", "%K"},
      {IndicatorName::stochastic, "dSmoothing", std::int64_t{0}, "0", "1", "%D"},
      {IndicatorName::qqeMod, "RSI Length", std::int64_t{0}, "0", "1", "QQE Line"},
      {IndicatorName::qqeMod, "RSI Smoothing", std::int64_t{-3}, "-3", "1", "QQE Line"},
      {IndicatorName::qqeMod, "Length", std::int64_t{0}, "0", "1", "Histo"},
      // A factor of 1 keeps the envelopes on the price, and a correlation over one bar has no value:
      // nothing to draw, but no fault either.
      {IndicatorName::squeezeIndex, "convergenceFactor", std::int64_t{0}, "0", "1", nullptr},
      {IndicatorName::squeezeIndex, "length", std::int64_t{-5}, "-5", "1", nullptr},
      {IndicatorName::waveTrend, "Channel Length", std::int64_t{0}, "0", "1", "WT1"},
      {IndicatorName::waveTrend, "Average Length", std::int64_t{-2}, "-2", "1", "WT1"},
      {IndicatorName::rex, "Smoothing length", std::int64_t{0}, "0", "1", "REX"},
      {IndicatorName::rex, "Signal smoothing length", std::int64_t{-1}, "-1", "1", "Signal"},
      {IndicatorName::DMI, "adxSmoothing", std::int64_t{0}, "0", "1", "ADX"},
      {IndicatorName::DMI, "diLength", std::int64_t{-5}, "-5", "1", "DI Plus"},
      {IndicatorName::ADX, "DI Length", std::int64_t{0}, "0", "1", "DIPlus"},
      {IndicatorName::relativeStrengthIndex, "rsiLength", std::int64_t{0}, "0", "1", "RSI"},
      {IndicatorName::relativeStrengthIndex, "rsiLength", std::int64_t{150}, "150", "100", "RSI"},
      {IndicatorName::awesomeOscillator, "slowLength", std::int64_t{-5}, "-5", "1", "AO"},
      {IndicatorName::stochasticRsi, "stochLength", std::int64_t{0}, "0", "1", "K"},
      {IndicatorName::cci, "length", std::int64_t{0}, "0", "1", "CCI"},
      {IndicatorName::williamsR, "length", std::int64_t{-5}, "-5", "1", "%R"},
      {IndicatorName::roc, "length", std::int64_t{0}, "0", "1", "ROC"},
      {IndicatorName::mfi, "length", std::int64_t{0}, "0", "1", "MFI"},
      {IndicatorName::squeezeMomentum, "KC Length", std::int64_t{0}, "0", "1", "Squeeze Momentum"},
      {IndicatorName::schaffTrendCycle, "Cycle Length", std::int64_t{0}, "0", "1", "STC"},
      {IndicatorName::tsi, "longLength", std::int64_t{0}, "0", "1", "TSI"},
      {IndicatorName::chandeMo, "length", std::int64_t{-5}, "-5", "1", "Chande MO"},
      {IndicatorName::fisherTransform, "length", std::int64_t{0}, "0", "1", "FisherTransform"},
      {IndicatorName::aroon, "length", std::int64_t{0}, "0", "1", "Aroon Up"},
      {IndicatorName::vortexIndicator, "length", std::int64_t{0}, "0", "1", "VI+"},
  };
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 300);
  for (const Row& r : rows) {
    // The closing full stop matters: without it, "taken as 1" would also be found inside "taken as
    // 100".
    const std::string message = std::string("Input '") + r.title + "' of indicator " + std::string(enumName(r.kind)) +
                                " is out of range: " + r.given + " is taken as " + r.taken + ".";
    SCOPED_TRACE(message);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Rows without a curve are still computed here, so a throw during the computation fails them
    // too.
    auto indicator = computedOn(candles, r.kind, {saved(r.title, r.stored)});
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(message), std::string::npos) << log;
    if (r.curve != nullptr) {
      EXPECT_LT(firstValue(curveValues(*indicator, r.curve)), candles.size());
    }

    // The same value in range warns of nothing.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The nearest value in range is itself the limit, so this proves that the limit counts as
    // inside: 100 for rsiLength is accepted where 150 was not. The indicator is dropped, since its
    // log is what is examined.
    computedOn(candles, r.kind, {saved(r.title, std::int64_t{std::stoi(r.taken)})});
    const std::string quiet = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    // Other log text is allowed; just the range warning must be absent.
    EXPECT_EQ(quiet.find("out of range"), std::string::npos) << quiet;
  }
}

// An edit below range is taken in range with the same warning, and the kind computes as if the
// value in range had been set.
TEST(OscillatorLoadWarnings, AnEditBelowRangeComputesAsTheValueTaken) {
  // No stored or taken value is listed because the edit is 0 and the value taken is 1 for each of
  // these rows.
  struct Row {
    IndicatorName kind;
    const char* title;
    const char* curve;
  };
  const std::vector<Row> rows{
      {IndicatorName::macd, "fastLength", "MACD"},
      {IndicatorName::stochastic, "kLength", "%K"},
      {IndicatorName::squeezeIndex, "length", "PSI"},
      {IndicatorName::rex, "Smoothing length", "REX"},
      {IndicatorName::DMI, "diLength", "DI Plus"},
  };
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 300);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(enumName(r.kind)) + " " + r.title);
    auto feed = feedOf(candles);
    // Built with default settings, so after the edit it differs from the reference below in
    // nothing but the one input.
    auto edited = engineBuild(r.kind, {});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The log is read before any candle is computed, so the warning has to come from the edit
    // itself and not from a later computation.
    change(*edited, r.title, std::int64_t{0});
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    // The pattern starts at the quote that closes the input's name; the trace above supplies the
    // title when a row fails.
    EXPECT_NE(log.find("' of indicator " + std::string(enumName(r.kind)) + " is out of range: 0 is taken as 1."),
              std::string::npos)
        << log;
    // The copy is what gets computed, so the value taken by the edit must also survive copyWith.
    auto copy = edited->copyWith();
    copy->initCurvesData(*feed);
    // The reference reaches the value 1 by the other route, as a saved setting present from the
    // start.
    auto one = computedOn(candles, r.kind, {saved(r.title, std::int64_t{1})});
    const Series got = curveValues(*copy, r.curve);
    const Series want = curveValues(*one, r.curve);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Presence is asserted first because the comparison below dereferences both sides. For
      // squeezeIndex a length of 1 draws nothing, as the table above notes, so there the agreement
      // is that both curves are empty.
      ASSERT_EQ(got[i].has_value(), want[i].has_value()) << i;
      if (got[i]) {
        EXPECT_DOUBLE_EQ(*got[i], *want[i]) << i;
      }
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
