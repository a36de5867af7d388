// The band and channel kinds: Bollinger, Keltner and Donchian against TTR, the turtle channels
// against a plain scan of the candles, and the edge cases of each (warm-up, flat windows, a length
// change, unknown band styles, offsets, breakouts on the channel edge, a withdrawn live signal).
// The shared causality, live-replacement, recompute and at-capacity checks run from the factory's
// list (indicator_factory_test.cpp).

#include "domain/indicators/volatility/channel_indicators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../kind_test_support.h"

namespace zedevid::testing {
namespace {

// Builds the kind through engineBuild and fills its curves in one pass over the feed, so a test
// can read values at once. An empty input list leaves the defaults in place, which the TTR cases
// rely on for Bollinger 20 x 2. Two index directions meet in these tests: getValue(0, ...) is the
// newest candle and counts back, while the series from curveValues() runs oldest first.
std::unique_ptr<Indicator> channelIndicatorsComputed(IndicatorName kind, const std::vector<InputIndicator>& inputs,
                                    const CandlesFeed& feed) {
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

// Makes one candle a minute whose four prices are all the given value, so a test can state its
// closes as a short list, oldest first.
std::vector<Candle> channelIndicatorsCloses(const std::vector<double>& xs) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < xs.size(); ++i)
    out.push_back(minuteCandle(static_cast<int>(i), xs[i], xs[i], xs[i], xs[i]));
  return out;
}

// Each case names a stored TTR table and pairs the kind's curve titles with that table's columns.
// The titles are lookup keys, so their case matters: "upper" for Bollinger and Keltner, "Upper"
// for Donchian.
TEST(ChannelIndicators, BandsAndChannelsAgreeWithTtr) {
  auto feed = feedOf(dailyComposite());
  struct Case {
    const char* name;
    IndicatorName kind;
    std::vector<InputIndicator> inputs;
    const char* fixture;
    std::vector<std::pair<const char*, const char*>> curves;  // curve, TTR column
    // Oldest-first index of the first bar with a value. A 20-bar window is full at index 19, and
    // the 10-bar ATR of the first Keltner case is ready before its EMA of 20, so the longer length
    // decides.
    std::size_t first;
  };
  const std::vector<Case> cases{
      {"Bollinger 20 x 2",
       IndicatorName::bollingerBands,
       {},
       "volume/bbands_20_2",
       {{"upper", "up"}, {"basis", "mavg"}, {"lower", "dn"}},
       19},
      {"Keltner close, EMA 20, ATR 10",
       IndicatorName::keltnerChannels,
       {},
       "volume/keltner_close_20_10_2",
       {{"upper", "up"}, {"basis", "mavg"}, {"lower", "dn"}},
       19},
      {"Keltner typical price, EMA 20, ATR 20",
       IndicatorName::keltnerChannels,
       {saved("source", CandleSource::hlc3), saved("atrLength", std::int64_t{20})},
       "volume/keltner_hlc3_20_20_2",
       {{"upper", "up"}, {"basis", "mavg"}, {"lower", "dn"}},
       19},
      {"Donchian 20",
       IndicatorName::donchianChannels,
       {},
       "volume/donchian_20",
       {{"Upper", "high"}, {"Basis", "mid"}, {"Lower", "low"}},
       19},
  };
  for (const Case& c : cases) {
    auto indicator = channelIndicatorsComputed(c.kind, c.inputs, *feed);
    auto ttr = loadTtrColumns(c.fixture);
    for (const auto& [curve, column] : c.curves) {
      const Series values = curveValues(*indicator, curve);
      // Checks the warm-up on its own: a value one bar early or late fails here, while the next
      // check compares the numbers from that bar on.
      EXPECT_EQ(firstValue(values), c.first) << c.name << " " << curve;
      EXPECT_TRUE(agreesFrom(ttr[column], values, c.first)) << c.name << " " << curve;
    }
  }
  // keltnerChannels() itself has no true range on the oldest bar; once that seed has faded from
  // Wilder's average the kind agrees with it too.
  auto keltner = channelIndicatorsComputed(IndicatorName::keltnerChannels,
                          {saved("source", CandleSource::hlc3), saved("atrLength", std::int64_t{20})}, *feed);
  // A difference in the seed shrinks by 19/20 on each bar of a 20-bar Wilder average. From index
  // 19 to 800 that leaves about 4e-18 of it, so the comparison can start there although the first
  // values differ.
  EXPECT_TRUE(agreesFrom(loadTtrColumns("volume/keltner_hlc3_20_20_2")["ttr_up"], curveValues(*keltner, "upper"), 800));
}

// Pins the divisor of the variance with numbers small enough to work by hand, then checks a window
// without any spread.
TEST(ChannelIndicators, BollingerDividesByTheLengthAndCollapsesOnAFlatWindow) {
  auto feed = feedOf(channelIndicatorsCloses({1, 2, 3}));
  auto bb = channelIndicatorsComputed(IndicatorName::bollingerBands, {saved("length", std::int64_t{3})}, *feed);
  // One candle back there are just two closes for a length of 3, so the curve must still be empty.
  EXPECT_FALSE(bb->getValue(1, "basis"));
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(bb->getValue(0, "basis"));
  EXPECT_DOUBLE_EQ(*bb->getValue(0, "basis"), 2.0);
  // Closes 1, 2, 3 have mean 2 and squared deviations 1 + 0 + 1 = 2. Divided by the length, the
  // deviation is sqrt(2/3), about 0.816, and the band lies about 1.633 from the basis. Dividing by
  // length - 1 would give exactly 2 and fail.
  EXPECT_NEAR(*bb->getValue(0, "upper") - 2.0, 2 * std::sqrt(2.0 / 3.0), 1e-12);
  EXPECT_NEAR(2.0 - *bb->getValue(0, "lower"), 2 * std::sqrt(2.0 / 3.0), 1e-12);

  // Twenty equal candles just fill the default length, so the newest candle has bands and the one
  // before it has none.
  auto flat = feedOf(flatCandles(20, 4321.5));
  auto flatBands = channelIndicatorsComputed(IndicatorName::bollingerBands, {}, *flat);
  EXPECT_FALSE(flatBands->getValue(1, "upper"));
  // Compared without a tolerance: the deviation of equal closes has to come out as exactly zero,
  // with no rounding left over from the squares.
  EXPECT_EQ(flatBands->getValue(0, "upper"), flatBands->getValue(0, "basis"));
  EXPECT_EQ(flatBands->getValue(0, "lower"), flatBands->getValue(0, "basis"));
}

// Changes the length of an indicator that already holds values, then follows the path of a
// recompute: copy, reset, fill again from the feed.
TEST(ChannelIndicators, ABollingerLengthChangeRebuildsTheBands) {
  const std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 200);
  auto feed = feedOf(series);
  auto changed = channelIndicatorsComputed(IndicatorName::bollingerBands, {}, *feed);
  changed->findInput("length")->updateValue(std::int64_t{5});
  // Goes below the curves to the calculator itself, so the test sees its state directly after the
  // input change and before any recompute.
  auto& calc = static_cast<BollingerBandsIndicator&>(*changed).calculator();
  // Nothing of the old length is left to draw.
  EXPECT_FALSE(calc.result().basis);
  EXPECT_FALSE(calc.result().upper);
  // The copy the engine then computes has the bands of the new length only.
  auto copy = changed->copyWith();
  // The reset comes before the fill so that the copy starts from nothing; the comparison with a
  // freshly built indicator of length 5 would show any leftover.
  copy->resetState();
  copy->initCurvesData(*feed);
  auto fresh = channelIndicatorsComputed(IndicatorName::bollingerBands, {saved("length", std::int64_t{5})}, *feed);
  EXPECT_EQ(curveValues(*copy, "upper"), curveValues(*fresh, "upper"));
  // Five closes are first available at index 4; bands still on the old length would start at 19.
  EXPECT_EQ(firstValue(curveValues(*copy, "upper")), 4u);
}

TEST(ChannelIndicators, KeltnerBandStylesPickTheirRangeMeasure) {
  const std::vector<Candle>& candles = dailyComposite();
  const std::vector<Candle> series(candles.begin(), candles.begin() + 120);
  auto feed = feedOf(series);
  // Independent references: Wilder's average of high - low over `length` (seeded with the simple
  // average of the first values) and the plain true range, around an EMA of 20 closes.
  std::vector<std::optional<double>> ema(series.size());
  // Wilder's average of high - low, empty until n ranges have been seen.
  std::vector<std::optional<double>> rangeAvg(series.size());
  const int n = 7;
  double e = 0, r = 0;
  for (std::size_t i = 0; i < series.size(); ++i) {
    // The EMA is seeded with a simple average: closes 0 to 19 are summed, the sum is divided at
    // index 19, and smoothing starts at index 20 with 2 / (20 + 1). The seed bar must not be
    // smoothed as well, hence i > 19 below.
    if (i < 20) e += series[i].close();
    if (i == 19) e /= 20;
    if (i > 19) e += (series[i].close() - e) * 2.0 / 21.0;
    if (i >= 19) ema[i] = e;
    const double hl = series[i].high() - series[i].low();
    if (i < static_cast<std::size_t>(n)) r += hl;
    if (i + 1 == static_cast<std::size_t>(n)) r /= n;
    // Wilder's step moves the average by 1/n of the gap. With n = 7, an average of 3 and a new
    // range of 10 give 3 + 7/7 = 4.
    if (i >= static_cast<std::size_t>(n)) r += (hl - r) / n;
    if (i + 1 >= static_cast<std::size_t>(n)) rangeAvg[i] = r;
  }
  // The ATR length of 50 is a decoy: the "Range" style has to average over `length`. If it used
  // the 50, the bands could not start at index 6 as required below.
  auto range = channelIndicatorsComputed(IndicatorName::keltnerChannels,
                        {saved("bandsStyle", std::string("Range")), saved("length", std::int64_t{n}),
                         saved("atrLength", std::int64_t{50})},
                        *feed);
  auto trueRange = channelIndicatorsComputed(IndicatorName::keltnerChannels, {saved("bandsStyle", std::string("True Range"))}, *feed);
  const Series rangeUpper = curveValues(*range, "upper");
  const Series trUpper = curveValues(*trueRange, "upper");
  // The EMA of 7 differs from the EMA of 20; the basis of the "Range" case is an EMA of 7 closes.
  const Series rangeBasis = curveValues(*range, "basis");
  for (std::size_t i = 0; i < series.size(); ++i) {
    // Both the EMA and the range average of 7 are first full at index 6. The ASSERT also keeps the
    // two sides in step, so rangeAvg[i] holds a value wherever it is dereferenced.
    ASSERT_EQ(rangeUpper[i].has_value(), i >= 6) << i;
    if (rangeUpper[i]) {
      // Measures the half-width from the indicator's own basis, because the reference EMA above is
      // of 20 closes and does not fit this case.
      EXPECT_NEAR(*rangeUpper[i] - *rangeBasis[i], 2 * *rangeAvg[i], 1e-9) << i;
    }
    // A plain true range needs no averaging, so these bands start with the EMA of 20, at index 19.
    ASSERT_EQ(trUpper[i].has_value(), ema[i].has_value()) << i;
    // Also protects the next line: the bars skipped here include index 0, which has no previous
    // close.
    if (!trUpper[i]) continue;
    const double prevClose = series[i - 1].close();
    const double tr = std::max({series[i].high() - series[i].low(), std::abs(series[i].high() - prevClose),
                                std::abs(series[i].low() - prevClose)});
    // The tolerance is relative to the price, since the composite's price level is not fixed here.
    EXPECT_NEAR(*trUpper[i], *ema[i] + 2 * tr, 1e-9 * *trUpper[i]) << i;
  }
  // The oldest candle's true range is its own range.
  auto one = feedOf(std::vector<Candle>{minuteCandle(0, 10, 12, 9, 11)});
  auto oldest = channelIndicatorsComputed(IndicatorName::keltnerChannels,
                         {saved("bandsStyle", std::string("True Range")), saved("length", std::int64_t{1})}, *one);
  // With length 1 the EMA is the close, 11. There is no previous close, so the true range is 12 -
  // 9 = 3 and the upper band is 11 + 2 * 3 = 17.
  EXPECT_EQ(oldest->getValue(0, "upper"), std::optional<double>(11 + 2 * 3.0));

  // "Ranges" is close to a real style name but is not one. It must not fall back to a style: all
  // three curves stay empty, the basis included, and firstValue() reports the series size when it
  // finds no value.
  auto unknown = channelIndicatorsComputed(IndicatorName::keltnerChannels, {saved("bandsStyle", std::string("Ranges"))}, *feed);
  for (const char* curve : {"upper", "basis", "lower"}) {
    EXPECT_EQ(firstValue(curveValues(*unknown, curve)), series.size()) << curve;
  }
}

// The offset is handed out beside the curve and does not move its values, so index i still means
// candle i in both indicators.
TEST(ChannelIndicators, DonchianOffsetShiftsOnlyTheDrawing) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 60));
  auto plain = channelIndicatorsComputed(IndicatorName::donchianChannels, {}, *feed);
  auto shifted = channelIndicatorsComputed(IndicatorName::donchianChannels, {saved("offset", std::int64_t{5})}, *feed);
  for (const char* curve : {"Upper", "Basis", "Lower"}) {
    EXPECT_EQ(shifted->getOffsetForCurve(curve), 5);
    EXPECT_EQ(curveValues(*shifted, curve), curveValues(*plain, curve));
  }
  // The channel includes the current candle.
  const Candle& newest = (*feed)[0];
  // Holds just when the window reaches up to the newest candle. The turtle signals below differ
  // here: they compare with the channel that ended one candle earlier.
  EXPECT_GE(*plain->getValue(0, "Upper"), newest.high());
  EXPECT_LE(*plain->getValue(0, "Lower"), newest.low());
}

// Lengths from storage can be zero or negative. They are raised to 1, so the curves equal those of
// length 1 instead of staying empty.
TEST(ChannelIndicators, StoredLengthsOutOfRangeAreRaisedAndWholeRealsAreLengths) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 80));
  auto one = channelIndicatorsComputed(IndicatorName::donchianChannels, {saved("length", std::int64_t{1})}, *feed);
  for (const InputValue& bad : {InputValue(std::int64_t{0}), InputValue(std::int64_t{-5})}) {
    auto donchian = channelIndicatorsComputed(IndicatorName::donchianChannels, {saved("length", bad)}, *feed);
    EXPECT_EQ(curveValues(*donchian, "Upper"), curveValues(*one, "Upper"));
    auto bollinger = channelIndicatorsComputed(IndicatorName::bollingerBands, {saved("length", bad)}, *feed);
    // A window of one candle is full at once, so the bands start at index 0.
    EXPECT_EQ(firstValue(curveValues(*bollinger, "upper")), 0u);
    auto keltner = channelIndicatorsComputed(IndicatorName::keltnerChannels, {saved("length", bad), saved("atrLength", bad)}, *feed);
    // Both lengths are bad here; raising just one of them would leave the other to spoil the
    // bands.
    EXPECT_EQ(firstValue(curveValues(*keltner, "upper")), 0u);
    auto turtle =
        channelIndicatorsComputed(IndicatorName::turtleTradeChannels, {saved("entryLength", bad), saved("exitLength", bad)}, *feed);
    // Even with both lengths at 1 the trend line starts at index 1, because a breakout is judged
    // against the channel of the previous candle.
    EXPECT_EQ(firstValue(curveValues(*turtle, "TTCI Trend Line")), 1u);
  }
  // A whole number stored as a real, 14.0, must count as the integer 14 and not be dropped for the
  // default of 20; the start at index 13 shows which length was used.
  auto whole = channelIndicatorsComputed(IndicatorName::bollingerBands, {saved("length", 14.0)}, *feed);
  auto integer = channelIndicatorsComputed(IndicatorName::bollingerBands, {saved("length", std::int64_t{14})}, *feed);
  EXPECT_EQ(curveValues(*whole, "lower"), curveValues(*integer, "lower"));
  EXPECT_EQ(firstValue(curveValues(*whole, "lower")), 13u);
}

// ---- Turtle channels ----

// The breakout system by scanning each window of the candles (oldest first): the plots the kind
// must give, by title.
std::map<std::string, Series> turtleByScan(const std::vector<Candle>& c, int entry, int exit) {
  const std::size_t n = c.size();
  std::map<std::string, Series> out;
  for (const char* t :
       {"Turtle Trade Channels Upper", "Turtle Trade Channels Lower", "TTCI Trend Line", "TTCI Exit Line", "Long Entry",
        "Short Entry", "Long Exit", "Short Exit", "Upper Fill Bound", "Exit Fill Bound 2"}) {
    // Each title gets a full series of empty values, so a plot that should stay empty on a bar is
    // compared as well.
    out[t] = Series(n);
  }
  // Needs end + 1 >= len: the subtraction is unsigned and would wrap for a shorter history. The
  // callers below check the index first.
  auto highest = [&](std::size_t end, int len) {  // over [end - len + 1, end]
    double h = -INFINITY;
    for (std::size_t j = end + 1 - static_cast<std::size_t>(len); j <= end; ++j) h = std::max(h, c[j].high());
    return h;
  };
  auto lowest = [&](std::size_t end, int len) {
    double l = INFINITY;
    for (std::size_t j = end + 1 - static_cast<std::size_t>(len); j <= end; ++j) l = std::min(l, c[j].low());
    return l;
  };
  // Index of the latest long entry, short entry, long exit and short exit; -1 means it has not
  // happened.
  long le = -1, se = -1, lx = -1, sx = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const auto bar = static_cast<long>(i);
    std::optional<double> up, lo;
    // The drawn channel includes the current candle, so it is full at index entry - 1.
    if (i + 1 >= static_cast<std::size_t>(entry)) {
      up = highest(i, entry);
      lo = lowest(i, entry);
    }
    out["Turtle Trade Channels Upper"][i] = up;
    out["Turtle Trade Channels Lower"][i] = lo;
    // Signals read windows that end at i - 1, so i must be at least the longer length. For 20/10
    // the channel is drawn from index 19 and signals start at 20.
    if (i < static_cast<std::size_t>(std::max(entry, exit))) continue;
    const double pu = highest(i - 1, entry), pl = lowest(i - 1, entry);
    const double pxu = highest(i - 1, exit), pxl = lowest(i - 1, exit);
    // Touching the edge counts as a breakout. A side can enter again only after its own exit, so
    // further highs during an open long give no new entry.
    const bool lE = c[i].high() >= pu && (le == -1 || lx > le);
    const bool sE = c[i].low() <= pl && (se == -1 || sx > se);
    const bool lX = c[i].low() <= pxl && le != -1 && le > lx;
    const bool sX = c[i].high() >= pxu && se != -1 && se > sx;
    // Recorded after all four signals are decided. Setting le earlier would let the exit test see
    // this candle's entry, and one candle could then open and close the same side.
    if (lE) le = bar;
    if (sE) se = bar;
    if (lX) lx = bar;
    if (sX) sx = bar;
    // A candle that breaks both edges sets le and se to the same bar, and the tie goes to long.
    // Before the first entry the state is not long, so the trend line is the upper channel.
    const bool isLong = le != -1 && (se == -1 || le >= se);
    const double xu = highest(i, exit), xl = lowest(i, exit);
    out["TTCI Trend Line"][i] = isLong ? *lo : *up;
    out["TTCI Exit Line"][i] = isLong ? xl : xu;
    // Entry marks sit on the opposite edge: a long entry on the lower channel, a short entry on
    // the upper one.
    if (lE) out["Long Entry"][i] = *lo;
    if (sE) out["Short Entry"][i] = *up;
    if (lX) out["Long Exit"][i] = *up;
    if (sX) out["Short Exit"][i] = *lo;
    // A side is shaded while its entry is the newest of the entries and its own exit.
    const long never = 99999999;
    const long bl = le == -1 ? never : bar - le, bs = se == -1 ? never : bar - se;
    const long xL = lx == -1 ? never : bar - lx, xS = sx == -1 ? never : bar - sx;
    // For example, a long entry 3 bars ago with its exit 5 bars ago is shaded; with an exit 1 bar
    // ago it is not.
    if (le != -1 && bl <= bs && bl <= xL) out["Upper Fill Bound"][i] = *up;
    if (se != -1 && bs <= bl && bs <= xS) out["Exit Fill Bound 2"][i] = isLong ? xl : xu;
  }
  return out;
}

TEST(TurtleTradeChannels, AgreesWithAScanOfTheCandles) {
  const std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 1500);
  auto feed = feedOf(series);
  // The pair 4/9 has an exit window longer than the entry window, which checks that the start
  // follows the longer of the two.
  for (auto [entry, exit] : {std::pair{20, 10}, std::pair{5, 3}, std::pair{4, 9}}) {
    auto turtle = channelIndicatorsComputed(IndicatorName::turtleTradeChannels,
                           {saved("entryLength", std::int64_t{entry}), saved("exitLength", std::int64_t{exit})}, *feed);
    std::size_t signals = 0;
    for (const auto& [title, expected] : turtleByScan(series, entry, exit)) {
      // Exact equality is fair because the plots are highs and lows picked from the candles, with
      // no arithmetic on them.
      EXPECT_EQ(curveValues(*turtle, title), expected) << title << " " << entry << "/" << exit;
      if (title == "Long Entry" || title == "Short Exit") {
        signals += static_cast<std::size_t>(
            std::count_if(expected.begin(), expected.end(), [](auto v) { return v.has_value(); }));
      }
    }
    EXPECT_GT(signals, 10u) << "not vacuous";
    // No signal or trend line before both windows were full before the candle.
    EXPECT_EQ(firstValue(curveValues(*turtle, "TTCI Trend Line")), static_cast<std::size_t>(std::max(entry, exit)));
    EXPECT_EQ(firstValue(curveValues(*turtle, "Turtle Trade Channels Upper")), static_cast<std::size_t>(entry - 1));
  }
}

// One candle after three equal ones, placed on, inside and beyond the channel edges.
TEST(TurtleTradeChannels, EdgeBreakoutsAndAWideCandle) {
  // Entry 3, exit 2: the previous entry channel of candle 3 is [9, 11].
  auto candles = [](double high, double low) {
    std::vector<Candle> c{minuteCandle(0, 10, 11, 9, 10), minuteCandle(1, 10, 11, 9, 10),
                          minuteCandle(2, 10, 11, 9, 10)};
    c.push_back(minuteCandle(3, 10, high, low, 10));
    return c;
  };
  const std::vector<InputIndicator> lengths{saved("entryLength", std::int64_t{3}),
                                            saved("exitLength", std::int64_t{2})};
  struct Case {
    const char* name;
    double high, low;
    bool longEntry, shortEntry;
    double trend;
  };
  // The expected trend is the channel including the new candle. "High on the top" is long, so the
  // lowest of 9, 9 and 9.5 is 9. "Both sides" ties, long wins, and the low is 8. "Inside" has no
  // entry and shows the upper edge, 11.
  for (const Case& c :
       {Case{"high on the top", 11, 9.5, true, false, 9.0}, Case{"low on the bottom", 10.5, 9, false, true, 11.0},
        Case{"inside", 10.5, 9.5, false, false, 11.0}, Case{"both sides", 12, 8, true, true, 8.0}}) {
    auto feed = feedOf(candles(c.high, c.low));
    auto turtle = channelIndicatorsComputed(IndicatorName::turtleTradeChannels, lengths, *feed);
    EXPECT_EQ(turtle->getValue(0, "Long Entry").has_value(), c.longEntry) << c.name;
    EXPECT_EQ(turtle->getValue(0, "Long Entry Label").has_value(), c.longEntry) << c.name;
    EXPECT_EQ(turtle->getValue(0, "Short Entry").has_value(), c.shortEntry) << c.name;
    EXPECT_EQ(turtle->getValue(0, "TTCI Trend Line"), std::optional<double>(c.trend)) << c.name;
  }
  // Without highlighting the bounds stay empty; without signals the labels do, the circles remain.
  auto feed = feedOf(candles(12, 8));
  std::vector<InputIndicator> quiet = lengths;
  quiet.push_back(saved("highlighting", false));
  quiet.push_back(saved("showsignals", false));
  auto turtle = channelIndicatorsComputed(IndicatorName::turtleTradeChannels, quiet, *feed);
  EXPECT_TRUE(turtle->getValue(0, "Long Entry"));
  EXPECT_FALSE(turtle->getValue(0, "Long Entry Label"));
  EXPECT_FALSE(turtle->getValue(0, "Upper Fill Bound"));
}

// Feeds one forming candle three times and expects the outputs to follow its latest version.
TEST(TurtleTradeChannels, ALiveTickThatRetreatsWithdrawsItsBreakout) {
  std::vector<Candle> c{minuteCandle(0, 10, 11, 9, 10), minuteCandle(1, 10, 11, 9, 10), minuteCandle(2, 10, 11, 9, 10)};
  CandlesFeed feed(16);
  feed.addAll(c);
  auto live = engineBuild(IndicatorName::turtleTradeChannels,
                          {saved("entryLength", std::int64_t{3}), saved("exitLength", std::int64_t{2})});
  live->initCurvesData(feed);
  // Subscribed after the first fill, so the three closed candles come from initCurvesData() and
  // just the later ticks arrive through the callback.
  feed.onInfoChanged().subscribe([&](const FeedChangeType& change) { live->replaceOrUpdateLastCandle(feed, change); });
  // The forming candle first breaks above the channel, then its high falls back inside it: the
  // comparison stays with the channel of the three closed candles, so the breakout is withdrawn.
  feed.onNewCandle(minuteCandle(3, 10, 10.8, 9.5, 10), Resolution::MINUTE);
  // The same minute as before, so it replaces the forming candle. Its high of 11.5 passes the
  // previous upper edge of 11.
  feed.onNewCandle(minuteCandle(3, 10, 11.5, 9.5, 11.2), Resolution::MINUTE);
  EXPECT_TRUE(live->getValue(0, "Long Entry"));
  feed.onNewCandle(minuteCandle(3, 10, 10.9, 9.5, 10.1), Resolution::MINUTE);
  EXPECT_FALSE(live->getValue(0, "Long Entry"));
  EXPECT_EQ(live->getValue(0, "TTCI Trend Line"), std::optional<double>(11.0));  // flat: the upper channel
  // The closed candles plus the final version of the fourth: a single pass over these must equal
  // the live result for each available curve.
  c.push_back(minuteCandle(3, 10, 10.9, 9.5, 10.1));
  auto full = feedOf(c);
  auto once = channelIndicatorsComputed(IndicatorName::turtleTradeChannels,
                       {saved("entryLength", std::int64_t{3}), saved("exitLength", std::int64_t{2})}, *full);
  for (const std::string& title : once->availableCurveNames()) {
    EXPECT_EQ(live->getValue(0, title), once->getValue(0, title)) << title;
  }
}

}  // namespace
}  // namespace zedevid::testing
