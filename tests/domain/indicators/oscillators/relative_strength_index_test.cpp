#include "domain/indicators/oscillators/relative_strength_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/indicators/indicator_factory.h"
#include "domain/indicators/rolling/mean_deviation.h"
#include "domain/models/indicators/defaults/default_inputs.h"
#include "support/candle_fixtures.h"
#include "support/indicator_harness.h"
#include "support/ttr_fixtures.h"

namespace zedevid {
namespace {

using testing::IndicatorHarness;
using testing::IndicatorHarnessOptions;
using testing::loadTtrColumn;

const std::vector<Candle>& daily() {
  static const std::vector<Candle> candles = testing::loadDailyComposite();
  return candles;
}

// The kind's default inputs with some values replaced by title.
std::vector<InputIndicator> inputsWith(std::initializer_list<std::pair<const char*, InputValue>> changes) {
  std::vector<InputIndicator> inputs = defaultInputsFor(IndicatorName::relativeStrengthIndex);
  for (const auto& [title, value] : changes) {
    bool found = false;
    for (InputIndicator& in : inputs) {
      if (in.title() == title) {
        in.updateValue(value);
        found = true;
      }
    }
    EXPECT_TRUE(found) << title;
  }
  return inputs;
}

// As the engine builds the kind from the catalogue's defaults.
std::unique_ptr<RelativeStrengthIndex> engineBuildRsi() {
  return RelativeStrengthIndex::make(1, defaultInputsFor(IndicatorName::relativeStrengthIndex));
}

std::unique_ptr<RelativeStrengthIndex> rsiWith(std::initializer_list<std::pair<const char*, InputValue>> changes = {}) {
  return RelativeStrengthIndex::make(1, inputsWith(changes));
}

const std::set<std::string> kMarkTitles{"Regular Bullish", "Regular Bullish Label", "Regular Bearish",
                                        "Regular Bearish Label"};

// Oldest-first values of one plot title.
std::vector<std::optional<double>> series(const Indicator& indicator, std::string_view title) {
  std::vector<std::optional<double>> out;
  const auto& h = indicator.curvesDataByIndex();
  for (auto i = static_cast<std::int64_t>(h->length()) - 1; i >= 0; --i) out.push_back(indicator.getValue(i, title));
  return out;
}

Candle bar(std::int64_t minute, double high, double low, double close) {
  const DateTime open = DateTime::utc(2024, 3, 4).add(minutes(minute));
  return Candle(open, open.add(minutes(1)), close, high, low, close, 100);
}

// ---- Shared properties ----

struct HarnessCase {
  const char* name;
  std::function<std::unique_ptr<Indicator>()> make;
};

class RsiHarness : public ::testing::TestWithParam<HarnessCase> {};

TEST_P(RsiHarness, IsCausalLiveExactAndRecomputable) {
  IndicatorHarnessOptions options;
  // The marks are written into the pivot candle `lookbackRight` candles later, by design.
  options.retroactiveTitles = kMarkTitles;
  const IndicatorHarness harness(GetParam().make, daily(), options);
  EXPECT_TRUE(harness.checkCausality());
  EXPECT_TRUE(harness.checkLiveReplacement());
  EXPECT_TRUE(harness.checkRecompute());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RsiHarness,
    ::testing::Values(HarnessCase{"DefaultInputs", [] { return std::unique_ptr<Indicator>(rsiWith()); }},
                      HarnessCase{"NoSavedInputs",
                                  [] { return std::unique_ptr<Indicator>(RelativeStrengthIndex::make(1, {})); }},
                      HarnessCase{"AsymmetricPivotsAndEma",
                                  [] {
                                    return std::unique_ptr<Indicator>(
                                        rsiWith({{"lookbackLeft", std::int64_t{10}},
                                                 {"lookbackRight", std::int64_t{3}},
                                                 {"rangeLower", std::int64_t{1}},
                                                 {"smoothType", SmoothType::ema},
                                                 {"candleSource", CandleSource::hlc3}}));
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Values against TTR ----

TEST(RelativeStrengthIndex, MatchesTtrAfterWarmUpAndIsAbsentBefore) {
  auto feed = testing::makeFeed(daily());
  auto rsi = rsiWith();
  rsi->initCurvesData(*feed);
  struct Curve {
    const char* title;
    const char* fixture;
    std::size_t firstBar;
  };
  for (const Curve& c : {Curve{"RSI", "rsi_14", 14}, Curve{"SMA RSI", "rsi_sma_14_14", 27}}) {
    const auto expected = loadTtrColumn(c.fixture);
    const auto actual = series(*rsi, c.title);
    ASSERT_EQ(expected.size(), actual.size()) << c.title;
    for (std::size_t i = 0; i < actual.size(); ++i) {
      if (i < c.firstBar) {
        // A warming-up value is absent, never 0, so "RSI below 30" cannot fire on the first bars.
        EXPECT_FALSE(actual[i].has_value()) << c.title << " bar " << i;
        continue;
      }
      ASSERT_TRUE(expected[i] && actual[i]) << c.title << " bar " << i;
      EXPECT_NEAR(*actual[i], *expected[i], 1e-9 * std::max(1.0, std::abs(*expected[i]))) << c.title << " bar " << i;
    }
  }
}

TEST(RelativeStrengthIndex, FewerCandlesThanThePeriodGiveNoValueAndNoMark) {
  const std::vector<Candle> head(daily().begin(), daily().begin() + 14);
  auto feed = testing::makeFeed(head);
  auto rsi = rsiWith();
  rsi->initCurvesData(*feed);
  for (std::int64_t i = 0; i < 14; ++i) {
    for (const char* title : {"RSI", "SMA RSI", "Regular Bullish", "Regular Bearish Label"}) {
      EXPECT_FALSE(rsi->getValue(i, title).has_value()) << title << " at " << i;
    }
  }
  EXPECT_TRUE(rsi->customSegments().empty());
}

// ---- Inputs, levels, fills ----

TEST(RelativeStrengthIndex, SavedInputsDecideTheDivergenceSwitchAndTheOffset) {
  auto bare = RelativeStrengthIndex::make(1, {});
  EXPECT_FALSE(bare->params().calculateDivergence);
  EXPECT_EQ(bare->availableCurveNames(), (std::vector<std::string>{"RSI", "SMA RSI"}));
  EXPECT_EQ(bare->lookbackConfirmationOffset(), 0);
  EXPECT_FALSE(bare->supportsCustomSegments());
  auto feed = testing::makeFeed(std::vector<Candle>(daily().begin(), daily().begin() + 60));
  bare->initCurvesData(*feed);
  EXPECT_EQ((*bare->curvesDataByIndex())[0].size(), 2u);

  auto defaults = rsiWith();
  EXPECT_TRUE(defaults->params().calculateDivergence);
  EXPECT_EQ(defaults->availableCurveNames().size(), 6u);
  EXPECT_EQ(defaults->lookbackConfirmationOffset(), 5);
  EXPECT_TRUE(defaults->supportsCustomSegments());
  defaults->initCurvesData(*feed);
  EXPECT_EQ((*defaults->curvesDataByIndex())[0].size(), 6u);

  EXPECT_EQ(rsiWith({{"lookbackRight", std::int64_t{7}}})->lookbackConfirmationOffset(), 7);
  // Switching divergences off empties the segments at once.
  auto full = rsiWith();
  auto fullFeed = testing::makeFeed(daily());
  full->initCurvesData(*fullFeed);
  ASSERT_FALSE(full->customSegments().empty());
  full->findInput("calculateDivergence")->updateValue(false);
  EXPECT_TRUE(full->customSegments().empty());
  EXPECT_FALSE(full->supportsCustomSegments());
}

TEST(RelativeStrengthIndex, LevelsAndFillsFollowTheirInputs) {
  auto rsi = rsiWith({{"rsiUpperBandStyle", PlotStyle::scatter},
                      {"rsiMiddleBandStyle", PlotStyle::cross},
                      {"rsiLowerBandStyle", PlotStyle::histogram},
                      {"rsiUpperBandStrokeWidth", 2.5},
                      {"rsiLowerBandLevel", 25.0},
                      {"rsiOsFillIsVisible", false}});
  const std::vector<HLine> levels = rsi->hlines();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].title, "RSI Upper Band");
  EXPECT_EQ(levels[0].linestyle, HLineStyle::dashed);
  EXPECT_EQ(levels[0].linewidth, 3);  // halves away from zero
  EXPECT_EQ(levels[1].title, "RSI Middle Band");
  EXPECT_EQ(levels[1].linestyle, HLineStyle::dotted);
  EXPECT_EQ(levels[1].color, SharedColor(0x7F787B86));
  EXPECT_EQ(levels[2].linestyle, HLineStyle::solid);
  EXPECT_EQ(levels[2].value, 25.0);

  const std::vector<Fill> fills = rsi->fills();
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].title, "RSI Background Fill");
  EXPECT_EQ(fills[0].plot1, "RSI Upper Band");
  EXPECT_EQ(fills[0].plot2, "RSI Lower Band");
  EXPECT_EQ(fills[0].color, SharedColor(0x197E57C2));
  EXPECT_EQ(fills[1].title, "Overbought Gradient Fill");
  EXPECT_TRUE(fills[1].isGradient);
  EXPECT_EQ(fills[1].topColor, SharedColor(0x664CAF50));
  EXPECT_EQ(fills[1].bottomColor, SharedColor(0x00000000));
  EXPECT_EQ(fills[2].title, "Oversold Gradient Fill");
  EXPECT_EQ(fills[2].bottomColor, SharedColor(0x66F44336));
  EXPECT_FALSE(fills[2].isVisible);

  EXPECT_EQ(rsi->getDefaultCurveColor("Regular Bullish Label"), SharedColor(0xFF4CAF50));
  EXPECT_EQ(rsi->getDefaultCurveColor("Regular Bearish"), SharedColor(0xFFFF0000));
  EXPECT_EQ(rsi->getDefaultCurveColor("RSI"), SharedColor(0xFFFFFFFF));
}

TEST(RelativeStrengthIndex, CalculatorInputsReachTheValuesThroughACopy) {
  auto feed = testing::makeFeed(std::vector<Candle>(daily().begin(), daily().begin() + 400));
  auto reference = rsiWith({{"rsiLength", std::int64_t{9}}, {"candleSource", CandleSource::hl2}});
  reference->initCurvesData(*feed);

  // The handler changes inputs on the live indicator and recomputes a copy.
  auto rsi = rsiWith();
  rsi->initCurvesData(*feed);
  rsi->findInput("rsiLength")->updateValue(std::int64_t{9});
  rsi->findInput("candleSource")->updateValue(CandleSource::hl2);
  std::unique_ptr<Indicator> copy = calculateHistory(*rsi, *feed);
  EXPECT_TRUE(testing::sameHistories(testing::snapshotHistory(*reference), testing::snapshotHistory(*copy), 0));

  IndicatorSettings settings = IndicatorSettings::createDefault(5, IndicatorName::relativeStrengthIndex,
                                                                inputsWith({{"rsiLength", std::int64_t{9}},
                                                                            {"candleSource", CandleSource::hl2}}));
  std::unique_ptr<Indicator> built = createIndicator(settings);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->id(), 5);
  built->initCurvesData(*feed);
  EXPECT_TRUE(testing::sameHistories(testing::snapshotHistory(*reference), testing::snapshotHistory(*built), 0));
}

// ---- Divergence marks ----

// The marks and segments that the published rule gives on a computed RSI series: a pivot at c is
// tested at candle c + right against `left` older and `right` newer RSI values (all present and
// strictly beaten); a pivot low is compared with the nearest pivot low c - rangeUpper - 1 ..
// c - rangeLower - 1 only; a pivot high only when c is no pivot low.
struct ExpectedMarks {
  std::vector<std::optional<double>> bullish;
  std::vector<std::optional<double>> bearish;
  struct Seg {
    std::string title;
    std::int64_t start;
    std::int64_t end;
    double startPrice;
    double endPrice;
  };
  std::vector<Seg> segments;
};

ExpectedMarks referenceMarks(const std::vector<std::optional<double>>& rsi, const std::vector<Candle>& candles,
                             std::int64_t left, std::int64_t right, std::int64_t rangeLower, std::int64_t rangeUpper) {
  const auto n = static_cast<std::int64_t>(rsi.size());
  ExpectedMarks out;
  out.bullish.assign(rsi.size(), std::nullopt);
  out.bearish.assign(rsi.size(), std::nullopt);
  const auto pivot = [&](std::int64_t k, bool low) {
    if (k - left < 0 || k + right >= n || !rsi[k]) return false;
    for (std::int64_t j = k - left; j <= k + right; ++j) {
      if (j == k) continue;
      if (!rsi[j]) return false;
      if (low ? !(*rsi[j] > *rsi[k]) : !(*rsi[j] < *rsi[k])) return false;
    }
    return true;
  };
  for (std::int64_t t = 0; t < n; ++t) {
    const std::int64_t c = t - right;
    if (!rsi[t] || c < 0) continue;
    const bool low = pivot(c, true);
    if (!low && !pivot(c, false)) continue;
    std::optional<std::int64_t> p;
    for (std::int64_t k = c - rangeLower - 1; k >= c - rangeUpper - 1 && k >= 0; --k) {
      if (pivot(k, low)) {
        p = k;
        break;
      }
    }
    if (!p || !rsi[*p]) continue;
    const bool divergence = low ? *rsi[c] > *rsi[*p] && candles[c].low() < candles[*p].low()
                                : *rsi[c] < *rsi[*p] && candles[c].high() > candles[*p].high();
    if (!divergence) continue;
    (low ? out.bullish : out.bearish)[c] = rsi[c];
    out.segments.push_back({low ? "Regular Bullish" : "Regular Bearish", *p, c, *rsi[*p], *rsi[c]});
  }
  return out;
}

::testing::AssertionResult marksMatch(const RelativeStrengthIndex& rsi, const std::vector<Candle>& candles,
                                      std::int64_t left, std::int64_t right, std::int64_t lower, std::int64_t upper) {
  const auto values = series(rsi, "RSI");
  if (values.size() != candles.size()) return ::testing::AssertionFailure() << "history of " << values.size();
  const ExpectedMarks expected = referenceMarks(values, candles, left, right, lower, upper);
  const auto bullish = series(rsi, "Regular Bullish");
  const auto bullishLabel = series(rsi, "Regular Bullish Label");
  const auto bearish = series(rsi, "Regular Bearish");
  const auto bearishLabel = series(rsi, "Regular Bearish Label");
  for (std::size_t i = 0; i < candles.size(); ++i) {
    if (bullish[i] != expected.bullish[i] || bullishLabel[i] != expected.bullish[i] ||
        bearish[i] != expected.bearish[i] || bearishLabel[i] != expected.bearish[i]) {
      return ::testing::AssertionFailure() << "marks differ at candle " << i;
    }
  }
  const auto segments = rsi.customSegments();
  if (segments.size() != expected.segments.size()) {
    return ::testing::AssertionFailure() << segments.size() << " segments, expected " << expected.segments.size();
  }
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const auto& s = segments[k];
    const auto& e = expected.segments[k];
    if (s.title != e.title || s.startIndex != e.start || s.endIndex != e.end || s.startPrice != e.startPrice ||
        s.endPrice != e.endPrice || s.startTime != candles[e.start].openTime() ||
        s.endTime != candles[e.end].openTime()) {
      return ::testing::AssertionFailure() << "segment " << k << " differs: " << s.title.view() << " " << s.startIndex
                                           << ".." << s.endIndex << ", expected " << e.title << " " << e.start
                                           << ".." << e.end;
    }
  }
  return ::testing::AssertionSuccess() << expected.segments.size() << " segments";
}

struct MarksCase {
  const char* name;
  std::int64_t left, right, lower, upper;
};

class RsiMarks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(RsiMarks, FollowThePublishedRuleInAHistoryPassAndLive) {
  const MarksCase& c = GetParam();
  auto make = [&] {
    return rsiWith({{"lookbackLeft", c.left},
                    {"lookbackRight", c.right},
                    {"rangeLower", c.lower},
                    {"rangeUpper", c.upper}});
  };
  auto feed = testing::makeFeed(daily());
  auto rsi = make();
  rsi->initCurvesData(*feed);
  const auto result = marksMatch(*rsi, daily(), c.left, c.right, c.lower, c.upper);
  EXPECT_TRUE(result);
  EXPECT_NE(std::string(result.message()), "0 segments");

  // The last 300 bars driven live, twelve ticks each, give the same marks and segments.
  const std::vector<Candle> head(daily().begin(), daily().end() - 300);
  auto liveFeed = testing::makeFeed(head);
  auto live = make();
  live->initCurvesData(*liveFeed);
  const auto sub = liveFeed->onInfoChanged().subscribe(
      [&](const FeedChangeType& change) { live->replaceOrUpdateLastCandle(*liveFeed, change); });
  for (std::size_t b = head.size(); b < daily().size(); ++b) {
    for (const Candle& tick : testing::synthesiseTicks(daily()[b], 12, b)) liveFeed->onNewCandle(tick, Resolution::DAY);
  }
  liveFeed->onInfoChanged().cancel(sub);
  // The live history holds the newest candles only (the loaded ones and the headroom).
  const testing::HistorySnapshot expected = testing::snapshotHistory(*rsi);
  const testing::HistorySnapshot actual = testing::snapshotHistory(*live);
  ASSERT_LT(actual.size(), expected.size());
  const std::size_t first = expected.size() - actual.size();
  EXPECT_TRUE(testing::sameHistories(testing::HistorySnapshot(expected.begin() + static_cast<std::ptrdiff_t>(first),
                                                              expected.end()),
                                     actual, first));
  const auto a = rsi->customSegments();
  const auto b = live->customSegments();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k], b[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Windows, RsiMarks,
                         ::testing::Values(MarksCase{"Defaults", 5, 5, 5, 60}, MarksCase{"LongLeftShortRight", 10, 3, 5, 60},
                                           MarksCase{"Tight", 2, 2, 1, 30},
                                           MarksCase{"OneNewer", 4, 1, 2, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The history pass writes what the per-candle calculation writes: values, marks, the versions a
// replay reads and the segments, for pivot windows of several shapes (down to one newer candle).
// The reference is the same history on a feed whose two oldest candles open at the same
// millisecond: the pass then goes candle by candle (its pivot answers are keyed by open time), and
// neither of those candles has enough older ones to be a pivot.
struct PassCase {
  const char* name;
  std::int64_t left, right, lower, upper;
  // Candles without prices (the pass's blocks then feed the average one candle at a time), and the
  // average's kind.
  bool gaps = false;
  SmoothType smoothing = SmoothType::sma;
  // Candle 1,000 opens when candle 999 does, in both feeds: the pass finds out after it has written
  // rows, and starts again candle by candle.
  bool lateRepeat = false;
  std::int64_t smaLength = 14;
};

class RsiPassAgainstCandleByCandle : public ::testing::TestWithParam<PassCase> {};

TEST_P(RsiPassAgainstCandleByCandle, GivesTheSameHistoryVersionsAndSegments) {
  const PassCase& c = GetParam();
  ASSERT_GE(c.left, 2);
  auto make = [&] {
    return rsiWith({{"lookbackLeft", c.left},
                    {"lookbackRight", c.right},
                    {"rangeLower", c.lower},
                    {"rangeUpper", c.upper},
                    {"smoothType", c.smoothing},
                    {"smaLength", c.smaLength}});
  };
  std::vector<Candle> candles(daily().begin(), daily().begin() + 1500);
  if (c.gaps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i : {std::size_t{255}, std::size_t{300}, std::size_t{301}, std::size_t{900}}) {
      const Candle& k = candles[i];
      candles[i] = Candle(k.openTime(), k.closeTime(), nan, nan, nan, nan, k.volume());
    }
  }
  if (c.lateRepeat) {
    const Candle& k = candles[1000];
    candles[1000] = Candle(candles[999].openTime(), k.closeTime(), k.open(), k.high(), k.low(), k.close(), k.volume());
  }
  // The pass in each of its compiled forms (the wide one where the machine has it).
  auto passFeed = testing::makeFeed(candles);
  auto pass = make();
  pass->initCurvesData(*passFeed);
  rolling_detail::keepToPlainVectors(true);
  auto plainPass = make();
  plainPass->initCurvesData(*passFeed);
  rolling_detail::keepToPlainVectors(false);

  const Candle& oldest = candles[0];
  candles[0] = Candle(candles[1].openTime(), candles[1].closeTime(), oldest.open(), oldest.high(), oldest.low(),
                      oldest.close(), oldest.volume());
  auto referenceFeed = testing::makeFeed(candles);
  auto reference = make();
  reference->initCurvesData(*referenceFeed);

  for (const RelativeStrengthIndex* p : {pass.get(), plainPass.get()}) {
    const char* form = p == pass.get() ? "pass" : "plain pass";
    EXPECT_TRUE(testing::sameHistories(testing::snapshotHistory(*reference), testing::snapshotHistory(*p), 0)) << form;
    const auto n = static_cast<std::int64_t>(candles.size());
    for (std::int64_t i = 0; i < n; ++i) {
      for (const char* title : {"RSI", "SMA RSI", "Regular Bullish", "Regular Bullish Label", "Regular Bearish",
                                "Regular Bearish Label"}) {
        // A mark is written `right` candles after its own: the candles around that moment.
        for (std::int64_t asOf = std::max<std::int64_t>(0, i - c.right - 2); asOf <= i; ++asOf) {
          ASSERT_EQ(p->getValueAsOf(i, title, asOf), reference->getValueAsOf(i, title, asOf))
              << form << ": " << title << " at " << i << " as of " << asOf;
        }
      }
    }
    const auto a = reference->customSegments();
    const auto b = p->customSegments();
    ASSERT_EQ(a.size(), b.size()) << form;
    EXPECT_GT(b.size(), 0u);
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k], b[k]) << form << " " << k;
  }

  // A longer average afterwards is rebuilt from the inputs the pass kept: new candles, live, give
  // the same average.
  for (RelativeStrengthIndex* k : {reference.get(), pass.get(), plainPass.get()}) {
    for (InputIndicator& in : k->inputs()) {
      if (in.title() == "smaLength") in.updateValue(InputValue(c.smaLength + 5));
    }
  }
  const auto live = passFeed->onInfoChanged().subscribe([&](const FeedChangeType& change) {
    pass->replaceOrUpdateLastCandle(*passFeed, change);
    plainPass->replaceOrUpdateLastCandle(*passFeed, change);
  });
  const auto liveReference = referenceFeed->onInfoChanged().subscribe(
      [&](const FeedChangeType& change) { reference->replaceOrUpdateLastCandle(*referenceFeed, change); });
  for (std::size_t b = candles.size(); b < candles.size() + 30; ++b) {
    passFeed->onNewCandle(daily()[b], Resolution::DAY);
    referenceFeed->onNewCandle(daily()[b], Resolution::DAY);
    for (const RelativeStrengthIndex* p : {pass.get(), plainPass.get()}) {
      ASSERT_EQ(p->getRSISMAValue(0), reference->getRSISMAValue(0)) << "new candle " << b;
    }
  }
  passFeed->onInfoChanged().cancel(live);
  referenceFeed->onInfoChanged().cancel(liveReference);
}

INSTANTIATE_TEST_SUITE_P(Windows, RsiPassAgainstCandleByCandle,
                         ::testing::Values(PassCase{"Defaults", 5, 5, 5, 60}, PassCase{"LongLeftShortRight", 10, 3, 5, 60},
                                           PassCase{"Tight", 2, 2, 1, 30}, PassCase{"OneNewerCandle", 4, 1, 2, 40},
                                           PassCase{"EightASide", 8, 8, 5, 60}, PassCase{"NineOlderEightNewer", 9, 8, 5, 60},
                                           PassCase{"ShortRangeFromTheNextCandle", 3, 3, 0, 8},
                                           PassCase{"RangeBeyondTheFeed", 5, 5, 5, 5000},
                                           PassCase{"RangeFromNewerCandles", 5, 5, -3, 60},
                                           PassCase{"LongRange", 5, 5, 5, 230},
                                           PassCase{"Gaps", 5, 5, 5, 60, true},
                                           PassCase{"EmaAverage", 5, 5, 5, 60, false, SmoothType::ema},
                                           PassCase{"WmaAverageAndGaps", 3, 4, 2, 70, true, SmoothType::wma},
                                           PassCase{"ARepeatedOpenTimeLate", 5, 5, 5, 60, false, SmoothType::sma, true},
                                           PassCase{"AverageOfOne", 5, 5, 5, 60, false, SmoothType::sma, false, 1},
                                           PassCase{"AverageOfOneAndGaps", 3, 4, 2, 70, true, SmoothType::sma, false, 1},
                                           PassCase{"AverageLongerThanTheTestsReach", 5, 5, 5, 60, false,
                                                    SmoothType::sma, false, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A small series with one regular bullish divergence: a sharp drop gives an RSI low at candle 10,
// a mild dip an RSI low at candle 17 that is higher, while the low of candle 17 (a long wick) is
// lower than that of candle 10. The lows do not enter the RSI, which reads the closes.
std::vector<Candle> divergenceSeries() {
  const std::vector<double> closes{100, 101, 100, 101, 100, 101, 100, 101, 100, 101, 95,
                                   97,  99,  100, 101, 100.5, 100, 99, 100, 101, 102, 103};
  std::vector<Candle> out;
  for (std::size_t i = 0; i < closes.size(); ++i) {
    const double low = i == 17 ? 90.0 : closes[i] - 0.5;
    out.push_back(bar(static_cast<std::int64_t>(i), closes[i] + 0.5, low, closes[i]));
  }
  return out;
}

std::unique_ptr<RelativeStrengthIndex> smallRsi() {
  return rsiWith({{"rsiLength", std::int64_t{3}},
                  {"smaLength", std::int64_t{3}},
                  {"lookbackLeft", std::int64_t{2}},
                  {"lookbackRight", std::int64_t{2}},
                  {"rangeLower", std::int64_t{1}},
                  {"rangeUpper", std::int64_t{20}}});
}

TEST(RelativeStrengthIndex, MarksTheDivergenceOfAHandMadeSeries) {
  const std::vector<Candle> candles = divergenceSeries();
  auto feed = testing::makeFeed(candles);
  auto rsi = smallRsi();
  rsi->initCurvesData(*feed);
  const auto n = static_cast<std::int64_t>(candles.size());
  const auto at = [n](std::int64_t position) { return n - 1 - position; };

  const std::optional<double> rsi10 = rsi->getRSIValue(at(10));
  const std::optional<double> rsi17 = rsi->getRSIValue(at(17));
  ASSERT_TRUE(rsi10 && rsi17);
  EXPECT_GT(*rsi17, *rsi10);
  for (std::int64_t p = 0; p < n; ++p) {
    const std::optional<double> expected = p == 17 ? rsi17 : std::nullopt;
    EXPECT_EQ(rsi->getValue(at(p), "Regular Bullish"), expected) << p;
    EXPECT_EQ(rsi->getValue(at(p), "Regular Bullish Label"), expected) << p;
    EXPECT_FALSE(rsi->getValue(at(p), "Regular Bearish").has_value()) << p;
  }
  ASSERT_EQ(rsi->customSegments().size(), 1u);
  const PlotSegment& s = rsi->customSegments()[0];
  EXPECT_EQ(s.title, "Regular Bullish");
  EXPECT_EQ(s.startIndex, 10);
  EXPECT_EQ(s.endIndex, 17);
  EXPECT_EQ(s.startPrice, *rsi10);
  EXPECT_EQ(s.endPrice, *rsi17);
  EXPECT_EQ(s.color, SharedColor(0xFF4CAF50));
  EXPECT_TRUE(s.labelAbove);
  EXPECT_EQ(s.startTime, candles[10].openTime());

  // Not yet marked while candle 17's newer side is incomplete.
  auto early = smallRsi();
  auto earlyFeed = testing::makeFeed(std::vector<Candle>(candles.begin(), candles.begin() + 19));
  early->initCurvesData(*earlyFeed);
  EXPECT_FALSE(early->getValue(1, "Regular Bullish").has_value());
  EXPECT_TRUE(early->customSegments().empty());
}

TEST(RelativeStrengthIndex, LiveUpdatesKeepOneSegmentAndRemoveABrokenDivergence) {
  const std::vector<Candle> candles = divergenceSeries();
  // Candle 19 confirms the pivot at 17; it arrives live.
  auto feed = testing::makeFeed(std::vector<Candle>(candles.begin(), candles.begin() + 19));
  auto rsi = smallRsi();
  rsi->initCurvesData(*feed);
  const auto sub =
      feed->onInfoChanged().subscribe([&](const FeedChangeType& c) { rsi->replaceOrUpdateLastCandle(*feed, c); });
  const Candle& confirming = candles[19];
  const Candle breaking = bar(19, 99.0, 97.0, 97.5);  // the RSI drops below candle 17's

  struct Step {
    const Candle* candle;
    bool marked;
  };
  const Step steps[] = {{&confirming, true}, {&confirming, true}, {&breaking, false}, {&confirming, true},
                        {&confirming, true}};
  for (const Step& step : steps) {
    feed->onNewCandle(*step.candle, Resolution::MINUTE);
    EXPECT_EQ(rsi->getValue(2, "Regular Bullish").has_value(), step.marked);
    EXPECT_EQ(rsi->getValue(2, "Regular Bullish Label").has_value(), step.marked);
    EXPECT_EQ(rsi->customSegments().size(), step.marked ? 1u : 0u);
  }
  feed->onInfoChanged().cancel(sub);
}

// A random walk of minute candles, the same for a seed.
std::vector<Candle> randomWalk(std::size_t count, std::uint64_t seed) {
  std::vector<Candle> out;
  out.reserve(count);
  std::uint64_t state = seed;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  double close = 100.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double open = close;
    close = std::max(1.0, open * (1.0 + (next() - 0.5) * 0.02));
    const double high = std::max(open, close) * (1.0 + next() * 0.005);
    const double low = std::min(open, close) * (1.0 - next() * 0.005);
    const DateTime t = DateTime::utc(2020, 1, 1).add(minutes(static_cast<std::int64_t>(i)));
    out.emplace_back(t, t.add(minutes(1)), open, high, low, close, 100.0 + next() * 50.0);
  }
  return out;
}

// With the catalogue's defaults the kind marks divergences; a live tick (and the chart's read of the
// segments after it) looks only at the segments of the candidate it tests again, however many the
// history holds.
TEST(RelativeStrengthIndex, ALiveTickLooksOnlyAtTheSegmentsItCanChange) {
  for (const std::size_t length : {std::size_t{10'000}, std::size_t{100'000}}) {
    constexpr std::size_t kLiveBars = 30;
    const std::vector<Candle> candles = randomWalk(length + kLiveBars, 0x51ab + length);
    CandlesFeed feed(length + kLiveBars + 10);
    feed.addAll(std::span(candles).first(length));
    auto rsi = engineBuildRsi();
    rsi->initCurvesData(feed);
    const std::size_t segments = rsi->customSegments().size();
    EXPECT_GT(segments, length / 200) << "a history with many segments, over " << length;
    const auto sub =
        feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { rsi->replaceOrUpdateLastCandle(feed, c); });
    std::uint64_t most = 0;
    for (std::size_t bar = length; bar < candles.size(); ++bar) {
      for (const Candle& tick : testing::synthesiseTicks(candles[bar], 6, bar)) {
        const std::uint64_t before = RelativeStrengthIndex::segmentsVisited();
        feed.onNewCandle(tick, Resolution::MINUTE);
        (void)rsi->customSegments();
        most = std::max(most, RelativeStrengthIndex::segmentsVisited() - before);
      }
    }
    feed.onInfoChanged().cancel(sub);
    // Those ending at the candidate, removed, found again and exposed again.
    EXPECT_LE(most, 6u) << "over " << length << " candles with " << segments << " segments";
    EXPECT_GE(rsi->customSegments().size(), segments);
  }
}

// A reader that keeps the version of its last read learns how many leading segments it may keep:
// those are, field for field, what it read then. On a feed that keeps its candles a tick keeps
// nearly all; on a full feed every new candle shifts the positions, so none are claimed kept.
TEST(RelativeStrengthIndex, SegmentsKeptSinceAReadAreThoseOfThatRead) {
  constexpr std::size_t kLoaded = 3'000;
  constexpr std::size_t kLiveBars = 40;
  const std::vector<Candle> candles = randomWalk(kLoaded + kLiveBars, 0x7e57);
  for (const bool full : {false, true}) {
    CandlesFeed feed(full ? kLoaded : kLoaded + kLiveBars + 10);
    feed.addAll(std::span(candles).first(kLoaded));
    auto rsi = engineBuildRsi();
    rsi->initCurvesData(feed);
    const auto sub =
        feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { rsi->replaceOrUpdateLastCandle(feed, c); });
    Indicator::SegmentsRead first = rsi->customSegmentsSince(0);
    EXPECT_EQ(first.kept, 0u) << "nothing read before";
    ASSERT_GT(first.segments.size(), 10u);
    std::vector<PlotSegment> seen(first.segments.begin(), first.segments.end());
    std::uint64_t version = first.version;
    for (std::size_t bar = kLoaded; bar < candles.size(); ++bar) {
      bool opening = true;
      for (const Candle& tick : testing::synthesiseTicks(candles[bar], 5, bar)) {
        feed.onNewCandle(tick, Resolution::MINUTE);
        const Indicator::SegmentsRead read = rsi->customSegmentsSince(version);
        ASSERT_LE(read.kept, std::min(seen.size(), read.segments.size()));
        for (std::size_t k = 0; k < read.kept; ++k) ASSERT_EQ(read.segments[k], seen[k]) << "bar " << bar << ", " << k;
        if (full && opening) {
          EXPECT_EQ(read.kept, 0u) << "every position moved, bar " << bar;
        } else {
          EXPECT_GE(read.kept + 6, seen.size()) << "only the newest few rebuilt, bar " << bar;
        }
        // Read again with nothing new: all of them.
        EXPECT_EQ(rsi->customSegmentsSince(read.version).kept, read.segments.size());
        seen.assign(read.segments.begin(), read.segments.end());
        version = read.version;
        opening = false;
      }
    }
    feed.onInfoChanged().cancel(sub);
    // A copy's list is its own: the original's version tells it nothing.
    auto copy = rsi->copyWith();
    EXPECT_EQ(copy->customSegmentsSince(version).kept, 0u);
  }
}

// A feed at its capacity drops its oldest candle on every new one: the RSI, the marks and the
// segments (shifted to the remaining candles) stay those of an unbounded feed.
TEST(RelativeStrengthIndex, StaysRightWhenTheFeedDropsItsOldestCandles) {
  constexpr std::size_t kCapacity = 400;
  constexpr std::size_t kLoaded = 350;
  constexpr std::size_t kTotal = 2400;
  const std::vector<Candle> candles(daily().begin(), daily().begin() + kTotal);
  const std::vector<Candle> head(candles.begin(), candles.begin() + kLoaded);

  CandlesFeed capped(kCapacity);
  capped.addAll(head);
  auto unbounded = testing::makeFeed(head);
  auto a = rsiWith();
  auto b = rsiWith();
  a->initCurvesData(capped);
  b->initCurvesData(*unbounded);
  const auto subA = capped.onInfoChanged().subscribe([&](const FeedChangeType& c) { a->replaceOrUpdateLastCandle(capped, c); });
  const auto subB =
      unbounded->onInfoChanged().subscribe([&](const FeedChangeType& c) { b->replaceOrUpdateLastCandle(*unbounded, c); });
  for (std::size_t i = kLoaded; i < kTotal; ++i) {
    for (const Candle& tick : testing::synthesiseTicks(candles[i], 4, i)) {
      capped.onNewCandle(tick, Resolution::DAY);
      unbounded->onNewCandle(tick, Resolution::DAY);
    }
  }
  capped.onInfoChanged().cancel(subA);
  unbounded->onInfoChanged().cancel(subB);
  ASSERT_EQ(capped.length(), kCapacity);

  for (std::int64_t i = 0; i < static_cast<std::int64_t>(kCapacity); ++i) {
    for (const char* title : {"RSI", "SMA RSI", "Regular Bullish", "Regular Bearish Label"}) {
      ASSERT_EQ(a->getValue(i, title), b->getValue(i, title)) << title << " at " << i;
    }
  }
  const auto dropped = static_cast<std::int64_t>(kTotal - kCapacity);
  std::vector<PlotSegment> expected;
  for (const PlotSegment& s : b->customSegments()) {
    if (s.endIndex - dropped >= 0) expected.push_back(s.copyWith(s.startIndex - dropped, s.endIndex - dropped));
  }
  const auto actual = a->customSegments();
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(actual[k], expected[k]) << k;
}

// ---- Queries on hand-made RSI and average values ----

// A feed of `lows.size()` candles whose plot history carries the given RSI and average values
// (oldest first, NaN = absent), so that each query sees exactly the series of its table.
class QueryFixture {
 public:
  QueryFixture(const std::vector<double>& rsi, const std::vector<double>& sma, const std::vector<double>& closes,
               std::initializer_list<std::pair<const char*, InputValue>> inputs = {}) {
    std::vector<Candle> candles;
    for (std::size_t i = 0; i < rsi.size(); ++i) {
      const double c = i < closes.size() ? closes[i] : 100.0;
      candles.push_back(bar(static_cast<std::int64_t>(i), c + 1, c - 1, c));
    }
    feed_ = testing::makeFeed(candles);
    indicator_ = rsiWith(inputs);
    indicator_->initCurvesData(*feed_);
    const auto n = static_cast<std::int64_t>(rsi.size());
    for (std::int64_t p = 0; p < n; ++p) {
      const auto value = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
      indicator_->overrideValueAt(n - 1 - p, {{"RSI", value(rsi[p])},
                                              {"SMA RSI", p < static_cast<std::int64_t>(sma.size())
                                                              ? value(sma[p])
                                                              : std::nullopt}});
    }
  }
  RelativeStrengthIndex& rsi() { return *indicator_; }
  const CandlesFeed& feed() const { return *feed_; }
  // Newest-first index of an oldest-first position.
  std::int64_t at(std::int64_t position) const { return static_cast<std::int64_t>(feed_->length()) - 1 - position; }

 private:
  std::unique_ptr<CandlesFeed> feed_;
  std::unique_ptr<RelativeStrengthIndex> indicator_;
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

TEST(RsiQueries, CrossesNeedFourValuesAndStrictSides) {
  struct Case {
    const char* name;
    std::vector<double> rsi;  // oldest first: candle i + 1, then candle i
    std::vector<double> sma;
    bool up;
    bool down;
  };
  const Case cases[] = {
      {"up", {40, 60}, {50, 50}, true, false},
      {"down", {60, 40}, {50, 50}, false, true},
      {"equal now", {40, 50}, {50, 50}, false, false},
      {"equal before", {50, 60}, {50, 50}, false, false},
      {"missing before", {kNone, 60}, {50, 50}, false, false},
      {"missing average", {40, 60}, {50, kNone}, false, false},
  };
  for (const Case& c : cases) {
    QueryFixture f(c.rsi, c.sma, {});
    EXPECT_EQ(f.rsi().rsiIsCrossedUpSMA(0), c.up) << c.name;
    EXPECT_EQ(f.rsi().rsiIsCrossedDownSMA(0), c.down) << c.name;
    // The oldest candle has nothing before it.
    EXPECT_FALSE(f.rsi().rsiIsCrossedUpSMA(1) || f.rsi().rsiIsCrossedDownSMA(1)) << c.name;
  }
}

// RSI around an average of 50 (oldest first): two waves below it (troughs at 2 and 7), each ended
// by an up-cross (at 4 and 9), with a wave above in between.
//   position: 0   1   2   3   4   5   6   7   8   9
const std::vector<double> kWaveRsi{55, 45, 30, 40, 60, 65, 45, 35, 40, 55};
const std::vector<double> kWaveSma(10, 50.0);

TEST(RsiQueries, WaveSearchFindsCrossingsAndAnswersNoneWithoutAWave) {
  QueryFixture f(kWaveRsi, kWaveSma, {});
  RelativeStrengthIndex& r = f.rsi();
  struct Case {
    bool aboveSma;
    std::int64_t from;  // position
    std::int64_t wave;
    std::optional<std::pair<std::int64_t, std::int64_t>> expected;  // positions (far end, crossing)
  };
  const Case cases[] = {
      // Below-average waves: up-crosses at 9 and 4, each begun by the down-cross at 6 and 1.
      {false, 9, 1, {{6, 9}}},
      {false, 9, 2, {{1, 4}}},
      {false, 9, 3, std::nullopt},
      // The wave above: the down-cross at 6, begun by the up-cross at 4.
      {true, 9, 1, {{4, 6}}},
      // The down-cross at 1 has no up-cross before it: the wave collapses to its crossing.
      {true, 5, 1, {{1, 1}}},
      {true, 5, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto w = r.waveIndexesStartAndEnd(c.aboveSma, f.at(c.from), c.wave);
    ASSERT_EQ(w.has_value(), c.expected.has_value()) << c.aboveSma << " " << c.from << " " << c.wave;
    if (!w) continue;
    EXPECT_EQ(w->key, f.at(c.expected->first));
    EXPECT_EQ(w->value, f.at(c.expected->second));
  }
}

TEST(RsiQueries, WaveExtremesPreferTheNewerOfEqualValuesAndSkipGaps) {
  QueryFixture f({50, 20, kNone, 20, 70, kNone}, std::vector<double>(6, 50.0), {});
  RelativeStrengthIndex& r = f.rsi();
  // Troughs of 20 at 1 and 3: the newer (3) wins; either argument order.
  EXPECT_EQ(r.waveIndexAndMaxMinValue(f.at(0), f.at(4), false), (RsiWaveExtreme{f.at(3), 20}));
  EXPECT_EQ(r.waveIndexAndMaxMinValue(f.at(4), f.at(0), false), (RsiWaveExtreme{f.at(3), 20}));
  EXPECT_EQ(r.waveIndexAndMaxMinValue(f.at(0), f.at(4), true), (RsiWaveExtreme{f.at(4), 70}));
  // A newer bound without an RSI is skipped rather than read as 0.
  EXPECT_EQ(r.waveIndexAndMaxMinValue(f.at(0), f.at(5), false), (RsiWaveExtreme{f.at(3), 20}));
  EXPECT_EQ(r.waveIndexAndMaxMinValue(f.at(5), f.at(5), false), std::nullopt);
}

TEST(RsiQueries, RegularDivergencesCompareTheTwoLastWaves) {
  struct Case {
    const char* name;
    double trough2;  // RSI of the newer trough (position 7); the older one (2) is 30
    double close7;   // close at the newer trough; the older trough closes at 100
    bool bullish;
  };
  const Case cases[] = {
      {"higher RSI low, lower price low", 35, 99, true},
      {"equal RSI lows", 30, 99, false},
      {"equal closes", 35, 100, false},
      {"lower RSI low", 25, 99, false},
  };
  for (const Case& c : cases) {
    std::vector<double> rsi = kWaveRsi;
    rsi[7] = c.trough2;
    std::vector<double> closes(10, 105.0);
    closes[2] = 100;
    closes[7] = c.close7;
    QueryFixture f(rsi, kWaveSma, closes);
    EXPECT_EQ(f.rsi().rsiIsBullishDivergence(f.feed(), f.at(9)), c.bullish) << c.name;
    // Only at the up-cross itself.
    EXPECT_FALSE(f.rsi().rsiIsBullishDivergence(f.feed(), f.at(8))) << c.name;
    EXPECT_FALSE(f.rsi().rsiIsBearishDivergence(f.feed(), f.at(9))) << c.name;
    EXPECT_EQ(f.rsi().lastDivergenceIsBullish(f.feed(), f.at(9)), c.bullish) << c.name;
    EXPECT_FALSE(f.rsi().lastDivergenceIsBearish(f.feed(), f.at(9))) << c.name;
  }

  // The mirror: peaks above the average with a lower RSI high and a higher close.
  QueryFixture bear({45, 55, 70, 60, 40, 35, 55, 65, 60, 45}, kWaveSma, {95, 95, 100, 95, 95, 95, 95, 101, 95, 95});
  EXPECT_TRUE(bear.rsi().rsiIsBearishDivergence(bear.feed(), bear.at(9)));
  EXPECT_FALSE(bear.rsi().rsiIsBullishDivergence(bear.feed(), bear.at(9)));
  // A candle that is itself a bearish divergence ends the bullish scan at once.
  EXPECT_FALSE(bear.rsi().lastDivergenceIsBullish(bear.feed(), bear.at(9)));
  EXPECT_TRUE(bear.rsi().lastDivergenceIsBearish(bear.feed(), bear.at(9)));
  // A single candle has no cross.
  QueryFixture single({50}, {40}, {});
  EXPECT_FALSE(single.rsi().lastDivergenceIsBullish(single.feed(), 0));
  EXPECT_FALSE(single.rsi().rsiIsBearishDivergence(single.feed(), 0));
}

TEST(RsiQueries, ProbablePivotsCompareOnlyOlderCandles) {
  // lookbackLeft 5 (older) and lookbackRight 5 (newer, never read by the probable test).
  //   position:               0   1   2   3   4   5   6   7
  QueryFixture f(std::vector<double>{60, 58, 56, 54, 52, 40, 45, 35}, std::vector<double>(8, 50.0), {});
  RelativeStrengthIndex& r = f.rsi();
  // At the newest candle only the older side decides: 35 below 45, 40, 52, 54, 56.
  EXPECT_TRUE(r.isProbablePivotLow(f.at(7), f.feed()));
  // Position 5 (index 2) is below its five older values; its newer neighbour 35 is not read.
  EXPECT_TRUE(r.isProbablePivotLow(f.at(5), f.feed()));
  EXPECT_FALSE(r.isProbablePivotLow(f.at(6), f.feed()));  // 40 is older and lower
  EXPECT_FALSE(r.isProbablePivotHigh(f.at(7), f.feed()));
  // Near the oldest candle the missing neighbours are skipped.
  EXPECT_TRUE(r.isProbablePivotHigh(f.at(0), f.feed()));
  // An equal older value is no pivot.
  QueryFixture equal(std::vector<double>{40, 45, 40}, std::vector<double>(3, 50.0), {});
  EXPECT_FALSE(equal.rsi().isProbablePivotLow(0, equal.feed()));
}

TEST(RsiQueries, ProbableDivergenceTriesEveryConfirmedPivotOfTheRange) {
  // lookback 2/2, range 1..20. Confirmed RSI pivot lows at 2 (RSI 20) and 7 (RSI 28); the newest
  // candle (12) is a probable pivot low at RSI 25. Lows are the closes minus 1.
  //   position:  0   1   2   3   4   5   6   7   8   9  10  11  12
  const std::vector<double> rsi{50, 40, 20, 40, 50, 40, 33, 28, 33, 40, 45, 35, 25};
  const std::vector<double> closes{100, 100, 98, 100, 100, 100, 100, 99, 100, 100, 100, 100, 97};
  const auto inputs = {std::pair<const char*, InputValue>{"lookbackLeft", std::int64_t{2}},
                       {"lookbackRight", std::int64_t{2}},
                       {"rangeLower", std::int64_t{1}},
                       {"rangeUpper", std::int64_t{20}}};
  {
    // The nearest pivot (7) has the higher RSI and fails; the next one (2) passes.
    QueryFixture f(rsi, std::vector<double>(13, 50.0), closes, inputs);
    EXPECT_TRUE(f.rsi().isProbablePivotLow(f.at(12), f.feed()));
    EXPECT_TRUE(f.rsi().rsiIsProbableBullishDivergence(f.feed(), f.at(12)));
    EXPECT_FALSE(f.rsi().rsiIsProbableBearishDivergence(f.feed(), f.at(12)));
  }
  {
    // With the older pivot's low below the candle's, no candidate passes.
    std::vector<double> lower = closes;
    lower[2] = 96;
    QueryFixture f(rsi, std::vector<double>(13, 50.0), lower, inputs);
    EXPECT_FALSE(f.rsi().rsiIsProbableBullishDivergence(f.feed(), f.at(12)));
  }
  {
    // Candidates beyond the oldest candle are not examined: a range that starts past it is empty.
    QueryFixture f(rsi, std::vector<double>(13, 50.0), closes,
                   {{"lookbackLeft", std::int64_t{2}},
                    {"lookbackRight", std::int64_t{2}},
                    {"rangeLower", std::int64_t{12}},
                    {"rangeUpper", std::int64_t{20}}});
    EXPECT_FALSE(f.rsi().rsiIsProbableBullishDivergence(f.feed(), f.at(12)));
  }
  {
    // A pivot whose newer side reaches past the asking candle is not confirmed yet. Asked at
    // position 8 (older neighbour 30 above its 25), the RSI low at 6 would need positions 7, 8 and
    // 9 with three newer bars; 9 comes later, so there is no divergence at 8 although the full
    // series would show one.
    //   position:   0   1   2   3   4   5   6   7   8   9
    QueryFixture f({50, 50, 50, 50, 50, 30, 20, 30, 25, 40}, std::vector<double>(10, 50.0),
                   {100, 100, 100, 100, 100, 100, 99, 100, 98, 100},
                   {{"lookbackLeft", std::int64_t{1}},
                    {"lookbackRight", std::int64_t{3}},
                    {"rangeLower", std::int64_t{0}},
                    {"rangeUpper", std::int64_t{20}}});
    EXPECT_TRUE(f.rsi().isProbablePivotLow(f.at(8), f.feed()));
    EXPECT_FALSE(f.rsi().rsiIsProbableBullishDivergence(f.feed(), f.at(8)));
  }
}

// ---- Every query reads only its candle and older ones ----

TEST(RsiQueries, AnswerAtACandleAsOnAFeedCutThere) {
  using Query = std::function<bool(const RelativeStrengthIndex&, const CandlesFeed&, std::int64_t)>;
  const std::vector<std::pair<const char*, Query>> queries{
      {"crossedUp", [](const auto& r, const auto&, std::int64_t i) { return r.rsiIsCrossedUpSMA(i); }},
      {"crossedDown", [](const auto& r, const auto&, std::int64_t i) { return r.rsiIsCrossedDownSMA(i); }},
      {"bullish", [](const auto& r, const auto& f, std::int64_t i) { return r.rsiIsBullishDivergence(f, i); }},
      {"bearish", [](const auto& r, const auto& f, std::int64_t i) { return r.rsiIsBearishDivergence(f, i); }},
      {"probablePivotLow", [](const auto& r, const auto& f, std::int64_t i) { return r.isProbablePivotLow(i, f); }},
      {"probableBullish",
       [](const auto& r, const auto& f, std::int64_t i) { return r.rsiIsProbableBullishDivergence(f, i); }},
      {"probableBearish",
       [](const auto& r, const auto& f, std::int64_t i) { return r.rsiIsProbableBearishDivergence(f, i); }},
      {"lastBullish", [](const auto& r, const auto& f, std::int64_t i) { return r.lastDivergenceIsBullish(f, i); }},
      {"lastBearish", [](const auto& r, const auto& f, std::int64_t i) { return r.lastDivergenceIsBearish(f, i); }},
  };
  const std::vector<Candle> candles(daily().begin(), daily().begin() + 1500);
  auto feed = testing::makeFeed(candles);
  // Candidates right behind the asking candle with a long newer side: a pivot test that read past
  // the asking candle would show here.
  const auto make = [] {
    return rsiWith({{"rangeLower", std::int64_t{1}},
                    {"lookbackLeft", std::int64_t{2}},
                    {"lookbackRight", std::int64_t{10}}});
  };
  auto full = make();
  full->initCurvesData(*feed);
  std::vector<int> trueCount(queries.size(), 0);
  for (std::size_t cut = 80; cut < candles.size(); cut += 7) {
    auto cutFeed = testing::makeFeed(std::vector<Candle>(candles.begin(), candles.begin() + cut + 1));
    auto partial = make();
    partial->initCurvesData(*cutFeed);
    const auto index = static_cast<std::int64_t>(candles.size() - 1 - cut);
    for (std::size_t q = 0; q < queries.size(); ++q) {
      const bool expected = queries[q].second(*partial, *cutFeed, 0);
      EXPECT_EQ(queries[q].second(*full, *feed, index), expected) << queries[q].first << " at candle " << cut;
      trueCount[q] += expected ? 1 : 0;
    }
  }
  // The sample exercises both answers of the scans.
  for (std::size_t q = 0; q < queries.size(); ++q) {
    if (std::string(queries[q].first).starts_with("last")) {
      EXPECT_GT(trueCount[q], 0) << queries[q].first;
    }
  }
}

}  // namespace
}  // namespace zedevid
