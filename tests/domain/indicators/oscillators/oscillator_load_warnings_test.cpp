// Stored lengths out of range in the oscillator kinds' settings: each is taken as the nearest value
// in range with the one load warning naming the kind and the input, and the kind computes.

#include <gtest/gtest.h>

#include "oscillator_test_support.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

TEST(OscillatorLoadWarnings, StoredLengthsOutOfRangeAreTakenInRangeWithAWarning) {
  struct Row {
    IndicatorName kind;
    const char* title;
    InputValue stored;
    const char* curve;
  };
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
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 500);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(enumName(r.kind)) + " " + r.title);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto indicator = computedOn(candles, r.kind, {saved(r.title, r.stored)});
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("Input '") + r.title + "' of indicator " + std::string(enumName(r.kind)) +
                       " is out of range"),
              std::string::npos)
        << log;
    EXPECT_LT(firstValue(curveValues(*indicator, r.curve)), candles.size());
  }
  // Choppiness of length 2 is in range: no warning, and no division by log10(1).
  ::testing::internal::CaptureStderr();
  auto chop = computedOn(candles, IndicatorName::choppinessIndex, {saved("length", std::int64_t{2})});
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("out of range"), std::string::npos);
  const Series values = curveValues(*chop, "CHOP");
  for (std::size_t i = firstValue(values); i < values.size(); ++i) EXPECT_TRUE(std::isfinite(*values[i])) << i;
}

}  // namespace
}  // namespace zedevid::testing
