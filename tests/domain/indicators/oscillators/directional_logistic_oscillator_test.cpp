// The directional logistic oscillator: the strength, its averages, bands and cycle line against the
// published formula computed by the generator script over the ADX and TTR's averages (R's type-1
// quantiles for the bands); the marks and colours as the queries read those reference columns; no
// plots before the strength exists and no 0 in "Osc MA" before its average exists; gaps, the
// factory and the levels.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "domain/indicators/oscillators/directional_logistic_oscillator_indicator.h"
#include "oscillator_test_support.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

// Values apart by less than this may compare either way after rounding; exact ties (a band is a
// value of the window, so the average often equals it) are kept.
bool tooClose(double a, double b) { return a != b && std::abs(a - b) < 1e-12; }

struct Expected {
  bool mrBuy = false;
  bool mrSell = false;
  bool revUp = false;
  bool revDn = false;
  bool uncertain = false;
};

// The queries of bar i read from the reference columns: the averages against their bands now and
// at the bar before, and the three newest cycle values.
Expected expectedAt(std::map<std::string, Series>& r, std::size_t i) {
  Expected e;
  if (i == 0) return e;
  auto at = [&](const char* column, std::size_t bar) { return r[column][bar]; };
  auto check = [&](const char* value, const char* band, bool below) {
    const auto v = at(value, i);
    const auto b = at(band, i);
    const auto pv = at(value, i - 1);
    const auto pb = at(band, i - 1);
    if (!v || !b || !pv || !pb) return false;
    if (tooClose(*v, *b) || tooClose(*pv, *pb)) e.uncertain = true;
    return below ? (*pv < *pb && *v >= *b) : (*pv > *pb && *v <= *b);
  };
  // Every check runs, so that each marks its own near ties.
  const bool smaBuy = check("sma", "lowerSma", true);
  const bool emaBuy = check("ema", "lowerEma", true);
  const bool smaSell = check("sma", "upperSma", false);
  const bool emaSell = check("ema", "upperEma", false);
  e.mrBuy = smaBuy || emaBuy;
  e.mrSell = smaSell || emaSell;
  if (i >= 2 && at("cycle", i) && at("cycle", i - 1) && at("cycle", i - 2)) {
    const double c0 = *at("cycle", i);
    const double c1 = *at("cycle", i - 1);
    const double c2 = *at("cycle", i - 2);
    if (tooClose(c0, c1) || tooClose(c1, c2)) e.uncertain = true;
    e.revUp = c0 > c1 && !(c1 > c2);
    e.revDn = c0 < c1 && !(c1 < c2);
  }
  return e;
}

struct Case {
  const char* fixture;
  std::vector<InputIndicator> inputs;
  DirectionalLogisticConfig config;
  std::size_t firstStrength;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      // The factory's own scale, 2.0, without a saved one.
      {"oscillators/dlo_14_360", {}, DirectionalLogisticConfig{}, 390},
      {"oscillators/dlo_5_40",
       {saved("diLength", std::int64_t{5}), saved("meanLb", std::int64_t{40}), saved("slope", 0.5),
        saved("smoothLen", std::int64_t{2}), saved("oscScale", 2.5), saved("oscSmoothLen", std::int64_t{6})},
       DirectionalLogisticConfig{5, 40, 2.5, 6, 0.5, 2},
       50},
  };
  return all;
}

TEST(DirectionalLogisticOscillator, AgreesWithThePublishedFormula) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.fixture);
    auto r = loadTtrColumns(c.fixture);
    std::vector<InputIndicator> inputs = c.inputs;
    inputs.push_back(saved("plotMa", true));
    auto dlo = computed(IndicatorName::directionalLogisticOscillator, inputs);
    const Series strength = curveValues(*dlo, "Market Strength");
    ASSERT_EQ(firstValue(r["strength"]), c.firstStrength);
    EXPECT_EQ(firstValue(strength), c.firstStrength);
    EXPECT_TRUE(agreesFrom(r["strength"], strength, c.firstStrength, 1e-9, 1e-12));
    // No plots at all before the strength exists.
    const auto n = static_cast<std::int64_t>(strength.size());
    EXPECT_TRUE((*dlo->curvesDataByIndex())[n - static_cast<std::int64_t>(c.firstStrength)].empty());
    EXPECT_EQ((*dlo->curvesDataByIndex())[n - 1 - static_cast<std::int64_t>(c.firstStrength)].size(), 6u);
    // "Osc MA" has no value while its average warms up, then follows it.
    const Series ma = curveValues(*dlo, "Osc MA");
    const std::size_t firstMa = firstValue(r["sma"]);
    EXPECT_GT(firstMa, c.firstStrength);
    EXPECT_TRUE(allAbsent(ma, 0, firstMa));
    EXPECT_TRUE(agreesFrom(r["sma"], ma, firstMa, 1e-9, 1e-12));

    // The bands and the cycle line, read from the calculator over the same candles.
    RollingDirectionalLogisticOscillator calc(c.config);
    std::map<std::string, Series> got;
    for (const Candle& k : dailyComposite()) {
      calc.add(HighLowCloseInput{k.close(), k.high(), true, k.low()});
      got["ema"].push_back(calc.tSEma());
      got["lowerSma"].push_back(calc.lowerSmaThreshold());
      got["upperSma"].push_back(calc.upperSmaThreshold());
      got["lowerEma"].push_back(calc.lowerEmaThreshold());
      got["upperEma"].push_back(calc.upperEmaThreshold());
      got["cycle"].push_back(calc.cycle(0));
    }
    for (const char* column : {"ema", "lowerSma", "upperSma", "lowerEma", "upperEma", "cycle"}) {
      const std::size_t first = firstValue(r[column]);
      EXPECT_EQ(firstValue(got[column]), first) << column;
      EXPECT_TRUE(agreesFrom(r[column], got[column], first, 1e-9, 1e-12)) << column;
    }

    // Marks and colours as the queries read the reference columns.
    std::map<std::string, std::size_t> seen;
    std::size_t ties = 0;
    for (std::size_t i = c.firstStrength; i < strength.size(); ++i) {
      const Expected e = expectedAt(r, i);
      const std::int64_t index = n - 1 - static_cast<std::int64_t>(i);
      if (!e.uncertain) {
        const std::pair<const char*, bool> marks[]{
            {"MR Buy", e.mrBuy}, {"MR Sell", e.mrSell}, {"Rev Up", e.revUp}, {"Rev Dn", e.revDn}};
        for (const auto& [title, on] : marks) {
          const auto value = dlo->getValue(index, title);
          EXPECT_EQ(value.has_value(), on) << title << " at bar " << i;
          if (on && value) {
            EXPECT_EQ(*value, *strength[i]);
          }
          seen[title] += on;
        }
      }
      if (r["lowerSma"][i] && *r["sma"][i] == *r["lowerSma"][i]) ++ties;
      const double s = *r["strength"][i];
      const double m = r["ema"][i].value_or(0.0);
      if (tooClose(s, m) || std::abs(s) < 1e-12) continue;
      const SharedColor expected = s > 0 ? (s > m ? SharedColor(0xFF00FFAA) : SharedColor(0x4C00FFAA))
                                         : (s < m ? SharedColor(0xFFFF0000) : SharedColor(0x4CFF0000));
      EXPECT_EQ(dlo->getPlotByName<PlotLine>("Market Strength", index)->color, expected) << "bar " << i;
    }
    for (const char* title : {"MR Buy", "MR Sell", "Rev Up", "Rev Dn"}) EXPECT_GT(seen[title], 3u) << title;
    EXPECT_GT(ties, 0u) << "the average never met its band";
  }
}

TEST(DirectionalLogisticOscillator, MarksFollowTheirSwitchesAndAGapCandleDrawsNothing) {
  // With the switches off the marks carry no value, whatever the queries say.
  auto quiet = computed(IndicatorName::directionalLogisticOscillator, {saved("bpMr", false), saved("bpRev", false)});
  for (const char* title : {"MR Buy", "MR Sell", "Rev Up", "Rev Dn"}) {
    EXPECT_EQ(firstValue(curveValues(*quiet, title)), dailyComposite().size()) << title;
  }
  EXPECT_EQ(firstValue(curveValues(*quiet, "Osc MA")), dailyComposite().size()) << "plotMa is off by default";

  // A candle whose prices are no number has no plots, and the strength goes on from the candles
  // around it as if it were not there.
  const std::vector<Case>& all = cases();
  std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 200);
  std::vector<Candle> withGap = candles;
  const std::size_t gap = 120;
  const Candle& g = withGap[gap];
  withGap[gap] = Candle(g.openTime(), g.closeTime(), kNoNumber, kNoNumber, kNoNumber, kNoNumber, g.volume());
  candles.erase(candles.begin() + gap);
  auto gapped = computedOn(withGap, IndicatorName::directionalLogisticOscillator, all[1].inputs);
  auto without = computedOn(candles, IndicatorName::directionalLogisticOscillator, all[1].inputs);
  const Series a = curveValues(*gapped, "Market Strength");
  const Series b = curveValues(*without, "Market Strength");
  EXPECT_FALSE(a[gap]);
  EXPECT_TRUE((*gapped->curvesDataByIndex())[static_cast<std::int64_t>(withGap.size() - 1 - gap)].empty());
  ASSERT_LT(firstValue(b), gap);
  for (std::size_t i = gap + 1; i < a.size(); ++i) EXPECT_EQ(a[i], b[i - 1]) << "bar " << i;
}

TEST(DirectionalLogisticOscillator, FactoryDefaultsLevelsAndReconfiguration) {
  auto dlo = DirectionalLogisticOscillatorIndicator::make(3);
  EXPECT_EQ(dlo->calculator().config(), DirectionalLogisticConfig{});
  EXPECT_EQ(dlo->calculator().config().oscScale, 2.0);
  // The offered default is 2.5; once given it reaches the calculator.
  auto offered = DirectionalLogisticOscillatorIndicator::make(3, DirectionalLogisticOscillatorIndicator::defaultInputs());
  EXPECT_EQ(offered->calculator().config().oscScale, 2.5);
  EXPECT_EQ(dlo->position(), IndicatorPosition::notOnTheChart);

  const std::vector<HLine> levels = offered->hlines();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].color, SharedColor(0xFF808080));
  EXPECT_EQ(levels[1].value, 0.5);
  EXPECT_EQ(levels[1].color, SharedColor(0x4C00FFAA));
  EXPECT_EQ(levels[1].linestyle, HLineStyle::dotted);
  EXPECT_EQ(levels[2].value, -0.5);
  EXPECT_EQ(levels[2].color, SharedColor(0x4CFF0000));
  change(*offered, "dnStrongCol", SharedColor(0xFF0000FF));
  EXPECT_EQ(offered->hlines()[2].color, SharedColor(0x4C0000FF));

  // A length change rebuilds and clears the calculator; the same configuration keeps its state.
  RollingDirectionalLogisticOscillator calc(DirectionalLogisticConfig{2, 10, 2.0, 3, 0.18, 1});
  for (std::size_t i = 0; i < 60; ++i) {
    const Candle& k = dailyComposite()[i];
    calc.add(HighLowCloseInput{k.close(), k.high(), true, k.low()});
  }
  ASSERT_TRUE(calc.tStrength());
  calc.reconfigure(calc.config());
  EXPECT_TRUE(calc.tStrength());
  DirectionalLogisticConfig longer = calc.config();
  longer.meanLb = 20;
  calc.reconfigure(longer);
  EXPECT_FALSE(calc.tStrength());
  EXPECT_EQ(calc.cycleCount(), 0u);
  EXPECT_EQ(calc.config().meanLb, 20);
}

// EMA seeded with the simple average of its first `length` values, as the definition reads.
struct DloReferenceEma {
  int length;
  std::vector<double> seed;
  std::optional<double> value;
  std::optional<double> add(double x) {
    const auto n = static_cast<std::size_t>(length);
    if (seed.size() < n) {
      seed.push_back(x);
      if (seed.size() == n) {
        double sum = 0.0;
        for (double v : seed) sum += v;
        value = sum / length;
      }
    } else {
      value = *value + 2.0 / (length + 1) * (x - *value);
    }
    return value;
  }
};

TEST(DirectionalLogisticOscillator, TheStrengthOfLiveTicksFollowsAScanOfTheLongMeans) {
  LiveScriptShape shape;
  shape.step = 0.03;
  const std::vector<ScriptBar> script = liveScript(29, 2500, shape);
  auto candle = [](double v) { return HighLowCloseInput{v, v * 1.01, true, v * 0.99}; };
  for (const auto& [meanLb, smoothLen] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{30, 1}, std::pair{30, 3}, std::pair{200, 2}}) {
    SCOPED_TRACE(std::to_string(meanLb) + "/" + std::to_string(smoothLen));
    DirectionalLogisticConfig config;
    config.diLength = 5;
    config.meanLb = meanLb;
    config.smoothLen = smoothLen;
    RollingDirectionalLogisticOscillator live(config);
    auto add = [&](RollingDirectionalLogisticOscillator& c, double v, bool isNew) {
      HighLowCloseInput in = candle(v);
      in.isNewCandle = isNew;
      c.add(in);
    };
    const auto got = runLive(live, script, add, [](const RollingDirectionalLogisticOscillator& c) { return c.tStrength(); });

    // The directional figures of the final candles, then every later stage from the definitions:
    // the long means by a scan of the newest `meanLb` triples.
    RollingAdx adx(config.diLength, config.diLength);
    std::vector<std::array<double, 3>> triples;
    DloReferenceEma probs[3] = {{smoothLen, {}, {}}, {smoothLen, {}, {}}, {smoothLen, {}, {}}};
    DloReferenceEma strength{smoothLen, {}, {}};
    std::size_t compared = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      adx.add(candle(script[i].final()));
      std::optional<double> expected;
      if (adx.isInitialized() && adx.adx() && adx.plusDi() && adx.minusDi()) {
        triples.push_back({*adx.plusDi(), *adx.minusDi(), *adx.adx()});
        const auto n = static_cast<std::size_t>(meanLb);
        if (triples.size() >= n) {
          std::optional<double> p[3];
          for (std::size_t lane = 0; lane < 3; ++lane) {
            double sum = 0.0;
            for (std::size_t j = triples.size() - n; j < triples.size(); ++j) sum += triples[j][lane];
            const double mean = sum / meanLb;
            p[lane] = probs[lane].add(1.0 / (1.0 + std::exp(-(triples.back()[lane] - mean) * config.slope)));
          }
          if (p[0] && p[1] && p[2]) expected = strength.add(std::tanh((*p[0] - *p[1]) * *p[2] * config.oscScale));
        }
      }
      ASSERT_EQ(got[i].has_value(), expected.has_value()) << "bar " << i;
      if (!expected) continue;
      EXPECT_TRUE(closeTo(*got[i], *expected, 1e-9, 1e-12)) << "bar " << i << ": " << *got[i] << " vs " << *expected;
      ++compared;
    }
    EXPECT_GT(compared, script.size() / 2);
  }
}

// Everything the calculator shows, for comparing two of them bar by bar.
std::vector<std::optional<double>> stateOf(const RollingDirectionalLogisticOscillator& c) {
  std::vector<std::optional<double>> v{c.tStrength(),
                                       c.tSSma(),
                                       c.tSEma(),
                                       c.lowerSmaThreshold(),
                                       c.upperSmaThreshold(),
                                       c.lowerEmaThreshold(),
                                       c.upperEmaThreshold(),
                                       c.prevTSSma(),
                                       c.prevTSEma(),
                                       c.prevLowerSmaThreshold(),
                                       c.prevUpperSmaThreshold(),
                                       c.prevLowerEmaThreshold(),
                                       c.prevUpperEmaThreshold(),
                                       static_cast<double>(c.cycleCount()),
                                       c.mrBuy() ? 1.0 : 0.0,
                                       c.mrSell() ? 1.0 : 0.0,
                                       c.revUp() ? 1.0 : 0.0,
                                       c.revDn() ? 1.0 : 0.0};
  for (std::size_t i = 0; i < 3; ++i) v.push_back(c.cycle(i));
  return v;
}

TEST(DirectionalLogisticOscillator, AHistoryPassEqualsAddsAndLeavesTheirStateForLaterTicks) {
  // Gaps once every stage has a value (single, in a row, before the end) and one in the warm-up.
  const std::vector<std::size_t> gaps{20, 300, 301, 302, 555, 556, 700, 1198};
  std::vector<Candle> candles;
  double price = 100.0;
  for (int i = 0; i < 1200; ++i) {
    price *= 1.0 + 0.004 * std::sin(i * 0.37) + 0.003 * std::cos(i * 1.91);
    candles.push_back(hlcCandle(i, price * 1.004, price * 0.995, price));
  }
  for (std::size_t g : gaps) {
    const Candle& c = candles[g];
    candles[g] = Candle(c.openTime(), c.closeTime(), kNoNumber, kNoNumber, kNoNumber, kNoNumber, c.volume());
  }
  auto input = [](const Candle& c, bool isNew) { return HighLowCloseInput{c.close(), c.high(), isNew, c.low()}; };
  // The last one's scale overflows the strength's exp whenever +DI's curve leads: its bars go
  // without a strength between bars that have one, inside runs of bars that have every stage. The
  // one before it has its bands long before its cycle line.
  const DirectionalLogisticConfig configs[] = {DirectionalLogisticConfig{5, 40, 2.5, 6, 0.5, 2},
                                               DirectionalLogisticConfig{3, 12, 2.0, 2, 0.18, 1},
                                               DirectionalLogisticConfig{},
                                               DirectionalLogisticConfig{3, 2, 2.0, 9, 0.18, 1},
                                               DirectionalLogisticConfig{5, 40, 1e306, 6, 0.5, 2}};
  for (const auto& config : configs) {
    SCOPED_TRACE(config.meanLb);
    SCOPED_TRACE(config.oscScale);
    for (std::size_t cut : {std::size_t{299}, std::size_t{500}, std::size_t{1197}, candles.size()}) {
      SCOPED_TRACE(cut);
      const std::vector<Candle> head(candles.begin(), candles.begin() + static_cast<std::ptrdiff_t>(cut));
      auto feed = feedOf(head);
      RollingDirectionalLogisticOscillator pass(config);
      RollingDirectionalLogisticOscillator byAdd(config);
      std::size_t i = 0;
      std::size_t steadyBars = 0;
      pass.addHistory(*feed, [&](const Candle&) {
        byAdd.add(input(head[i], true));
        ASSERT_EQ(stateOf(pass), stateOf(byAdd)) << "bar " << i;
        steadyBars += pass.lowerEmaThreshold() ? 1 : 0;
        ++i;
      });
      ASSERT_EQ(i, head.size());
      if (cut == candles.size()) EXPECT_GT(steadyBars, 0U);
      std::vector<std::pair<RollingDirectionalLogisticOscillator, RollingDirectionalLogisticOscillator>> passes{
          {pass, byAdd}};
      // A sink that takes the steady runs whole: each bar of a run as the adds show it, the state
      // after the run as theirs. Ticks after it go on below.
      {
        RollingDirectionalLogisticOscillator inRuns(config);
        RollingDirectionalLogisticOscillator adds(config);
        std::size_t bar = 0;
        std::size_t runBars = 0;
        struct Sink {
          std::function<void()> candle;
          std::function<void(const RollingDirectionalLogisticOscillator::SteadyBars&)> run;
          void operator()(const Candle&) const { candle(); }
          void operator()(const RollingDirectionalLogisticOscillator::SteadyBars& bars) const { run(bars); }
        };
        inRuns.addHistory(*feed, Sink{[&] {
                                        adds.add(input(head[bar], true));
                                        ASSERT_EQ(stateOf(inRuns), stateOf(adds)) << "bar " << bar;
                                        ++bar;
                                      },
                                      [&](const RollingDirectionalLogisticOscillator::SteadyBars& bars) {
                                        ASSERT_GT(bars.count(), 0U);
                                        for (std::size_t j = 0; j < bars.count(); ++j, ++bar) {
                                          adds.add(input(head[bar], true));
                                          const std::vector<std::optional<double>> got{
                                              bars.tStrength(j), bars.tSSma(j), bars.tSEma(j),
                                              bars.mrBuy(j) ? 1.0 : 0.0, bars.mrSell(j) ? 1.0 : 0.0,
                                              bars.revUp(j) ? 1.0 : 0.0, bars.revDn(j) ? 1.0 : 0.0};
                                          const std::vector<std::optional<double>> want{
                                              adds.tStrength(), adds.tSSma(), adds.tSEma(),
                                              adds.mrBuy() ? 1.0 : 0.0, adds.mrSell() ? 1.0 : 0.0,
                                              adds.revUp() ? 1.0 : 0.0, adds.revDn() ? 1.0 : 0.0};
                                          ASSERT_EQ(got, want) << "bar " << bar;
                                        }
                                        runBars += bars.count();
                                        ASSERT_EQ(stateOf(inRuns), stateOf(adds)) << "after bar " << bar - 1;
                                      }});
        ASSERT_EQ(bar, head.size());
        if (cut == candles.size()) EXPECT_GT(runBars, 0U);
        passes.push_back({inRuns, adds});
      }
      // Later ticks: a replacement of the newest bar (another price, a gap, back), then new bars.
      for (auto& [later, reference] : passes) {
        for (std::size_t j = cut; j < candles.size() + 3; ++j) {
          const Candle& next = candles[j % candles.size()];
          const Candle& last = head.back();
          const Candle other = hlcCandle(0, last.high() * 1.01, last.low(), last.close() * 1.005);
          for (const HighLowCloseInput& tick : {input(other, false), input(candles[gaps[0]], false),
                                                input(last, false), input(next, true), input(other, false),
                                                input(next, false)}) {
            later.add(tick);
            reference.add(tick);
            ASSERT_EQ(stateOf(later), stateOf(reference)) << "tick after bar " << j;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
