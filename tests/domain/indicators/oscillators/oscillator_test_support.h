#pragma once

// Helpers of the oscillator kinds' tests: a kind computed over the daily composite series or over
// given candles, an input change through the kind's own inputs, and hand-made candles.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../kind_test_support.h"

namespace zedevid::testing::oscillators {

inline constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

inline std::unique_ptr<Indicator> computedOn(const std::vector<Candle>& candles, IndicatorName kind,
                                             const std::vector<InputIndicator>& inputs = {}) {
  auto feed = feedOf(candles);
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(*feed);
  return indicator;
}

inline std::unique_ptr<Indicator> computed(IndicatorName kind, const std::vector<InputIndicator>& inputs = {}) {
  return computedOn(dailyComposite(), kind, inputs);
}

inline void change(Indicator& indicator, const std::string& title, const InputValue& value) {
  for (InputIndicator& in : indicator.inputs()) {
    if (in.title() == title) {
      in.updateValue(value);
      return;
    }
  }
  ADD_FAILURE() << "no input " << title;
}

// A one-minute candle with the given high, low and close (open at the close) and volume.
inline Candle hlcCandle(int minute, double high, double low, double close, double volume = 1.0) {
  return minuteCandle(minute, close, high, low, close, volume);
}

inline ::testing::AssertionResult allAbsent(const Series& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < s.size(); ++i) {
    if (s[i]) return ::testing::AssertionFailure() << "bar " << i << " has a value";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zedevid::testing::oscillators
