// The CCI and money flow index kinds: values against TTR and against a plain loop over the candles,
// warm-up without values, the moving-average kinds of the CCI, flat and one-sided windows, gaps,
// and how input changes reach the shared calculators.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/oscillators/cci_indicator.h"
#include "domain/indicators/oscillators/mfi_indicator.h"
#include "oscillator_test_support.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

// ---- CCI ----

// The CCI by a plain loop over the window, oldest first, as the formula reads; and the size of the
// rounding of its mean seen through the divisor.
struct ScannedCci {
  std::optional<double> value;
  double meanRounding = 0.0;
};

ScannedCci scannedCci(const std::vector<ScriptBar>& script, std::size_t i, int length) {
  const double price = script[i].final();
  const std::vector<double> window = finiteTail(script, i, static_cast<std::size_t>(length));
  if (!std::isfinite(price) || window.size() < static_cast<std::size_t>(length)) return {};
  double sum = 0.0;
  for (double v : window) sum += v;
  const double mean = sum / length;
  double deviations = 0.0;
  for (double v : window) deviations += std::abs(v - mean);
  const double meanDeviation = deviations / length;
  const bool flat = std::all_of(window.begin(), window.end(), [&](double v) { return v == price; });
  if (flat || meanDeviation == 0.0) return {0.0, 0.0};
  const double largest = *std::max_element(window.begin(), window.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
  return {(price - mean) / (0.015 * meanDeviation), 0x1.0p-52 * std::abs(largest) * length / (0.015 * meanDeviation)};
}

TEST(RollingCci, LiveTicksGiveTheCciOfAPlainLoopOverTheWindow) {
  LiveScriptShape shape;
  shape.repeatShare = 0.3;  // flat windows at the short lengths
  shape.spikeShare = 0.002;
  const std::vector<ScriptBar> script = liveScript(3, 8000, shape);
  // Every tick is a candle of its own: the calculator reads only the candle at the position it is
  // given, so the forming bar's versions can sit side by side.
  std::vector<Candle> candles;
  for (const ScriptBar& bar : script) {
    for (double v : bar.ticks) candles.push_back(minuteCandle(static_cast<int>(candles.size()), v, v, v, v));
  }
  auto feed = feedOf(candles);
  const auto last = static_cast<std::int64_t>(candles.size()) - 1;
  for (int length : {1, 2, 5, 20, 100}) {
    RollingCci live(CandleSource::close, length);
    std::int64_t k = 0;
    auto add = [&](RollingCci& c, double, bool isNew) { c.add(FeedIndexInput{*feed, last - k++, isNew}); };
    const auto got = runLive(live, script, add, [](const RollingCci& c) { return c.cci(); });
    std::size_t compared = 0;
    std::size_t flat = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      const ScannedCci expected = scannedCci(script, i, length);
      ASSERT_EQ(got[i].has_value(), expected.value.has_value()) << length << " bar " << i;
      if (!expected.value) continue;
      // Within 1e-12 of the value, or of the rounding of the mean where the price sits on it.
      const double tolerance = 1e-12 * std::max(std::abs(*expected.value), 1.0) + 4 * expected.meanRounding;
      ASSERT_NEAR(*got[i], *expected.value, tolerance) << length << " bar " << i;
      ++compared;
      flat += *expected.value == 0.0 ? 1 : 0;
    }
    EXPECT_GT(compared, script.size() / 2) << length;
    if (length <= 5) {
      EXPECT_GT(flat, 10u) << length << ": the flat windows are covered";
    }
  }
}


// The average of the CCI and its band, fed every tick of a live script with gaps, against the
// same calculator fed only the bars' final values, and for the simple average and the band
// against a plain loop over the newest CCI values.
TEST(RollingCci, TheAverageAndTheBandFollowTheCciLiveAsInAHistoryPass) {
  LiveScriptShape shape;
  shape.repeatShare = 0.1;
  const std::vector<ScriptBar> script = liveScript(5, 3000, shape);
  std::vector<Candle> candles;
  for (const ScriptBar& bar : script) {
    for (double v : bar.ticks) candles.push_back(minuteCandle(static_cast<int>(candles.size()), v, v, v, v));
  }
  auto feed = feedOf(candles);
  const auto last = static_cast<std::int64_t>(candles.size()) - 1;
  // The final version of each bar, for the history pass: its position in the same feed.
  std::vector<std::int64_t> finalPositions;
  std::int64_t position = 0;
  for (const ScriptBar& bar : script) {
    position += static_cast<std::int64_t>(bar.ticks.size());
    finalPositions.push_back(last - (position - 1));
  }
  struct Reading {
    std::optional<double> cci, ma, upper, lower;
  };
  auto read = [](const RollingCci& c) {
    const CciOutput o = c.currentValue();
    return Reading{o.cci, o.smoothingMa, o.bbUpper, o.bbLower};
  };
  for (const char* maType : {"SMA", "SMA + Bollinger Bands", "EMA", "SMMA (RMA)", "WMA", "VWMA", "None"}) {
    for (int length : {1, 3, 20}) {
      for (int maLength : {1, 4, 14}) {
        const auto what = ::testing::Message() << maType << " length " << length << " average " << maLength;
        RollingCci live(CandleSource::close, length);
        live.updateSmoothing(maLength, maType, 2.0);
        std::int64_t k = 0;
        const auto got = runLive(
            live, script, [&](RollingCci& c, double, bool isNew) { c.add(FeedIndexInput{*feed, last - k++, isNew}); },
            read);
        RollingCci history(CandleSource::close, length);
        history.updateSmoothing(maLength, maType, 2.0);
        std::vector<double> ccis;  // the CCI values so far, oldest first
        std::size_t averaged = 0;
        for (std::size_t i = 0; i < script.size(); ++i) {
          history.add(FeedIndexInput{*feed, finalPositions[i], true});
          const Reading want = read(history);
          const Reading& have = got[i];
          ASSERT_EQ(have.cci, want.cci) << what << " bar " << i;
          ASSERT_EQ(have.ma, want.ma) << what << " bar " << i;
          ASSERT_EQ(have.upper, want.upper) << what << " bar " << i;
          ASSERT_EQ(have.lower, want.lower) << what << " bar " << i;
          if (have.cci) ccis.push_back(*have.cci);
          const std::string type = maType;
          if (type == "None") {
            ASSERT_FALSE(have.ma) << what << " bar " << i;
            continue;
          }
          const bool windowFull = have.cci && ccis.size() >= static_cast<std::size_t>(maLength);
          if (type != "SMA" && type != "SMA + Bollinger Bands") {
            if (have.ma) ++averaged;
            continue;
          }
          ASSERT_EQ(have.ma.has_value(), windowFull) << what << " bar " << i;
          ASSERT_EQ(have.upper.has_value(), windowFull && type != "SMA") << what << " bar " << i;
          if (!windowFull) continue;
          ++averaged;
          const auto first = ccis.end() - maLength;
          double sum = 0.0;
          for (auto it = first; it != ccis.end(); ++it) sum += *it;
          const double mean = sum / maLength;
          ASSERT_TRUE(closeTo(*have.ma, mean, 1e-12, 1.0)) << what << " bar " << i << ": " << *have.ma << " vs " << mean;
          if (!have.upper) continue;
          double squares = 0.0;
          for (auto it = first; it != ccis.end(); ++it) squares += (*it - mean) * (*it - mean);
          const double sd = std::sqrt(squares / maLength);
          ASSERT_TRUE(closeTo(*have.upper, mean + 2.0 * sd, 1e-12, 1.0)) << what << " bar " << i;
          ASSERT_TRUE(closeTo(*have.lower, mean - 2.0 * sd, 1e-12, 1.0)) << what << " bar " << i;
        }
        if (std::string(maType) != "None") {
          EXPECT_GT(averaged, script.size() / 2) << what;
        }
      }
    }
  }
}


TEST(CCIIndicator, AgreesWithTtrForTheCciItsAverageAndTheBollingerBand) {
  auto ttr = loadTtrColumns("oscillators/cci_20_14");
  auto cci = computed(IndicatorName::cci, {saved("maType", std::string("SMA + Bollinger Bands"))});
  const Series values = curveValues(*cci, "CCI");
  EXPECT_EQ(firstValue(values), 19u) << "the 20th candle gives the first CCI";
  EXPECT_EQ(firstValue(values), firstValue(ttr["cci"]));
  // Where the price sits on its mean the CCI cancels to a few 1e-12 whose digits are rounding.
  EXPECT_TRUE(agreesFrom(ttr["cci"], values, 19, 1e-9, 1e-9));
  const Series ma = curveValues(*cci, "CCI-based MA");
  EXPECT_EQ(firstValue(ma), 32u);
  EXPECT_TRUE(agreesFrom(ttr["ma"], ma, 32, 1e-9, 1e-9));
  EXPECT_TRUE(agreesFrom(ttr["upper"], curveValues(*cci, "Upper Bollinger Band"), 32, 1e-9, 1e-9));
  EXPECT_TRUE(agreesFrom(ttr["lower"], curveValues(*cci, "Lower Bollinger Band"), 32, 1e-9, 1e-9));
}

TEST(CCIIndicator, TheAverageKindDecidesWhichCurvesHaveValues) {
  struct Row {
    const char* maType;
    bool average;  // the average has values
    bool bands;    // the bands have values and their fill is drawn
  };
  for (const Row r : {Row{"None", false, false}, Row{"SMA", true, false}, Row{"SMA + Bollinger Bands", true, true},
                      Row{"EMA", true, false}, Row{"SMMA (RMA)", true, false}, Row{"WMA", true, false},
                      Row{"VWMA", true, false}, Row{"Median", true, false}}) {
    auto cci = computed(IndicatorName::cci, {saved("maType", std::string(r.maType))});
    const auto what = ::testing::Message() << r.maType;
    const auto ma = cci->getPlotByName<PlotLine>("CCI-based MA", 0);
    const auto upper = cci->getPlotByName<PlotLine>("Upper Bollinger Band", 0);
    const auto lower = cci->getPlotByName<PlotLine>("Lower Bollinger Band", 0);
    ASSERT_TRUE(ma && upper && lower) << what;
    EXPECT_TRUE(cci->getValue(0, "CCI").has_value()) << what;
    EXPECT_EQ(ma->value.has_value(), r.average) << what;
    EXPECT_EQ(upper->value.has_value(), r.bands) << what;
    EXPECT_EQ(lower->value.has_value(), r.bands) << what;
    ASSERT_EQ(cci->fills().size(), 2u);
    EXPECT_TRUE(cci->fills()[0].isVisible) << what;
    EXPECT_EQ(cci->fills()[1].isVisible, r.bands) << what;
  }
  // An unknown kind is the switcher's "none", which passes the CCI through.
  const auto median = computed(IndicatorName::cci, {saved("maType", std::string("Median"))});
  EXPECT_EQ(median->getValue(0, "CCI-based MA"), median->getValue(0, "CCI"));
}

TEST(CCIIndicator, EqualPricesGiveZeroAndAGapCandleHasNoValue) {
  // 0.1 does not add up to a whole multiple exactly: the mean of twenty of them is a hair off.
  auto flat = computedOn(flatCandles(25, 100.1), IndicatorName::cci);
  const Series values = curveValues(*flat, "CCI");
  EXPECT_TRUE(allAbsent(values, 0, 19));
  for (std::size_t i = 19; i < values.size(); ++i) EXPECT_EQ(values[i], 0.0) << "bar " << i;

  std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 60);
  std::vector<Candle> gapped = candles;
  gapped.insert(gapped.begin() + 40, hlcCandle(0, kNoNumber, kNoNumber, kNoNumber));
  // Times of the inserted candle do not matter to the calculator; the gap leaves its window as it was.
  const Series plain = curveValues(*computedOn(candles, IndicatorName::cci), "CCI");
  const Series withGap = curveValues(*computedOn(gapped, IndicatorName::cci), "CCI");
  ASSERT_EQ(withGap.size(), plain.size() + 1);
  EXPECT_FALSE(withGap[40]);
  for (std::size_t i = 41; i < withGap.size(); ++i) EXPECT_EQ(withGap[i], plain[i - 1]) << "bar " << i;
}

TEST(CCIIndicator, InputChangesClearTheCalculatorOnlyWhenTheyChangeSomething) {
  auto cci = computed(IndicatorName::cci);
  const RollingCci& calculator = static_cast<CCIIndicator&>(*cci).calculator();
  ASSERT_TRUE(calculator.isInitialized());
  change(*cci, "maLength", std::int64_t{14});
  change(*cci, "length", std::int64_t{20});
  change(*cci, "bbMult", 2.0);
  change(*cci, "maType", std::string("SMA"));
  EXPECT_TRUE(calculator.isInitialized()) << "unchanged values leave the calculator alone";
  change(*cci, "source", CandleSource::hlc3);
  EXPECT_FALSE(calculator.isInitialized()) << "a source always empties it";

  for (const auto& [title, value] : std::vector<std::pair<std::string, InputValue>>{
           {"maLength", std::int64_t{10}}, {"maType", std::string("EMA")}, {"bbMult", 2.5}, {"length", std::int64_t{5}}}) {
    auto changed = computed(IndicatorName::cci);
    const RollingCci& calc = static_cast<CCIIndicator&>(*changed).calculator();
    change(*changed, title, value);
    EXPECT_FALSE(calc.isInitialized()) << title;
  }
  EXPECT_EQ(RollingCci::mapMaType("WMA"), SmoothType::wma);
  EXPECT_EQ(RollingCci::mapMaType("SMMA (RMA)"), SmoothType::rma);
  EXPECT_EQ(RollingCci::mapMaType("sma"), SmoothType::none) << "the texts compare exactly";
}

TEST(CCIIndicator, LevelsFollowTheCurrentInputs) {
  auto cci = CCIIndicator::make(1);
  change(*cci, "middleBandStyle", PlotStyle::scatter);
  change(*cci, "upperBandStrokeWidth", 1.5);
  change(*cci, "lowerBandLevel", -150.0);
  const std::vector<HLine> levels = cci->hlines();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].title, SharedText("CCI Upper Band"));
  EXPECT_EQ(levels[0].value, 100.0);
  EXPECT_EQ(levels[0].linewidth, 2);
  EXPECT_EQ(levels[1].linestyle, HLineStyle::dashed);
  EXPECT_EQ(levels[1].color, SharedColor(0x7F787B86));
  EXPECT_EQ(levels[2].value, -150.0);
  EXPECT_EQ(levels[2].linestyle, HLineStyle::solid);
  EXPECT_EQ(cci->getDefaultCurveColor("CCI-based MA"), SharedColor(0xFFFFEB3B));
}

// ---- Money flow index ----

// The index over `length` candles with the first candle's flow 0 and counted, by a plain loop.
Series plainMfi(const std::vector<Candle>& candles, std::size_t length) {
  std::vector<double> up(candles.size(), 0.0);
  std::vector<double> down(candles.size(), 0.0);
  for (std::size_t i = 1; i < candles.size(); ++i) {
    const double tp = (candles[i].high() + candles[i].low() + candles[i].close()) / 3;
    const double before = (candles[i - 1].high() + candles[i - 1].low() + candles[i - 1].close()) / 3;
    if (tp > before) up[i] = tp * candles[i].volume();
    if (tp < before) down[i] = tp * candles[i].volume();
  }
  Series out(candles.size());
  for (std::size_t i = length - 1; i < candles.size(); ++i) {
    double u = 0.0;
    double d = 0.0;
    for (std::size_t k = i + 1 - length; k <= i; ++k) {
      u += up[k];
      d += down[k];
    }
    out[i] = u + d == 0.0 ? 50.0 : 100.0 * u / (u + d);
  }
  return out;
}

TEST(MFIIndicator, AgreesWithTtrAndWithAPlainLoopAndHasNoValueDuringWarmUp) {
  auto mfi = computed(IndicatorName::mfi);
  const Series values = curveValues(*mfi, "MFI");
  // The first candle has no previous price but counts in the window: the first value is on the
  // 14th candle. TTR leaves that window out (its first candle's flow is unknown) and starts one later.
  EXPECT_EQ(firstValue(values), 13u);
  EXPECT_TRUE(allAbsent(values, 0, 13)) << "warm-up has no value, never 0";
  const Series ttr = loadTtrColumns("oscillators/mfi_14")["mfi"];
  EXPECT_EQ(firstValue(ttr), 14u);
  EXPECT_TRUE(agreesFrom(ttr, values, 14, 1e-9, 1e-12));
  EXPECT_TRUE(agreesFrom(plainMfi(dailyComposite(), 14), values, 13, 1e-9, 1e-12));
  const Series five = curveValues(*computed(IndicatorName::mfi, {saved("length", std::int64_t{5})}), "MFI");
  EXPECT_TRUE(agreesFrom(plainMfi(dailyComposite(), 5), five, 4, 1e-9, 1e-12));
}

TEST(MFIIndicator, FlatRisingFallingAndVolumelessWindows) {
  struct Row {
    const char* what;
    double step;    // price change per candle
    double volume;  // volume of every candle
    double expected;
  };
  for (const Row r : {Row{"flat", 0.0, 10.0, 50.0}, Row{"rising", 1.0, 10.0, 100.0}, Row{"falling", -1.0, 10.0, 0.0},
                      Row{"no volume", 1.0, 0.0, 50.0}}) {
    std::vector<Candle> candles;
    // A mixed start, so that the running sums carry earlier flow of both sides.
    for (int m = 0; m < 40; ++m) {
      const double p = 100.0 + (m % 3 == 0 ? 7.3 : -2.1) * m;
      candles.push_back(hlcCandle(m, p + 1, p - 1, p, 1e6));
    }
    for (int m = 40; m < 60; ++m) {
      const double p = 500.0 + r.step * m;
      candles.push_back(hlcCandle(m, p + 1, p - 1, p, r.volume));
    }
    auto mfi = computedOn(candles, IndicatorName::mfi, {saved("length", std::int64_t{5})});
    EXPECT_EQ(mfi->getValue(0, "MFI"), r.expected) << r.what;
  }
}

TEST(MFIIndicator, AGapCandleIsNoReferenceAndTheFactoryReadsItsInputs) {
  std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 40);
  std::vector<Candle> gapped = candles;
  gapped.insert(gapped.begin() + 30, hlcCandle(0, kNoNumber, kNoNumber, kNoNumber, 5.0));
  const Series plain = curveValues(*computedOn(candles, IndicatorName::mfi), "MFI");
  const Series withGap = curveValues(*computedOn(gapped, IndicatorName::mfi), "MFI");
  EXPECT_FALSE(withGap[30]);
  for (std::size_t i = 31; i < withGap.size(); ++i) EXPECT_EQ(withGap[i], plain[i - 1]) << "bar " << i;

  auto raw = MFIIndicator::make(1, {saved("length", 9.0), saved("source", CandleSource::close),
                                    saved("mfiColor", SharedColor(0xFF010203)), saved("unknown", true)});
  EXPECT_EQ(raw->calculator().length(), 9) << "a length stored as 9.0 is 9";
  EXPECT_EQ(raw->calculator().source(), CandleSource::close);
  EXPECT_EQ(raw->settings().mfiColor, SharedColor(0xFF010203));
  EXPECT_EQ(MFIIndicator::make(1, {saved("length", std::int64_t{0})})->calculator().length(), 1)
      << "a stored 0 never sizes an empty window";
  EXPECT_THROW(MFIIndicator::make(1, {saved("length", std::string("long"))}), TypeError);

  ASSERT_EQ(raw->hlines().size(), 3u);
  EXPECT_EQ(raw->hlines()[1].title, SharedText("Middle Band"));
  EXPECT_EQ(raw->hlines()[1].linestyle, HLineStyle::dashed);
  ASSERT_EQ(raw->fills().size(), 1u);
  EXPECT_EQ(raw->fills()[0].color, SharedColor(0x197E57C2));
}

}  // namespace
}  // namespace zedevid::testing
