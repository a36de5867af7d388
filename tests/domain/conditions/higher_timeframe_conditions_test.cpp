// A named condition on an indicator of a higher timeframe is asked on that indicator's own candles:
// at a closed base candle, the newest higher-timeframe candle that had closed when the base candle
// opened; at the forming base candle, the forming higher-timeframe candle. The reference is the
// same condition on an engine of the higher timeframe alone, at the candle found here by a scan.

#include <gtest/gtest.h>

#include "domain/candles/candle_resampler.h"
#include "domain/conditions/atomic_condition_factory.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// 15-minute candles from 09:15, so that the first hour is partial.
std::vector<Candle> quarterHours(std::size_t count) {
  std::vector<Candle> out = syntheticCandles(count, 11);
  DateTime open = DateTime::utc(2024, 3, 4, 9, 15);
  for (Candle& c : out) {
    c = Candle(open, open.add(minutes(15)), c.open(), c.high(), c.low(), c.close(), c.volume());
    open = open.add(minutes(15));
  }
  return out;
}

TEST(HigherTimeframeConditions, NamedConditionsReadTheIndicatorsOwnClosedCandles) {
  const std::vector<Candle> base = quarterHours(1200);
  const std::vector<Candle> hours = CandleResampler::resample(base, Resolution::HOUR);
  CandlesFeed hourly;
  hourly.addAll(hours);

  const struct {
    IndicatorName kind;
    std::vector<const char*> names;
  } families[] = {
      {IndicatorName::pivotPointHighLow, {"PivotPointBreakOfStructureBullish", "LastPivotPointIsHigh"}},
      {IndicatorName::qqeMod, {"QqeModIsFirstBlueBar", "QqeModIsFirstRedBar"}},
      {IndicatorName::relativeStrengthIndex, {"ReachedRsiPreviousOversold", "ReachedRsiPreviousOverbought"}},
      {IndicatorName::reversalFinder, {"LastReversalFinderIsLongSignal", "LastReversalFinderIsShortSignal"}},
      {IndicatorName::orderBlockFinder, {"PriceReboundsFromLastBullishOrderBlock", "PriceReboundsFromLastBearishOrderBlock"}},
  };
  for (const auto& family : families) {
    IndicatorSettings settings = IndicatorSettings::createDefault(
        1, family.kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(family.kind));
    FakeConditionEngine reference(hours);
    reference.setIndicators({settings});
    settings.timeframe = Resolution::HOUR;
    FakeConditionEngine engine(base);
    engine.ownResolution = Resolution::MINUTE_15;
    engine.timeframeFeeds[Resolution::HOUR] = &hourly;
    engine.setIndicators({settings});

    int met = 0;
    int asked = 0;
    for (const char* name : family.names) {
      SCOPED_TRACE(name);
      std::vector<ConditionLoadWarning> warnings;
      const auto row =
          atomicRow(name, {{"indicatorId", "1"}, {"value", family.kind == IndicatorName::relativeStrengthIndex
                                                                ? (std::string(name).find("Oversold") != std::string::npos ? "40" : "60")
                                                                : "0"},
                           {"countLookingStartIndex", "3"}});
      const auto here = AtomicConditionFactory::getAtomicCondition(row, engine, &warnings);
      const auto there = AtomicConditionFactory::getAtomicCondition(row, reference, &warnings);
      EXPECT_TRUE(warnings.empty());
      const auto n = static_cast<std::int64_t>(base.size());
      for (std::int64_t i = 0; i < n; ++i) {
        const Candle& candle = engine.feed()[i];
        // The newest hour closed by the candle's open; the forming candle reads the forming hour.
        std::int64_t hour = -1;
        for (std::int64_t h = 0; h < static_cast<std::int64_t>(hourly.length()); ++h) {
          const bool usable = i == 0 ? !hourly[h].openTime().isAfter(candle.openTime())
                                     : !hourly[h].closeTime().isAfter(candle.openTime());
          if (usable) {
            hour = h;
            break;
          }
        }
        const bool expected = hour >= 0 && there->checkAt(hour);
        ASSERT_EQ(here->checkAt(i), expected) << "candle " << i << ", hour " << hour;
        met += expected ? 1 : 0;
        ++asked;
      }
    }
    // Not vacuous: the family is met on some candles and not on others.
    EXPECT_GT(met, 0) << enumName(family.kind);
    EXPECT_LT(met, asked) << enumName(family.kind);
  }
}

}  // namespace
}  // namespace zedevid::testing
