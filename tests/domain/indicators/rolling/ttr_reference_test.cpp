// Values after warm-up against R's TTR package (tests/fixtures/ttr, written by generate.R there).
// Where the two differ by convention, the comparison starts once the difference has decayed below
// the tolerance, and the comment says why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "calculator_subjects.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/indicators/rolling/adaptive_moving_averages.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "support/candle_fixtures.h"
#include "support/ttr_fixtures.h"

namespace zedevid::testing {
namespace {

constexpr double kRelativeTolerance = 1e-9;

const std::vector<Candle>& ttrReferenceSeries() {
  static const std::vector<Candle> candles = loadDailyComposite();
  return candles;
}

struct ReferenceCase {
  std::string name;     // test name
  std::string fixture;  // file name without .csv
  SubjectFactory factory;
  std::size_t firstBar;  // first bar compared (0 = oldest)
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

template <typename Make>
ReferenceCase value(std::string name, std::string fixture, Make make, std::size_t firstBar) {
  return {std::move(name), std::move(fixture), closeSubject(make), firstBar};
}

std::vector<ReferenceCase> ttrReferenceCases() {
  std::vector<ReferenceCase> all{
      value("Sum", "sum_20", [] { return std::make_unique<RollingSum>(20); }, 19),
      value("Sma", "sma_20", [] { return std::make_unique<RollingSMA>(20); }, 19),
      value("Wma", "wma_10", [] { return std::make_unique<RollingWMA>(10); }, 9),
      {"Vwma", "vwma_20", closeVolumeSubject([] { return std::make_unique<RollingVWMA>(20); }), 19},
      value("Swma", "swma", [] { return std::make_unique<RollingSwma>(); }, 3),
      // TTR places the peak of the weights at floor(offset x (n - 1)), we at offset x (n - 1)
      // itself; for 21 bars both are 17.
      value("Alma", "alma_21", [] { return std::make_unique<RollingALMA>(21, 0.85, 6.0); }, 20),
      // Our outer average takes the raw input while the inner one warms up, so its first values
      // (from bar 5) mix raw and averaged inputs; from bar 9 its window holds averages only.
      value("Tma", "tma_10", [] { return std::make_unique<RollingTma>(LengthConfig{10}); }, 9),
      value("HighestHigh", "max_20", [] { return std::make_unique<RollingHighestHigh>(20); }, 19),
      value("LowestLow", "min_20", [] { return std::make_unique<RollingLowestLow>(20); }, 19),
      value("Tenkan", "tenkan_9", [] { return std::make_unique<RollingTenkan>(9); }, 8),
      {"KijunV2", "kijunv2_26_3", highLowSubject([] { return std::make_unique<RollingKijunV2>(KijunV2Config{3, 26}); }),
       25},
      value("Ema", "ema_20", [] { return std::make_unique<RollingEMA>(20); }, 19),
      value("Wilder", "rma_14", [] { return std::make_unique<RunningMovingAverage>(14); }, 13),
      // TTR seeds the second EMA from the first EMA's values only; ours takes the raw input while
      // the first EMA warms up. The seeds differ by about 1 % and decay by 9 / 11 a bar.
      value("Dema", "dema_10", [] { return std::make_unique<RollingDema>(LengthConfig{10}); }, 400),
      // The zero-lag EMA is 2 x EMA - EMA(EMA) with a second EMA seeded mostly from zeros: after
      // that seed has decayed it is TTR's DEMA.
      value("Zema", "dema_10",
            [] {
              auto z = std::make_unique<RollingZema>();
              z->reconfigure(LengthConfig{10});
              return z;
            },
            400),
      value("Tema", "tema_10", [] { return std::make_unique<RollingTEMA>(10); }, 27),
      // TTR takes trunc(n / 2) and trunc(sqrt(n)) where we take n / 2 and round(sqrt(n)): equal
      // for 16.
      value("Hma", "hma_16", [] { return std::make_unique<RollingHMA>(16); }, 18),
      value("Ehma", "ehma_16", [] { return std::make_unique<RollingEHMA>(16); }, 18),
      value("Thma", "thma_12", [] { return std::make_unique<RollingTHMA>(12); }, 22),
      // TTR gives no true range for the oldest bar (no previous close), so its ATR seeds from bars
      // 2 to 15 where ours seeds from bars 1 to 14 with high - low as the first true range. The
      // seed difference decays by 13 / 14 a bar.
      {"Atr", "atr_14", atrSubject(14, SmoothType::rma), 700},
      {"AtrThroughTheSwitcher", "rma_14",
       closeVolumeSubject([] { return std::make_unique<SmoothingSwitcher>(14, SmoothType::rma); }), 13},
      // TTR computes 100 x up / (up + down), we 100 - 100 / (1 + up / down); a flat window (both
      // 0) is NaN there and 100 here (none occurs in this series).
      value("Rsi", "rsi_14", [] { return std::make_unique<RollingRsi>(14); }, 14),
      // Ours has a value from the first bar (the deviation of the values seen so far).
      value("PopulationStDev", "stdev_20", [] { return std::make_unique<RollingStDev>(20); }, 19),
      // TTR's discrete ROC is x / base - 1, ours (x - base) / base x 100.
      value("RateOfChange", "roc_10", [] { return std::make_unique<RollingROC>(10); }, 10),
      // Ours ranks the partial window from the first bar; TTR needs a full one.
      value("PercentileRank", "percentrank_20", [] { return std::make_unique<RollingPercentileRank>(20); }, 19),
      {"NearestRankMedian", "median_21", percentileNearestRankSubject(21, 50), 20},
  };
  return all;
}

class TtrReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(TtrReference, AgreesAfterWarmUp) {
  const ReferenceCase& c = GetParam();
  const auto expected = loadTtrColumn(c.fixture);
  const auto actual = historyValues(c.factory, ttrReferenceSeries());
  ASSERT_EQ(expected.size(), actual.size());
  ASSERT_LT(c.firstBar, actual.size());
  int failures = 0;
  for (std::size_t i = c.firstBar; i < actual.size() && failures < 5; ++i) {
    if (!expected[i] || !actual[i]) {
      ++failures;
      ADD_FAILURE() << "bar " << i << ": TTR " << (expected[i] ? "has" : "has no") << " value, ours "
                    << (actual[i] ? "has" : "has none");
      continue;
    }
    const double scale = std::max(std::abs(*expected[i]), std::abs(*actual[i]));
    if (std::abs(*expected[i] - *actual[i]) > kRelativeTolerance * scale) {
      ++failures;
      ADD_FAILURE() << "bar " << i << ": TTR " << formatDouble(*expected[i]) << ", ours " << formatDouble(*actual[i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Calculators, TtrReference, ::testing::ValuesIn(ttrReferenceCases()),
                         [](const auto& info) { return info.param.name; });

TEST(TtrReference, TrueRangeFromTheSecondBar) {
  // TTR has no true range for the oldest bar; ours is its high - low.
  const auto expected = loadTtrColumn("tr");
  CandlesFeed feed(ttrReferenceSeries().size());
  feed.addAll(ttrReferenceSeries());
  const auto n = static_cast<std::int64_t>(feed.length());
  ASSERT_EQ(expected.size(), feed.length());
  EXPECT_FALSE(expected[0].has_value());
  EXPECT_EQ(AverageTrueRange::trueRange(feed, n - 1), ttrReferenceSeries()[0].high() - ttrReferenceSeries()[0].low());
  for (std::int64_t bar = 1; bar < n; ++bar) {
    ASSERT_TRUE(expected[static_cast<std::size_t>(bar)]);
    // Both take the largest of three differences of the same prices: equal to the last bit.
    ASSERT_EQ(*expected[static_cast<std::size_t>(bar)], AverageTrueRange::trueRange(feed, n - 1 - bar)) << bar;
  }
}

TEST(TtrReference, AtrAndDemaConventionsDifferDuringTheirSeeds) {
  // The documented seed differences are real: just after warm-up the two disagree.
  const auto atr = historyValues(atrSubject(14, SmoothType::rma), ttrReferenceSeries());
  const auto ttrAtr = loadTtrColumn("atr_14");
  ASSERT_TRUE(atr[14] && ttrAtr[14]);
  EXPECT_GT(std::abs(*atr[14] - *ttrAtr[14]), 1e-6 * *ttrAtr[14]);

  const auto dema = historyValues(closeSubject([] { return std::make_unique<RollingDema>(LengthConfig{10}); }), ttrReferenceSeries());
  const auto ttrDema = loadTtrColumn("dema_10");
  ASSERT_TRUE(dema[30] && ttrDema[30]);
  EXPECT_GT(std::abs(*dema[30] - *ttrDema[30]), 1e-9 * *ttrDema[30]);
}

}  // namespace
}  // namespace zedevid::testing
