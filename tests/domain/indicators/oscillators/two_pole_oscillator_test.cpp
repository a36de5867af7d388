// The two-pole oscillator against its published formula by a plain loop over the candles (two-pass
// means and population deviation over 25 candles, the two EMA stages, the crosses against the value
// four candles before, targets at the 100-candle average range), with the targets' numbers, breaks
// and removals; a flat close; a break undone by a later live tick; the targets of live ticks against
// a pass over the final values; reset; the inputs and levels.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/oscillators/two_pole_oscillator_indicator.h"
#include "domain/indicators/style_overrides.h"
#include "oscillator_test_support.h"
#include "support/live_script.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

struct Bar {
  std::optional<double> twoP;
  std::optional<double> twoPP;
  bool buy = false;
  bool sell = false;
  std::optional<std::pair<int, double>> buyTarget;
  std::optional<std::pair<int, double>> sellTarget;
  std::optional<double> buyBreak;
  std::optional<double> sellBreak;
};

double meanOf(const std::vector<double>& xs, std::size_t last, std::size_t n) {
  double sum = 0.0;
  for (std::size_t j = last + 1 - n; j <= last; ++j) sum += xs[j];
  return sum / static_cast<double>(n);
}

// Bars up to the first cross too close to call after rounding (the reference stops there).
std::vector<Bar> reference(const std::vector<Candle>& candles) {
  const std::size_t n = candles.size();
  std::vector<double> closes;
  std::vector<double> ranges;
  for (const Candle& c : candles) {
    closes.push_back(c.close());
    ranges.push_back(c.high() - c.low());
  }
  std::vector<double> diffs(n, 0.0);
  std::vector<double> line;
  std::vector<Bar> out;
  std::optional<double> s1;
  std::optional<double> s2;
  std::optional<std::pair<int, double>> buyTarget;
  std::optional<std::pair<int, double>> sellTarget;
  bool clearBuy = false;
  bool clearSell = false;
  int nextId = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Bar bar;
    if (i >= 24) diffs[i] = closes[i] - meanOf(closes, i, 25);
    if (i >= 48) {
      const double dm = meanOf(diffs, i, 25);
      double squares = 0.0;
      for (std::size_t j = i - 24; j <= i; ++j) squares += (diffs[j] - dm) * (diffs[j] - dm);
      double sd = std::sqrt(squares / 25);
      if (sd <= 0) sd = 0.00001;
      const double x = (diffs[i] - dm) / sd;
      s1 = s1 ? *s1 * 0.875 + x * 0.125 : x;
      s2 = s2 ? *s2 * 0.875 + *s1 * 0.125 : *s1;
      line.push_back(*s2);
      bar.twoP = *s2;
      const std::size_t k = line.size();
      if (k >= 5) bar.twoPP = line[k - 5];
      if (k >= 6) {
        const double cur = line[k - 1], prev = line[k - 2], pp = line[k - 5], ppPrev = line[k - 6];
        for (double d : {prev - ppPrev, cur - pp, cur}) {
          if (d != 0 && std::abs(d) < 1e-12) return out;
        }
        bar.buy = prev <= ppPrev && cur > pp && cur < 0;
        bar.sell = prev >= ppPrev && cur < pp && cur > 0;
      }
      if (clearBuy) buyTarget.reset(), clearBuy = false;
      if (clearSell) sellTarget.reset(), clearSell = false;
      const bool hasRange = i >= 99;
      const double range = hasRange ? meanOf(ranges, i, 100) : 0.0;
      if (bar.buy) {
        sellTarget.reset();
        if (hasRange) {
          buyTarget = std::pair(buyTarget ? buyTarget->first : nextId++, candles[i].low() - range);
        } else {
          buyTarget.reset();
        }
      }
      if (bar.sell) {
        buyTarget.reset();
        if (hasRange) {
          sellTarget = std::pair(sellTarget ? sellTarget->first : nextId++, candles[i].high() + range);
        } else {
          sellTarget.reset();
        }
      }
      if (buyTarget && !bar.buy && candles[i].low() < buyTarget->second) {
        bar.buyBreak = buyTarget->second;
        clearBuy = true;
      }
      if (sellTarget && !bar.sell && candles[i].high() > sellTarget->second) {
        bar.sellBreak = sellTarget->second;
        clearSell = true;
      }
      bar.buyTarget = buyTarget;
      bar.sellTarget = sellTarget;
    }
    out.push_back(bar);
  }
  return out;
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)) + 1e-12; }

TEST(TwoPoleOscillator, AgreesWithThePublishedFormulaWithItsTargets) {
  const std::vector<Bar> expected = reference(dailyComposite());
  ASSERT_GT(expected.size(), 3000u);
  auto osc = computed(IndicatorName::twoPoleOscillator);
  const auto n = static_cast<std::int64_t>(dailyComposite().size());
  std::size_t buys = 0, sells = 0, breaks = 0, earlySignals = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const Bar& e = expected[i];
    const std::int64_t index = n - 1 - static_cast<std::int64_t>(i);
    const PlotList& plots = (*osc->curvesDataByIndex())[index];
    if (!e.twoP) {
      ASSERT_TRUE(plots.empty());
      continue;
    }
    const auto line = osc->getValue(index, "Two-Pole Oscillator");
    ASSERT_TRUE(line);
    ASSERT_TRUE(near(*line, *e.twoP)) << *line << " " << *e.twoP;
    const auto pp = osc->getValue(index, "TwoPP");
    ASSERT_EQ(pp.has_value(), e.twoPP.has_value());
    if (pp) {
      EXPECT_TRUE(near(*pp, *e.twoPP));
    }
    EXPECT_EQ(osc->getPlotByName<PlotLine>("Two-Pole Oscillator", index)->color,
              SharedColor(e.twoPP && *e.twoP > *e.twoPP ? 0xFF55FFDA : 0xFF8C5BFF));
    ASSERT_EQ(osc->getValue(index, "Buy Dot Inner").has_value(), e.buy);
    ASSERT_EQ(osc->getValue(index, "Sell Dot Outer").has_value(), e.sell);
    buys += e.buy;
    sells += e.sell;
    if ((e.buy || e.sell) && i < 99) ++earlySignals;
    if (e.buy) {
      // Before the range average exists there is no target and the arrow sits at the low.
      const double at = e.buyTarget ? e.buyTarget->second : dailyComposite()[i].low();
      EXPECT_TRUE(near(*osc->getValue(index, "Buy Arrow"), at));
    }
    if (e.sell) {
      const double at = e.sellTarget ? e.sellTarget->second : dailyComposite()[i].high();
      EXPECT_TRUE(near(*osc->getValue(index, "Sell Arrow"), at));
    }
    std::size_t targets = 0;
    for (const auto& [prefix, target] : {std::pair{"Buy Target ", e.buyTarget}, std::pair{"Sell Target ", e.sellTarget}}) {
      if (!target) continue;
      ++targets;
      const auto v = osc->getValue(index, prefix + std::to_string(target->first));
      ASSERT_TRUE(v) << prefix << target->first;
      EXPECT_TRUE(near(*v, target->second));
    }
    std::size_t drawnTargets = 0;
    for (const Plot& p : plots) {
      const std::string_view title = p.title();
      drawnTargets += title.starts_with("Buy Target ") || title.starts_with("Sell Target ");
    }
    EXPECT_EQ(drawnTargets, targets);
    ASSERT_EQ(osc->getValue(index, "Buy MSB").has_value(), e.buyBreak.has_value());
    ASSERT_EQ(osc->getValue(index, "Sell MSB").has_value(), e.sellBreak.has_value());
    if (e.buyBreak) {
      EXPECT_TRUE(near(*osc->getValue(index, "Buy MSB"), *e.buyBreak));
    }
    if (e.sellBreak) {
      EXPECT_TRUE(near(*osc->getValue(index, "Sell MSB"), *e.sellBreak));
    }
    breaks += e.buyBreak.has_value() + e.sellBreak.has_value();
  }
  EXPECT_GT(buys, 20u);
  EXPECT_GT(sells, 20u);
  EXPECT_GT(breaks, 10u);
  EXPECT_GT(earlySignals, 0u) << "no signal before the range average exists";
}

TEST(TwoPoleOscillator, AFlatCloseStaysAtZeroWithoutSignals) {
  RollingTwoPoleOscillator flat;
  for (int i = 0; i < 48; ++i) {
    flat.add(HighLowCloseInput{10.1, 10.2, true, 10.0});
    EXPECT_FALSE(flat.twoP());
  }
  for (int i = 0; i < 100; ++i) {
    flat.add(HighLowCloseInput{10.1, 10.2, true, 10.0});
    ASSERT_TRUE(flat.twoP());
    EXPECT_NEAR(*flat.twoP(), 0.0, 1e-6);
    EXPECT_FALSE(flat.isBuySignal() || flat.isSellSignal());
  }
}

// The daily candles up to and including the first buy signal that sets a target.
std::vector<Candle> upToFirstTarget(RollingTwoPoleOscillator& osc) {
  std::vector<Candle> out;
  for (const Candle& c : dailyComposite()) {
    osc.add(HighLowCloseInput{c.close(), c.high(), true, c.low()});
    out.push_back(c);
    if (osc.isBuySignal() && osc.buyTarget()) return out;
  }
  ADD_FAILURE() << "no buy target";
  return out;
}

TEST(TwoPoleOscillator, TargetsBreakBelowTheirLevelAndLiveTicksUndoABreak) {
  RollingTwoPoleOscillator osc;
  const std::vector<Candle> prefix = upToFirstTarget(osc);
  // The first buy target's number: sell targets before it took the lower ones.
  ASSERT_TRUE(osc.buyTargetId());
  const int firstId = *osc.buyTargetId();
  const double target = *osc.buyTarget();
  const double close = prefix.back().close();
  // A low equal to the target does not break it; a tick lower does, live, and a later tick of the
  // same candle that no longer reaches it undoes the break and its removal.
  osc.add(HighLowCloseInput{close, close + 1, true, target});
  ASSERT_FALSE(osc.isBuySignal());
  EXPECT_FALSE(osc.buyTargetBroken());
  osc.add(HighLowCloseInput{close, close + 1, false, std::nextafter(target, -1e300)});
  EXPECT_TRUE(osc.buyTargetBroken());
  EXPECT_EQ(osc.brokenBuyLevel(), target);
  osc.add(HighLowCloseInput{close, close + 1, false, target + 1});
  EXPECT_FALSE(osc.buyTargetBroken());
  osc.add(HighLowCloseInput{close, close + 1, true, target + 1});
  ASSERT_FALSE(osc.isBuySignal());
  EXPECT_EQ(osc.buyTarget(), target) << "the undone break removed nothing";
  // Broken for good: drawn on its candle with the cross, gone from the next one.
  osc.add(HighLowCloseInput{close, close + 1, true, target - 1});
  EXPECT_TRUE(osc.buyTargetBroken());
  EXPECT_EQ(osc.buyTarget(), target);
  osc.add(HighLowCloseInput{close, close + 1, true, target + 1});
  EXPECT_FALSE(osc.buyTarget());
  EXPECT_FALSE(osc.buyTargetId());

  // A reset forgets the numbers too: the first target after it is number 0 again, as in a fresh
  // build.
  EXPECT_EQ(osc.nextTargetId(), firstId + 1);
  osc.clear();
  EXPECT_EQ(osc.nextTargetId(), 0);
  EXPECT_FALSE(osc.twoP());
  upToFirstTarget(osc);
  EXPECT_EQ(osc.buyTargetId(), firstId);
}

TEST(TwoPoleOscillator, CurveNamesInputsAndLevels) {
  auto osc = TwoPoleOscillatorIndicator::make(4, {saved("length", std::int64_t{30})});
  const std::vector<std::string> names = osc->availableCurveNames();
  ASSERT_EQ(names.size(), 17u);
  EXPECT_EQ(names[0], "Buy Target null");
  EXPECT_EQ(names[1], "Sell Target null");
  EXPECT_EQ(names[16], "Sell Dot Inner");
  // The length is always offered at 15 and changes nothing.
  ASSERT_EQ(osc->inputs()[0].title(), "length");
  EXPECT_EQ(osc->createDefaultInputs()[0].value(), InputValue(std::int64_t{15}));
  change(*osc, "length", std::int64_t{30});
  EXPECT_EQ(osc->createDefaultInputs()[0].value(), InputValue(std::int64_t{15}));
  EXPECT_EQ(osc->calculator().length(), 15);
  EXPECT_EQ(osc->position(), IndicatorPosition::overlayAndBelowTheChart);

  std::vector<Candle> candles;
  RollingTwoPoleOscillator probe;
  candles = upToFirstTarget(probe);
  const std::string title = "Buy Target " + std::to_string(*probe.buyTargetId());
  auto drawn = computedOn(candles, IndicatorName::twoPoleOscillator);
  EXPECT_EQ(drawn->availableCurveNames()[0], title);
  EXPECT_TRUE(drawn->getValue(0, title));
  const auto arrow = drawn->getPlotByName<PlotShape>("Buy Arrow", 0);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->target, PlotTarget::mainChart);
  EXPECT_EQ(arrow->shape, LabelShape::triangleUp);
  const auto target = drawn->getPlotByName<PlotLine>(title, 0);
  ASSERT_TRUE(target);
  ASSERT_TRUE(target->dashArray);
  EXPECT_EQ(*target->dashArray, (std::vector<double>{4.0, 4.0}));
  EXPECT_EQ(drawn->getPlotByName<PlotShape>("Buy Dot Outer", 0)->target, PlotTarget::oscillatorPane);

  const std::vector<HLine> levels = osc->hlines();
  ASSERT_EQ(levels.size(), 5u);
  EXPECT_EQ(levels[2].title, "Level 0");
  EXPECT_EQ(levels[2].linestyle, HLineStyle::dashed);
  EXPECT_EQ(levels[2].linewidth, 2);
  EXPECT_EQ(levels[4].value, -1.0);
  const std::vector<Fill> fills = osc->fills();
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].topColor, SharedColor(0x3355FFDA));
  EXPECT_EQ(fills[2].plot1, "Level -1");
}

// A target line takes the style inputs of its own number, which a copy made while that target is
// current offers: a pass draws that target, and no other, as they say.
TEST(TwoPoleOscillator, ATargetLineTakesTheInputsOfItsNumber) {
  std::string title;
  std::unique_ptr<CandlesFeed> feed;
  std::unique_ptr<Indicator> osc;
  // The first prefix of the composite that ends with a target current.
  for (std::size_t length = 600; title.empty() && length <= dailyComposite().size(); length += 50) {
    const auto end = dailyComposite().begin() + static_cast<std::ptrdiff_t>(length);
    feed = feedOf(std::vector<Candle>(dailyComposite().begin(), end));
    osc = engineBuild(IndicatorName::twoPoleOscillator, {});
    osc->initCurvesData(*feed);
    for (const std::string& name : osc->availableCurveNames()) {
      const bool target = name.starts_with("Buy Target ") || name.starts_with("Sell Target ");
      if (target && !name.ends_with("null")) title = name;
    }
  }
  ASSERT_FALSE(title.empty());
  auto clone = osc->deepClone();
  const std::string width = styleInputKey(title, true, "curve") + "StrokeWidth";
  ASSERT_NE(clone->findInput(width), nullptr) << width;
  change(*clone, width, 3.0);
  const auto again = calculateHistory(*clone, *feed);
  std::size_t wide = 0;
  std::size_t others = 0;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(feed->length()); ++i) {
    const PlotList plots = (*again->curvesDataByIndex())[i];
    for (const Plot& p : plots) {
      const std::string_view t = p.title();
      if (!t.starts_with("Buy Target ") && !t.starts_with("Sell Target ")) continue;
      const auto drawn = osc->getPlotByName<PlotLine>(t, i);
      ASSERT_TRUE(drawn) << t;
      if (t == title) {
        EXPECT_EQ(p.get<PlotLine>().strokeWidth, 3.0) << t;
        ++wide;
      } else {
        EXPECT_EQ(p.get<PlotLine>().strokeWidth, drawn->strokeWidth) << t;
        ++others;
      }
    }
  }
  EXPECT_GT(wide, 0U);
  EXPECT_GT(others, 100U);
}

// Live ticks that move the low and the high through the targets end where one add of the final
// values ends: the line, the signals, the targets with their numbers, the breaks and the removals
// they leave for the next candle.
TEST(TwoPoleOscillator, TargetsOfLiveTicksAreThoseOfTheFinalValues) {
  LiveScriptShape shape;
  shape.step = 0.03;
  shape.maxTicks = 4;
  const std::vector<ScriptBar> script = liveScript(41, 6000, shape);
  struct State {
    std::optional<double> twoP;
    bool buy;
    bool sell;
    std::optional<double> buyTarget;
    std::optional<double> sellTarget;
    std::optional<int> buyId;
    std::optional<int> sellId;
    int nextId;
    std::optional<double> buyBreak;
    std::optional<double> sellBreak;
  };
  // A wide candle around the close: about one bar in three reaches an active target.
  auto add = [](RollingTwoPoleOscillator& osc, double v, bool isNew) {
    osc.add(HighLowCloseInput{v, v * 1.01, isNew, v * 0.99});
  };
  auto read = [](const RollingTwoPoleOscillator& osc) {
    return State{osc.twoP(),        osc.isBuySignal(),  osc.isSellSignal(),
                 osc.buyTarget(),   osc.sellTarget(),   osc.buyTargetId(),
                 osc.sellTargetId(), osc.nextTargetId(), osc.buyTargetBroken() ? osc.brokenBuyLevel() : std::nullopt,
                 osc.sellTargetBroken() ? osc.brokenSellLevel() : std::nullopt};
  };
  RollingTwoPoleOscillator live;
  RollingTwoPoleOscillator history;
  const auto got = runLive(live, script, add, read);
  const auto once = runLive(history, finals(script), add, read);
  std::size_t targets = 0;
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const State& a = got[i];
    const State& b = once[i];
    ASSERT_TRUE(sameValue(a.twoP, b.twoP)) << "bar " << i;
    ASSERT_EQ(a.buy, b.buy) << "bar " << i;
    ASSERT_EQ(a.sell, b.sell) << "bar " << i;
    ASSERT_EQ(a.buyTarget, b.buyTarget) << "bar " << i;
    ASSERT_EQ(a.sellTarget, b.sellTarget) << "bar " << i;
    ASSERT_EQ(a.buyId, b.buyId) << "bar " << i;
    ASSERT_EQ(a.sellId, b.sellId) << "bar " << i;
    ASSERT_EQ(a.nextId, b.nextId) << "bar " << i;
    ASSERT_EQ(a.buyBreak, b.buyBreak) << "bar " << i;
    ASSERT_EQ(a.sellBreak, b.sellBreak) << "bar " << i;
    // A side's target and its number come and go together.
    ASSERT_EQ(a.buyTarget.has_value(), a.buyId.has_value()) << "bar " << i;
    ASSERT_EQ(a.sellTarget.has_value(), a.sellId.has_value()) << "bar " << i;
    targets += (a.buy && a.buyTarget) || (a.sell && a.sellTarget) ? 1 : 0;
    breaks += a.buyBreak || a.sellBreak ? 1 : 0;
  }
  EXPECT_GT(targets, 50u);
  EXPECT_GT(breaks, 50u);
}

}  // namespace
}  // namespace zedevid::testing
