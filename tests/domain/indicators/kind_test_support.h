#pragma once

// Helpers of the indicator kinds' tests: the daily composite series, TTR reference columns, the
// engine's way of building a kind (factory, then `copyWith`), curve values of a computed history,
// hand-made one-minute candles and saved inputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/indicators/indicator.h"
#include "domain/indicators/indicator_factory.h"
#include "support/candle_fixtures.h"
#include "support/ttr_fixtures.h"

namespace zedevid::testing {

inline const std::vector<Candle>& dailyComposite() {
  static const std::vector<Candle> candles = loadDailyComposite();
  return candles;
}

// A stored input as the settings carry it: no group, the value's own kind.
inline InputIndicator saved(const std::string& title, InputValue value) {
  InputType type = InputType::string;
  if (std::holds_alternative<bool>(value)) type = InputType::boolean;
  if (std::holds_alternative<std::int64_t>(value)) type = InputType::integer;
  if (std::holds_alternative<double>(value)) type = InputType::double_;
  if (std::holds_alternative<CandleSource>(value)) type = InputType::candleSource;
  if (std::holds_alternative<SmoothType>(value)) type = InputType::smoothType;
  if (std::holds_alternative<SharedColor>(value)) type = InputType::color;
  return InputIndicator(title, std::nullopt, type, std::move(value));
}

// Built as the engine builds a kind: the factory from the settings, then its copy.
inline std::unique_ptr<Indicator> engineBuild(IndicatorName name, const std::vector<InputIndicator>& inputs = {}) {
  return createIndicator(IndicatorSettings::createDefault(1, name, inputs))->copyWith();
}

inline std::unique_ptr<CandlesFeed> feedOf(const std::vector<Candle>& candles) {
  auto feed = std::make_unique<CandlesFeed>(std::max<std::size_t>(candles.size(), 16));
  if (!candles.empty()) feed->addAll(candles);
  return feed;
}

// The values of `title` over the stored history, oldest candle first.
inline Series curveValues(const Indicator& indicator, std::string_view title) {
  Series out;
  const auto& history = indicator.curvesDataByIndex();
  if (!history) return out;
  for (auto i = static_cast<std::int64_t>(history->length()) - 1; i >= 0; --i) out.push_back(indicator.getValue(i, title));
  return out;
}

// A one-minute candle `minute` minutes after a fixed start.
inline Candle minuteCandle(int minute, double open, double high, double low, double close, double volume = 1.0) {
  const DateTime start = DateTime::utc(2024, 3, 4, 9, 0);
  const DateTime t = start.add(minutes(minute));
  return Candle(t, t.add(minutes(1)), open, high, low, close, volume);
}

// Candles whose open, high, low and close are all `price`.
inline std::vector<Candle> flatCandles(std::size_t count, double price) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(minuteCandle(static_cast<int>(i), price, price, price, price));
  return out;
}

// Each bar from `firstBar` on agrees within `relative` of the larger magnitude plus `absolute`
// (for differences that cancel to almost nothing); both must have a value there. At most five
// mismatches are reported.
inline ::testing::AssertionResult agreesFrom(const Series& expected, const Series& actual, std::size_t firstBar,
                                             double relative = 1e-9, double absolute = 0.0) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "lengths differ: " << expected.size() << " and " << actual.size();
  }
  if (firstBar >= actual.size()) return ::testing::AssertionFailure() << "first bar past the end";
  int failures = 0;
  std::ostringstream message;
  for (std::size_t i = firstBar; i < actual.size() && failures < 5; ++i) {
    if (!expected[i] || !actual[i]) {
      ++failures;
      message << "bar " << i << ": expected " << (expected[i] ? "a value" : "none") << ", got "
              << (actual[i] ? "a value" : "none") << "; ";
      continue;
    }
    const double scale = std::max(std::abs(*expected[i]), std::abs(*actual[i]));
    if (std::abs(*expected[i] - *actual[i]) > relative * scale + absolute) {
      ++failures;
      message << "bar " << i << ": expected " << formatDouble(*expected[i]) << ", got " << formatDouble(*actual[i])
              << "; ";
    }
  }
  if (failures > 0) return ::testing::AssertionFailure() << message.str();
  return ::testing::AssertionSuccess();
}

// The first bar with a value (the length when none has one).
inline std::size_t firstValue(const Series& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i]) return i;
  }
  return s.size();
}

}  // namespace zedevid::testing
