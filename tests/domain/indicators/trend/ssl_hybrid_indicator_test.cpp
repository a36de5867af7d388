// SSL Hybrid: every output of the calculator against the published definition computed here over
// whole arrays with plain simple, exponential (seeded by the simple average) and weighted averages;
// the oldest candle, live updates, unknown kinds, the risk alpha; the display modes as a table; and
// stored settings that the factory computes as the inputs show them.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "../kind_test_support.h"
#include "domain/indicators/trend/rolling_ssl_hybrid.h"
#include "domain/indicators/trend/rolling_ssl_hybrid_run.h"
#include "domain/indicators/trend/ssl_hybrid_indicator.h"

namespace zedevid::testing {
namespace {

// The daily candles, each moved by its own offset of a few millionths: the prices' two decimals
// make exact ties between a close and an average common, and a tie decides by the last bit of a
// running sum; apart by far more than rounding, both sides compare alike.
const std::vector<Candle>& sslHybridIndicatorUntiedCandles() {
  // The function-local static is built on the first call and then shared, so every test gets a
  // reference to the same candles, valid until the program ends.
  static const std::vector<Candle> candles = [] {
    std::vector<Candle> out;
    const std::vector<Candle>& daily = dailyComposite();
    for (std::size_t i = 0; i < daily.size(); ++i) {
      const Candle& k = daily[i];
      // The remainder runs from 0 to 996, so the offset stays below a thousandth: bar 0 moves by
      // 0, bar 1 by 0.000940, bar 2 by 0.000883. As 997 is prime, an offset comes back only after
      // 997 bars.
      const double d = static_cast<double>((i * 7919) % 997) * 1e-6;
      // All four prices of a candle move by the same amount, so its range and body stay the same
      // but for rounding; only its position against other candles and the averages changes.
      out.emplace_back(k.openTime(), k.closeTime(), k.open() + d, k.high() + d, k.low() + d, k.close() + d, k.volume());
    }
    return out;
  }();
  return candles;
}

using SslHybridIndicatorValues = std::vector<double>;

// Each window is summed afresh, so no rounding error carries from bar to bar. The first n - 1
// places stay NaN, as does the whole result when x has fewer than n values. n must be at least 1,
// because n - 1 is taken as an unsigned number.
SslHybridIndicatorValues sma(const SslHybridIndicatorValues& x, int n) {
  SslHybridIndicatorValues out(x.size(), kNaN);
  for (std::size_t i = static_cast<std::size_t>(n) - 1; i < x.size(); ++i) {
    double s = 0;
    for (std::size_t j = i + 1 - static_cast<std::size_t>(n); j <= i; ++j) s += x[j];
    out[i] = s / n;
  }
  return out;
}

// Of the simple averages only the one at n - 1 survives, as the seed; the loop replaces all later
// ones in order, each from the one before it. With n = 5 the seed sits at bar 4 and the newest
// value weighs 2 / 6.
SslHybridIndicatorValues ema(const SslHybridIndicatorValues& x, int n) {
  SslHybridIndicatorValues out = sma(x, n);
  const double a = 2.0 / (n + 1);
  for (std::size_t i = static_cast<std::size_t>(n); i < x.size(); ++i) out[i] = a * x[i] + (1 - a) * out[i - 1];
  return out;
}

// The weights rise from 1 at the oldest value of the window to n at the newest, where the index
// works out to i. The divisor is their sum: for n = 3 the values 1, 2, 3 give (1 + 4 + 9) / 6.
SslHybridIndicatorValues wma(const SslHybridIndicatorValues& x, int n) {
  SslHybridIndicatorValues out(x.size(), kNaN);
  for (std::size_t i = static_cast<std::size_t>(n) - 1; i < x.size(); ++i) {
    double s = 0;
    for (int w = 1; w <= n; ++w) s += w * x[i + 1 - static_cast<std::size_t>(n) + static_cast<std::size_t>(w) - 1];
    out[i] = s / (n * (n + 1) / 2.0);
  }
  return out;
}

// An average that is still warming up is replaced by the candle's own raw value, so every output
// has a number from the oldest candle on.
double orElse(double v, double raw) { return std::isnan(v) ? raw : v; }

// Three different kinds, one for each line, so that a mix-up between the lines shows in the
// results. They must match the averages plainSslHybrid has written into it, because that function
// reads the lengths from the config but not the kinds. Fields not set here keep their defaults.
SslHybridConfig plainKinds() {
  SslHybridConfig c;
  c.maType = "SMA";
  c.ssl2Type = "EMA";
  c.ssl3Type = "WMA";
  c.smoothing = "SMA";
  c.len = 20;
  c.len2 = 5;
  c.len3 = 8;
  c.atrlen = 14;
  c.riskLookback = 50;
  return c;
}

// Works in two passes over candles given oldest first: all averages over whole arrays, then one
// walk in time order that carries the three line states and the previous exit line. It reads
// neither the average kinds nor the source nor the risk gradient switch, so it fits only a config
// with the kinds of plainKinds, the close as source and the gradient on.
std::vector<SslHybridOutput> plainSslHybrid(const std::vector<Candle>& k, const SslHybridConfig& c) {
  const std::size_t n = k.size();
  SslHybridIndicatorValues close(n), high(n), low(n), tr(n), range(n);
  for (std::size_t i = 0; i < n; ++i) {
    close[i] = k[i].close();
    high[i] = k[i].high();
    low[i] = k[i].low();
    // The oldest candle has no previous close and takes high minus low. Later, a gap counts: high
    // 12, low 10 and a previous close of 7 give max(2, 5, 3) = 5.
    tr[i] = i == 0 ? high[i] - low[i]
                   : std::max({high[i] - low[i], std::abs(high[i] - close[i - 1]), std::abs(low[i] - close[i - 1])});
    // The switch changes only the range behind the baseline channel; the ATR is built on the true
    // range either way.
    range[i] = c.useTrueRange ? tr[i] : high[i] - low[i];
  }
  const SslHybridIndicatorValues bbmc = sma(close, c.len), atr = sma(tr, c.atrlen), rangema = ema(range, c.len);
  const SslHybridIndicatorValues hi1 = sma(high, c.len), lo1 = sma(low, c.len);
  const SslHybridIndicatorValues hi2 = ema(high, c.len2), lo2 = ema(low, c.len2);
  const SslHybridIndicatorValues hi3 = wma(high, c.len3), lo3 = wma(low, c.len3);
  std::vector<SslHybridOutput> out(n);
  // The states start at 1, so a line follows the low side until a close falls below that side for
  // the first time.
  int s1 = 1, s2 = 1, s3 = 1;
  double exitBefore = kNaN;
  for (std::size_t i = 0; i < n; ++i) {
    SslHybridOutput& o = out[i];
    const double C = close[i], H = high[i], L = low[i], P = i == 0 ? C : close[i - 1];
    o.bbmc = orElse(bbmc[i], C);
    o.atr = orElse(atr[i], H - L);
    o.upperBand = C + o.atr * c.mult;
    o.lowerBand = C - o.atr * c.mult;
    std::vector<double> window;
    // The window holds the last riskLookback bars, or all bars so far when there are fewer. With
    // 50, bar 10 looks at bars 0 to 10 and bar 60 at bars 11 to 60. The condition also keeps the
    // unsigned subtraction from wrapping.
    const std::size_t from = i + 1 >= static_cast<std::size_t>(c.riskLookback) ? i + 1 - c.riskLookback : 0;
    std::size_t below = 0;
    // The comparison is strict and the window includes the current bar, which is never below
    // itself. The percentile therefore stays under 100: at most 49 of 50, or 98, for a full window
    // of 50. Bars in the warm-up are ranked by the same fallback the output uses.
    for (std::size_t j = from; j <= i; ++j) below += orElse(atr[j], high[j] - low[j]) < o.atr;
    o.atrPercentile = 100.0 * static_cast<double>(below) / static_cast<double>(i + 1 - from);
    o.rangema = orElse(rangema[i], range[i]);
    o.upperk = o.bbmc + o.rangema * c.multy;  // the source is the close, so the centre is the baseline
    o.lowerk = o.bbmc - o.rangema * c.multy;
    const auto step = [&](double h, double l, int& state, double& line) {
      if (C > h) state = 1;
      else if (C < l) state = -1;
      line = state < 0 ? h : l;
      return state;
    };
    // These three calls fill sslDown, sslDown2 and sslExit, which the signals, colours and
    // crossings below read, so they have to come first. Each line keeps its own state.
    o.hlv = step(orElse(hi1[i], H), orElse(lo1[i], L), s1, o.sslDown);
    o.hlv2 = step(orElse(hi2[i], H), orElse(lo2[i], L), s2, o.sslDown2);
    o.hlv3 = step(orElse(hi3[i], H), orElse(lo3[i], L), s3, o.sslExit);
    // A continuation needs the close beyond both the baseline and the second line, yet still near
    // the latter. If atr times atrCrit is 2 and the second line is at 100, a close of 101
    // qualifies (99 < 100) and one of 103 does not (101 > 100).
    o.buyAtr = C > o.bbmc && C > o.sslDown2 && C - o.atr * c.atrCrit < o.sslDown2;
    o.sellAtr = C < o.bbmc && C < o.sslDown2 && C + o.atr * c.atrCrit > o.sslDown2;
    const double score = std::pow(o.atrPercentile / 100.0, c.riskSensitivity) * 100.0;
    // t is the transparency in percent and jumps at the two thresholds: nothing up to a score of
    // 25, 10 up to 50, and from there 25 rising towards 50. A score of 75 gives 37.5, rounded to
    // 38, and so an alpha of 0.62 x 255, rounded to 158.
    const double t = score > 50 ? std::round(25 + (score - 50) / 50 * 25) : score > 25 ? 10 : 0;
    const auto alpha = static_cast<std::uint32_t>(std::round((1 - t / 100) * 255));
    // The mask drops the alpha the master colour brings along; the shift binds tighter than the
    // bitwise or, so the computed alpha lands in the top byte.
    o.bullColor = SharedColor((c.masterBullishColor.value & 0xFFFFFF) | alpha << 24);
    o.bearColor = SharedColor((c.masterBearishColor.value & 0xFFFFFF) | alpha << 24);
    // A close inside the channel or exactly on its edge gets the opaque grey, which the risk score
    // does not fade.
    o.baselineColor = C > o.upperk ? o.bullColor : C < o.lowerk ? o.bearColor : SharedColor(0xFF666666);
    // There is no neutral colour here: a close exactly on the line counts as bearish.
    o.sslColor = C > o.sslDown ? o.bullColor : o.bearColor;
    o.ssl2Color = o.buyAtr ? o.bullColor : o.sellAtr ? o.bearColor : SharedColor(0xFF666666);
    // On the oldest candle the previous close and the previous exit line are the candle's own. A
    // crossing would then need the close to be above the line and not above it at once, so none
    // can occur.
    const double prevExit = i == 0 ? o.sslExit : exitBefore;
    o.baseCrossLong = C > o.sslExit && P <= prevExit;
    o.baseCrossShort = C < o.sslExit && P >= prevExit;
    // The body must be larger than the ATR, and the baseline must lie strictly within atr times
    // mult of the close.
    o.candlesizeViolation = std::abs(C - k[i].open()) > o.atr && o.upperBand > o.bbmc && o.lowerBand < o.bbmc;
    // Stored last, because the crossings above still need the line of the bar before.
    exitBefore = o.sslExit;
  }
  return out;
}

// Feeds a fresh calculator from the oldest candle to the newest. Feed indices count back from the
// newest candle, which is 0, while the result is ordered like the candles, so out[bar] belongs to
// candles[bar]. With ticks, every candle is added twice more as an update of itself, and only the
// value after the last update is kept.
std::vector<SslHybridOutput> ran(const std::vector<Candle>& candles, const SslHybridConfig& c, bool withTicks = false) {
  auto feed = feedOf(candles);
  RollingSslHybrid calc(c);
  std::vector<SslHybridOutput> out;
  for (auto index = static_cast<std::int64_t>(candles.size()) - 1; index >= 0; --index) {
    calc.add(FeedIndexInput{*feed, index, true});
    if (withTicks) {
      calc.add(FeedIndexInput{*feed, index, false});
      calc.add(FeedIndexInput{*feed, index, false});
    }
    out.push_back(*calc.currentValue());
  }
  return out;
}

// Numbers may differ by 1e-9, relative to the expected value once that exceeds 1, and a NaN on
// either side fails. States, flags and colours must match exactly, which is why the candles
// compared with the plain computation have no ties. A failed assertion leaves only this helper, so
// the caller's loop goes on to the next bar.
void expectSame(const SslHybridOutput& e, const SslHybridOutput& a, std::size_t bar) {
  const auto near = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max(1.0, std::abs(x)); };
  ASSERT_TRUE(near(e.bbmc, a.bbmc)) << bar;
  ASSERT_TRUE(near(e.atr, a.atr)) << bar;
  ASSERT_TRUE(near(e.atrPercentile, a.atrPercentile)) << bar;
  ASSERT_TRUE(near(e.upperk, a.upperk) && near(e.lowerk, a.lowerk)) << bar;
  ASSERT_TRUE(near(e.rangema, a.rangema)) << bar;
  ASSERT_TRUE(near(e.upperBand, a.upperBand) && near(e.lowerBand, a.lowerBand)) << bar;
  ASSERT_TRUE(near(e.sslDown, a.sslDown) && near(e.sslDown2, a.sslDown2) && near(e.sslExit, a.sslExit)) << bar;
  ASSERT_EQ(e.hlv, a.hlv) << bar;
  ASSERT_EQ(e.hlv2, a.hlv2) << bar;
  ASSERT_EQ(e.hlv3, a.hlv3) << bar;
  ASSERT_EQ(e.buyAtr, a.buyAtr) << bar;
  ASSERT_EQ(e.sellAtr, a.sellAtr) << bar;
  ASSERT_EQ(e.baseCrossLong, a.baseCrossLong) << bar;
  ASSERT_EQ(e.baseCrossShort, a.baseCrossShort) << bar;
  ASSERT_EQ(e.candlesizeViolation, a.candlesizeViolation) << bar;
  ASSERT_EQ(e.bullColor, a.bullColor) << bar;
  ASSERT_EQ(e.bearColor, a.bearColor) << bar;
  ASSERT_EQ(e.baselineColor, a.baselineColor) << bar;
  ASSERT_EQ(e.sslColor, a.sslColor) << bar;
  ASSERT_EQ(e.ssl2Color, a.ssl2Color) << bar;
}

TEST(RollingSslHybrid, FollowsThePublishedDefinition) {
  const std::vector<Candle>& candles = sslHybridIndicatorUntiedCandles();
  for (const bool trueRange : {true, false}) {
    SslHybridConfig c = plainKinds();
    c.useTrueRange = trueRange;
    const std::vector<SslHybridOutput> expected = plainSslHybrid(candles, c);
    const std::vector<SslHybridOutput> actual = ran(candles, c);
    std::size_t crossings = 0, flips = 0, faded = 0, diamonds = 0;
    for (std::size_t bar = 0; bar < candles.size(); ++bar) {
      expectSame(expected[bar], actual[bar], bar);
      crossings += actual[bar].baseCrossLong || actual[bar].baseCrossShort;
      flips += bar > 0 && actual[bar].hlv != actual[bar - 1].hlv;
      faded += actual[bar].bullColor.alpha() < 255;
      diamonds += actual[bar].candlesizeViolation;
    }
    // The cases the comparison covers actually occur.
    EXPECT_GT(crossings, 50u);
    EXPECT_GT(flips, 50u);
    EXPECT_GT(faded, 50u);
    EXPECT_GT(diamonds, 5u);
    // The oldest candle: no crossing, the range is its own high minus low.
    EXPECT_FALSE(actual[0].baseCrossLong || actual[0].baseCrossShort);
    // Exact equality is possible because nothing has been averaged yet: with a length of 20 the
    // value is still the raw range, and without a previous close both range settings give the same
    // one.
    EXPECT_EQ(actual[0].rangema, candles[0].high() - candles[0].low());
  }
}

// One calculator sees each candle once, the other three times. All bars are compared, since an
// update that leaked into the stored state would also show in the candles after it.
TEST(RollingSslHybrid, LiveUpdatesLeaveTheStateOfOneAdd) {
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 400);
  const SslHybridConfig c;  // the factory kinds: HMA, JMA, HMA with the WMA-smoothed ATR
  const std::vector<SslHybridOutput> once = ran(candles, c);
  const std::vector<SslHybridOutput> ticked = ran(candles, c, true);
  for (std::size_t bar = 0; bar < candles.size(); ++bar) expectSame(once[bar], ticked[bar], bar);
}

TEST(RollingSslHybrid, KindsRiskAndEdgeCases) {
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 300);
  // An unknown exit kind: the pair is the candle's own high and low.
  {
    SslHybridConfig c = plainKinds();
    // Kinds are matched with their case, so the lower-case name counts as unknown.
    c.ssl3Type = "wma";
    const std::vector<SslHybridOutput> out = ran(candles, c);
    for (std::size_t bar = 0; bar < out.size(); ++bar) {
      // No average is involved, so the line equals one of the candle's own prices exactly.
      ASSERT_EQ(out[bar].sslExit, out[bar].hlv3 < 0 ? candles[bar].high() : candles[bar].low()) << bar;
    }
  }
  // Kijun v2 as the baseline kind reads highs and lows only: the close and source do not matter.
  {
    SslHybridConfig c = plainKinds();
    c.maType = "Kijun v2";
    c.source = CandleSource::open;
    const std::vector<SslHybridOutput> out = ran(candles, c);
    // A separate average with the same divider and length serves as the reference. It is given
    // highs and lows alone, and the close stands in until it has a value.
    RollingKijunV2 kijun(KijunV2Config{c.kidiv, c.len});
    for (std::size_t bar = 0; bar < out.size(); ++bar) {
      kijun.add(HighLowInput{candles[bar].high(), true, candles[bar].low()});
      const double k = kijun.currentValue().value_or(candles[bar].close());
      ASSERT_EQ(out[bar].bbmc, k) << bar;
      if (kijun.currentValue()) {
        // The channel edges are centre plus and minus the same width, so their sum is twice the
        // centre whatever the range. A centre taken from the open would break this.
        ASSERT_NEAR(out[bar].upperk + out[bar].lowerk, 2 * k, 1e-9) << bar;
      }
    }
  }
  // The alpha of the risk score; a master colour's own alpha is replaced.
  {
    SslHybridConfig c = plainKinds();
    c.masterBullishColor = SharedColor(0x4000C3FF);
    // With the gradient off the colours are fully opaque, even though the bullish one was set with
    // an alpha of 0x40.
    c.enableRiskGradient = false;
    for (const SslHybridOutput& o : ran(candles, c)) {
      ASSERT_EQ(o.bullColor, SharedColor(0xFF00C3FF));
      ASSERT_EQ(o.bearColor, SharedColor(0xFFFF0062));
    }
    c.enableRiskGradient = true;
    // An exponent of 1 leaves the percentile as the score, so the expected alpha follows directly
    // from the output.
    c.riskSensitivity = 1.0;
    for (const SslHybridOutput& o : ran(candles, c)) {
      const double score = o.atrPercentile;
      // The 230 is 0.9 x 255 = 229.5 rounded up, for the band with 10 percent transparency.
      const int expected = score <= 25 ? 255 : score <= 50 ? 230 : static_cast<int>(std::round((1 - std::round(25 + (score - 50) / 2) / 100) * 255));
      ASSERT_EQ(o.bullColor.alpha(), expected) << score;
      ASSERT_LT(o.atrPercentile, 100.0);
    }
  }
}

// Every field of two outputs, the numbers by their bits.
void expectIdentical(const SslHybridOutput& e, const SslHybridOutput& a, const std::string& where) {
  // Comparing bits is stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same bits are
  // equal.
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  // The fields are listed by hand here and below, so a field added to SslHybridOutput is compared
  // only once it is added to one of these lists.
  const double SslHybridOutput::*numbers[] = {
      &SslHybridOutput::atr,       &SslHybridOutput::atrPercentile, &SslHybridOutput::bbmc,
      &SslHybridOutput::lowerBand, &SslHybridOutput::lowerk,        &SslHybridOutput::rangema,
      &SslHybridOutput::sslDown,   &SslHybridOutput::sslDown2,      &SslHybridOutput::sslExit,
      &SslHybridOutput::upperBand, &SslHybridOutput::upperk};
  for (const auto field : numbers) ASSERT_EQ(bits(e.*field), bits(a.*field)) << where;
  const bool SslHybridOutput::*flags[] = {&SslHybridOutput::baseCrossLong, &SslHybridOutput::baseCrossShort,
                                          &SslHybridOutput::buyAtr,        &SslHybridOutput::candlesizeViolation,
                                          &SslHybridOutput::sellAtr};
  for (const auto field : flags) ASSERT_EQ(e.*field, a.*field) << where;
  ASSERT_EQ(std::tie(e.hlv, e.hlv2, e.hlv3), std::tie(a.hlv, a.hlv2, a.hlv3)) << where;
  const SharedColor SslHybridOutput::*colors[] = {&SslHybridOutput::baselineColor, &SslHybridOutput::bearColor,
                                                  &SslHybridOutput::bullColor, &SslHybridOutput::ssl2Color,
                                                  &SslHybridOutput::sslColor};
  for (const auto field : colors) ASSERT_EQ(e.*field, a.*field) << where;
}

// A history pass takes the candles in runs, each average over the whole run; every candle's output
// is bit for bit that of adding the candles one by one, and the state left behind is too: the live
// candles after the runs agree, ticks included. Every average kind, as each of the three lines.
TEST(RollingSslHybrid, RunsOfNewCandlesEqualAddingThemOneByOne) {
  const std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 700);
  auto feed = feedOf(candles);
  // The first 600 candles go in as runs; the remaining 100 are then added singly as live candles.
  const std::size_t history = 600;
  struct Case {
    std::string name;
    SslHybridConfig config;
  };
  std::vector<Case> cases;
  for (const char* kind : {"SMA", "EMA", "WMA", "HMA", "TEMA", "LSMA", "DEMA", "TMA", "JMA", "Kijun v2", "McGinley",
                           "EDSMA", "MF", "VAMA", "none"}) {
    SslHybridConfig c;
    c.maType = c.ssl2Type = c.ssl3Type = kind;
    cases.push_back({kind, c});
  }
  {
    SslHybridConfig c;
    c.source = CandleSource::hl2;
    c.useTrueRange = false;
    c.smoothing = "RMA";
    // A window of one bar holds only the candle itself, the smallest rank window.
    c.riskLookback = 1;
    cases.push_back({"over hl2, plain range, Wilder's ATR, a rank of one", c});
  }
  {
    SslHybridConfig c;
    c.source = CandleSource::open;
    c.maType = "EMA";
    c.smoothing = "EMA";
    c.len = 250;  // longer than a run
    cases.push_back({"over the open, a baseline longer than a run", c});
  }
  for (const Case& c : cases) {
    RollingSslHybrid one(c.config);
    RollingSslHybrid runs(c.config);
    std::vector<SslHybridOutput> expected;
    for (std::size_t k = 0; k < history; ++k) {
      one.add(FeedIndexInput{*feed, static_cast<std::int64_t>(candles.size() - 1 - k), true});
      expected.push_back(*one.currentValue());
    }
    // Runs of uneven sizes, the last one cut short by the history's end.
    std::vector<SslHybridOutput> out(RollingSslHybrid::kRun);
    // k counts the candles already taken, from the oldest, and so runs against the feed index:
    // candle k has the index candles.size() - 1 - k.
    std::size_t k = 0;
    // The remainder plus one keeps every size between 1 and kRun, so a run always fits into out.
    // With kRun above 39 the sizes begin 1, 4, 13, 40.
    for (std::size_t size = 1; k < history; size = size * 3 % RollingSslHybrid::kRun + 1) {
      // The calculator reports how many candles it took, and the loop moves on by that number and
      // not by the size asked for. The callback's position counts from the start of the run. A
      // result of 0 would repeat forever, hence the assertion after the call.
      const std::size_t n = runs.addNewCandlesTo(*feed, k, std::min(size, history - k),
                                                 [&out](std::size_t i, const SslHybridOutput& o) { out[i] = o; });
      ASSERT_GT(n, 0u) << c.name;
      for (std::size_t i = 0; i < n; ++i) expectIdentical(expected[k + i], out[i], c.name + " run at " + std::to_string(k + i));
      // A tick on the run's last candle recomputes from the states the run committed.
      RollingSslHybrid ticked = runs;
      // The reference is rebuilt from the oldest candle for each run because the calculator named
      // one has already passed the whole history. The tick goes to a copy of the run calculator,
      // so the next run starts from an undisturbed state.
      RollingSslHybrid reference(c.config);
      for (std::size_t j = 0; j < k + n; ++j) {
        reference.add(FeedIndexInput{*feed, static_cast<std::int64_t>(candles.size() - 1 - j), true});
      }
      // After k + n candles the last one taken is at position k + n - 1 from the oldest, which is
      // this feed index: for the first run of one candle, 700 - 0 - 1 = 699.
      const auto last = static_cast<std::int64_t>(candles.size() - k - n);
      ticked.add(FeedIndexInput{*feed, last, false});
      reference.add(FeedIndexInput{*feed, last, false});
      expectIdentical(*reference.currentValue(), *ticked.currentValue(), c.name + " tick after the run at " + std::to_string(k));
      k += n;
    }
    expectIdentical(*one.currentValue(), *runs.currentValue(), c.name + " after the runs");
    for (std::size_t j = history; j < candles.size(); ++j) {
      const auto index = static_cast<std::int64_t>(candles.size() - 1 - j);
      // Each live candle arrives as new and then once more as an update, so both paths are checked
      // from the state the runs left.
      for (const bool isNew : {true, false}) {
        one.add(FeedIndexInput{*feed, index, isNew});
        runs.add(FeedIndexInput{*feed, index, isNew});
        expectIdentical(*one.currentValue(), *runs.currentValue(), c.name + " live at " + std::to_string(j));
      }
    }
  }
}

std::unique_ptr<Indicator> sslHybridIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::sslHybrid, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

// Each candle is drawn in the colours and with the markers of the calculator's output for it, through
// every shade the risk gradient gives and every mix of line colours.
TEST(SSLHybridIndicator, EveryCandleShowsTheColoursAndMarkersOfItsOutput) {
  const std::vector<Candle>& candles = sslHybridIndicatorUntiedCandles();
  auto feed = feedOf(candles);
  auto kind = sslHybridIndicatorComputedOn(*feed);
  // The indicator was built without inputs, so this comparison also requires its default inputs to
  // describe the same settings as a default config.
  const std::vector<SslHybridOutput> outputs = ran(candles, SslHybridConfig{});
  std::set<std::uint32_t> shades;
  std::set<std::uint32_t> mixes;
  std::size_t buys = 0;
  std::size_t sells = 0;
  std::size_t diamonds = 0;
  for (std::size_t bar = 0; bar < candles.size(); ++bar) {
    const auto index = static_cast<std::int64_t>(candles.size() - 1 - bar);
    const SslHybridOutput& o = outputs[bar];
    const auto color = [&](const char* title) { return kind->getPlotByName<PlotLine>(title, index).value().color; };
    ASSERT_EQ(color("Baseline"), o.baselineColor) << bar;
    ASSERT_EQ(color("Upper Channel"), o.baselineColor) << bar;
    ASSERT_EQ(color("Lower Channel"), o.baselineColor) << bar;
    ASSERT_EQ(color("SSL1"), o.sslColor) << bar;
    ASSERT_EQ(color("SSL2"), o.ssl2Color) << bar;
    ASSERT_EQ(color("Bar Color"), o.baselineColor) << bar;
    ASSERT_EQ(kind->hasPlot("Exit Arrow Buy", index), o.baseCrossLong) << bar;
    ASSERT_EQ(kind->hasPlot("Exit Arrow Sell", index), o.baseCrossShort) << bar;
    ASSERT_EQ(kind->hasPlot("Signal Diamond", index), o.candlesizeViolation) << bar;
    const Candle& c = candles[bar];
    // The arrows' colours are their style inputs' (green and red by default), whatever the shade.
    if (o.baseCrossLong) {
      EXPECT_EQ(kind->getValue(index, "Exit Arrow Buy"), c.low() - o.atr * 0.3) << bar;
      EXPECT_EQ(kind->getPlotByName<PlotShape>("Exit Arrow Buy", index).value().color, colors::green) << bar;
    }
    if (o.baseCrossShort) {
      EXPECT_EQ(kind->getValue(index, "Exit Arrow Sell"), c.high() + o.atr * 0.3) << bar;
      EXPECT_EQ(kind->getPlotByName<PlotShape>("Exit Arrow Sell", index).value().color, colors::red) << bar;
    }
    if (o.candlesizeViolation) {
      // The diamond sits at twice the distance of the sell arrow, so the two do not cover each
      // other when a candle has both.
      EXPECT_EQ(kind->getValue(index, "Signal Diamond"), c.high() + o.atr * 0.6) << bar;
    }
    buys += o.baseCrossLong;
    sells += o.baseCrossShort;
    diamonds += o.candlesizeViolation;
    shades.insert(o.bullColor.value);
    // The shifts make the key depend on which line has which colour. Equal mixes give equal keys,
    // so the number of distinct keys can fall short of the number of mixes but never exceed it.
    mixes.insert(o.baselineColor.value ^ (o.sslColor.value << 1) ^ (o.ssl2Color.value << 2));
  }
  // Not vacuous: the gradient fades the colours, the lines mix and every marker shows.
  EXPECT_GE(shades.size(), 3u);
  EXPECT_GE(mixes.size(), 8u);
  EXPECT_GT(buys, 0u);
  EXPECT_GT(sells, 0u);
  EXPECT_GT(diamonds, 0u);
}

TEST(SSLHybridIndicator, DisplayModes) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 800));
  struct Row {
    const char* mode;
    bool baseline, ssl1, ssl2, arrows;
  };
  const std::vector<Row> rows{
      {"Baseline Only", true, false, false, false},  {"Baseline + SSL", true, true, false, false},
      {"SSL Only", false, true, true, false},        {"Entry/Exit Only", false, false, false, true},
      {"Full Display", true, true, true, true},      {"Nothing", false, false, false, false},
  };
  for (const Row& r : rows) {
    auto ssl = sslHybridIndicatorComputedOn(*feed, {saved("Display Mode", std::string(r.mode))});
    // Looks at the newest candle only, which is enough for lines that have a value on every bar by
    // then.
    const auto shows = [&](const char* title) { return ssl->getValue(0, title).has_value(); };
    EXPECT_EQ(shows("Baseline"), r.baseline) << r.mode;
    EXPECT_EQ(shows("Upper Channel"), r.baseline) << r.mode;
    EXPECT_EQ(shows("Lower Channel"), r.baseline) << r.mode;
    EXPECT_EQ(shows("SSL1"), r.ssl1) << r.mode;
    EXPECT_EQ(shows("SSL2"), r.ssl2) << r.mode;
    EXPECT_FALSE(shows("+ATR")) << r.mode;
    std::size_t arrows = 0;
    // Arrows appear only on crossings, so the whole history is searched for one.
    for (std::int64_t i = 0; i < 800; ++i) arrows += ssl->hasPlot("Exit Arrow Buy", i) || ssl->hasPlot("Exit Arrow Sell", i);
    EXPECT_EQ(arrows > 0, r.arrows) << r.mode;
    EXPECT_EQ(ssl->fills()[0].isVisible, r.baseline) << r.mode;
    // "Bar Color" is always last.
    const auto& plots = (*ssl->curvesDataByIndex())[0];
    EXPECT_EQ(plots.back().title().view(), "Bar Color") << r.mode;
  }
  // Without the channel the baseline stays; a mode edited on the instance moves the fill at once
  // but not the plots.
  auto ssl = sslHybridIndicatorComputedOn(*feed, {saved("Show Baseline Channel", false), saved("Show ATR Bands", true)});
  EXPECT_TRUE(ssl->getValue(0, "Baseline").has_value());
  EXPECT_FALSE(ssl->getValue(0, "Upper Channel").has_value());
  EXPECT_TRUE(ssl->getValue(0, "+ATR").has_value());
  // The fill follows the channel and not the baseline, which is still drawn here.
  EXPECT_FALSE(ssl->fills()[0].isVisible);
  auto full = sslHybridIndicatorComputedOn(*feed);
  EXPECT_TRUE(full->fills()[0].isVisible);
  full->findInput("Display Mode")->updateValue(std::string("SSL Only"));
  EXPECT_FALSE(full->fills()[0].isVisible);
  // Even a full recompute on the same instance keeps the plots of the mode it was built with.
  full->initCurvesData(*feed);
  EXPECT_TRUE(full->getValue(0, "Baseline").has_value());
}

TEST(SSLHybridIndicator, TheSettingsShownAreTheSettingsComputed) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 600));
  struct Row {
    std::vector<InputIndicator> stored;
    std::vector<InputIndicator> same;
  };
  const std::vector<Row> rows{
      // Below the minimum: the bound, in the input and in the calculator.
      {{saved("Baseline Length", std::int64_t{0})}, {saved("Baseline Length", std::int64_t{1})}},
      {{saved("Risk Lookback Period", std::int64_t{5000})}, {saved("Risk Lookback Period", std::int64_t{500})}},
      // A title in other letters reaches the calculator as it reaches the input.
      {{saved("baseline length", std::int64_t{10})}, {saved("Baseline Length", std::int64_t{10})}},
      // 10.0 is 10.
      {{saved("Exit Length", 10.0)}, {saved("Exit Length", std::int64_t{10})}},
  };
  for (const Row& r : rows) {
    // This indicator goes through the factory with the settings as stored, while the reference is
    // built from values already in range and under the proper title. Equal curves show that the
    // corrected setting reached the calculator and not just the input.
    auto made = createIndicator(IndicatorSettings::createDefault(1, IndicatorName::sslHybrid, r.stored));
    made->initCurvesData(*feed);
    auto reference = sslHybridIndicatorComputedOn(*feed, r.same);
    EXPECT_EQ(curveValues(*made, "Baseline"), curveValues(*reference, "Baseline")) << r.stored[0].title();
    EXPECT_EQ(curveValues(*made, "SSL1"), curveValues(*reference, "SSL1")) << r.stored[0].title();
    // The input is looked up by the proper title, since the stored one may be written in other
    // letters.
    EXPECT_EQ(inputValueNumber(made->findInput(r.same[0].title())->value()), inputValueNumber(r.same[0].value()));
  }
  // An edited length reaches the plots in the next copy.
  auto ssl = sslHybridIndicatorComputedOn(*feed);
  ssl->findInput("Baseline Length")->updateValue(std::int64_t{10});
  // The copy is built from the current inputs but needs its own computation before its curves can
  // be compared.
  auto copy = ssl->copyWith();
  copy->initCurvesData(*feed);
  auto ten = sslHybridIndicatorComputedOn(*feed, {saved("Baseline Length", std::int64_t{10})});
  EXPECT_EQ(curveValues(*copy, "Baseline"), curveValues(*ten, "Baseline"));
}

}  // namespace
}  // namespace zedevid::testing
