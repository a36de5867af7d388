#pragma once

// Harness subjects for every input shape of the rolling calculators: the value is the candle's
// close, the volume its volume, high and low its range; feed calculators read the newest candle.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {

template <typename Make>
SubjectFactory closeSubject(Make make) {
  return calculatorSubject<ValueCalculation>(
      make, [](ValueCalculation& c, const Candle& k, bool isNew) { c.add(ValueInput{isNew, k.close()}); });
}

template <typename Make>
SubjectFactory closeVolumeSubject(Make make) {
  return calculatorSubject<VolumeValueCalculation>(make, [](VolumeValueCalculation& c, const Candle& k, bool isNew) {
    c.add(VolumeValueInput{isNew, k.close(), k.volume()});
  });
}

template <typename Make>
SubjectFactory highLowSubject(Make make) {
  return calculatorSubject<HighLowCalculation>(
      make, [](HighLowCalculation& c, const Candle& k, bool isNew) { c.add(HighLowInput{k.high(), isNew, k.low()}); });
}

template <typename Make>
SubjectFactory highLowCloseSubject(Make make) {
  return calculatorSubject<HighLowCloseCalculation>(make, [](HighLowCloseCalculation& c, const Candle& k, bool isNew) {
    c.add(HighLowCloseInput{k.close(), k.high(), isNew, k.low()});
  });
}

// The true range reads the newest two candles, so a short feed serves.
inline SubjectFactory atrSubject(int length, SmoothType kind) {
  return feedCalculatorSubject<AverageTrueRange>(
      [length, kind] { return std::make_unique<AverageTrueRange>(length, kind); },
      [](AverageTrueRange& c, const CandlesFeed& feed, bool isNew) { c.add(FeedIndexInput{feed, 0, isNew}); }, 16);
}

inline SubjectFactory percentileNearestRankSubject(int length, double percentage) {
  return calculatorSubject<RollingPercentileNearestRank>(
      [length, percentage] { return std::make_unique<RollingPercentileNearestRank>(length, percentage); },
      [](RollingPercentileNearestRank& c, const Candle& k, bool isNew) { c.add(ValueInput{isNew, k.close()}); });
}

// The first output after each bar of a history pass.
inline std::vector<std::optional<double>> historyValues(const SubjectFactory& factory,
                                                        const std::vector<Candle>& candles) {
  auto s = factory();
  std::vector<std::optional<double>> out;
  out.reserve(candles.size());
  for (const Candle& c : candles) {
    s->add(c, true);
    out.push_back(s->values().front());
  }
  return out;
}

struct NamedSubject {
  std::string name;
  SubjectFactory factory;
};

// Every calculator of the rolling family, with the parameter sets worth running.
std::vector<NamedSubject> allRollingCalculators();

}  // namespace zedevid::testing
