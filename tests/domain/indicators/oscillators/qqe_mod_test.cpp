// QQE Mod: the line and the three columns against the published formula computed by the generator
// script over TTR's RSI and EMAs, the first-bar queries the conditions ask, the Bollinger list's
// bound, reconfiguration, and saved settings of the older form reaching their own group.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "domain/indicators/oscillators/qqe_mod_indicator.h"
#include "oscillator_test_support.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

// Checks the whole kind against reference columns, hand-set bars and saved settings, then works on
// RollingQQEMod, the calculator beneath it. The calculator tests reach the same figures by two
// routes: live ticks against one add per bar, blocks of closes against single adds, or either
// against a function here that works from the definition. Two calculators must agree exactly,
// while separately written arithmetic is held to a tolerance. The comparisons rely on a copied
// calculator going on independently of its source, so copies are taken after reconfigure and
// before the first close.
TEST(QQEMod, AgreesWithThePublishedFormula) {
  auto reference = loadTtrColumns("oscillators/qqe_mod");
  auto qqe = computed(IndicatorName::qqeMod);
  const Series line = curveValues(*qqe, "QQE Line");
  // The fiftieth level counted from bar 21 falls on bar 21 + 49 = 70, which is where the line may
  // first appear.
  EXPECT_EQ(firstValue(line), 70u) << "the primary level from bar 21, then 50 of them for the band";
  EXPECT_TRUE(allAbsent(line, 0, 70));
  EXPECT_TRUE(agreesFrom(reference["line"], line, 70, 1e-9, 1e-9));
  // The reference file names its columns differently from the curves, so each one is mapped to its
  // curve title before the lookup.
  for (const char* column : {"histo", "up", "down"}) {
    const std::string title = std::string(column) == "histo" ? "Histo" : std::string(column) == "up" ? "QQE Up" : "QQE Down";
    const Series actual = curveValues(*qqe, title);
    const Series& expected = reference[column];
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t present = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
      // Presence must match in both directions: a column drawn where the reference has none fails
      // as surely as a missing one.
      ASSERT_EQ(actual[i].has_value(), expected[i].has_value()) << title << " bar " << i;
      if (!actual[i]) continue;
      ++present;
      // The tolerance is relative above 1 and absolute below it: an expected 20 allows 2e-8, an
      // expected 0.2 allows 1e-9.
      EXPECT_NEAR(*actual[i], *expected[i], 1e-9 * std::max(1.0, std::abs(*expected[i]))) << title << " bar " << i;
    }
    // Two empty columns would agree on every bar, so a minimum number of compared values keeps the
    // loop from passing without testing anything.
    EXPECT_GT(present, 1000u) << title;
  }
}

TEST(QQEMod, FirstBlueAndRedBarQueries) {
  // Bars 0 (oldest) to 5 with hand-set columns: the queries read the history, not the calculators.
  auto qqe = computedOn(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 6),
                        IndicatorName::qqeMod);
  // The queries belong to the concrete class while computedOn returns the base type. The cast is
  // unchecked, so the kind built above has to stay qqeMod.
  auto& kind = static_cast<QQEModIndicator&>(*qqe);
  struct Column {
    bool up;
    bool down;
  };
  // Oldest first: blue, blue, neither, red, red, blue. This gives a run of two in each colour, a
  // gap between colours, and a direct change from red to blue.
  const Column columns[] = {{true, false}, {true, false}, {false, false}, {false, true}, {false, true}, {true, false}};
  for (std::size_t bar = 0; bar < 6; ++bar) {
    // Queries count back from the newest bar, so bar 0 of the table has index 5 and bar 5 has
    // index 0.
    const auto index = static_cast<std::int64_t>(5 - bar);
    PlotValueOverrides values;
    // An empty optional stands for a column that is not drawn. Both titles are set on each bar, so
    // nothing computed from the six candles shows through.
    values["QQE Up"] = columns[bar].up ? std::optional<double>(10.0) : std::nullopt;
    values["QQE Down"] = columns[bar].down ? std::optional<double>(-10.0) : std::nullopt;
    qqe->overrideValueAt(index, values);
  }
  struct Row {
    std::int64_t index;
    bool blue;
    bool firstBlue;
    bool red;
    bool firstRed;
  };
  // A bar is first of its colour when the bar before it, at index + 1, lacks that colour. Index 4
  // is blue but so is 5, so it is not first; index 2 is red after the empty 3, so it is; index 0
  // is blue straight after red, so it is. Indexes 6 and -1 lie outside the six bars and answer
  // false to all four queries.
  for (const Row r : {Row{5, true, true, false, false},   // the oldest bar: nothing before it
                      Row{4, true, false, false, false}, Row{3, false, false, false, false},
                      Row{2, false, false, true, true}, Row{1, false, false, true, false},
                      Row{0, true, true, false, false}, Row{6, false, false, false, false},
                      Row{-1, false, false, false, false}}) {
    EXPECT_EQ(kind.qqeBarIsBlue(r.index), r.blue) << r.index;
    EXPECT_EQ(kind.isQQeFirstBlueBar(r.index), r.firstBlue) << r.index;
    EXPECT_EQ(kind.qqeBarIsRed(r.index), r.red) << r.index;
    EXPECT_EQ(kind.isQQeFirstRedBar(r.index), r.firstRed) << r.index;
  }
}

TEST(QQEMod, OlderSettingsReachTheirOwnGroup) {
  struct Row {
    InputIndicator saved;
    int primaryLength;
    int secondaryLength;
  };
  // The length a row does not touch stays at 6, so a value landing in the wrong group shows up
  // twice: once where it is missing and once where it should not be. Two rows carry a group name
  // along with the title, and the fourth needs it, since the title "RSI Length" alone means the
  // primary group.
  for (const Row& r : {
           Row{saved("rsiPeriod2", std::int64_t{9}), 6, 9},
           Row{InputIndicator("rsiPeriod2", std::string("RSI 2 Settings"), InputType::integer, std::int64_t{8}), 6, 8},
           Row{saved("rsiLength", std::int64_t{7}), 7, 6},
           Row{InputIndicator("RSI Length", std::string("Secondary QQE Settings"), InputType::integer, std::int64_t{4}),
               6, 4},
           // A current title without a group is the first of its title, the primary one.
           Row{saved("RSI Length", std::int64_t{5}), 5, 6},
       }) {
    auto qqe = QQEModIndicator::make(1, {r.saved});
    EXPECT_EQ(qqe->settings().rsiLength, r.primaryLength) << r.saved.title();
    EXPECT_EQ(qqe->settings().rsiPeriod2, r.secondaryLength) << r.saved.title();
    // The settings may be read correctly and still not be passed on, so the two calculators are
    // asked for their lengths as well.
    EXPECT_EQ(qqe->calculator().primary.rsiLength(), r.primaryLength) << r.saved.title();
    EXPECT_EQ(qqe->calculator().secondary.rsiLength(), r.secondaryLength) << r.saved.title();
  }
  // threshold2 changes while threshold keeps its 3, and the older colour title arrives in
  // qqeUpColor.
  auto qqe = QQEModIndicator::make(1, {saved("threshold2", std::int64_t{7}), saved("qqeHistogramUpColor", SharedColor(0xFF000002)),
                                       saved("bollingerBandMultiplier", 0.5)});
  EXPECT_EQ(qqe->settings().threshold2, 7);
  EXPECT_EQ(qqe->settings().threshold, 3);
  EXPECT_EQ(qqe->settings().qqeUpColor, SharedColor(0xFF000002));
  EXPECT_EQ(qqe->settings().bollingerBandMultiplier, 0.5);
}

TEST(QQEMod, TheBollingerListStaysBoundedAndAReconfigureClears) {
  RollingQQEMod qqe(3.0);
  for (const Candle& c : dailyComposite()) {
    qqe.add(QQEModInput{c.close(), true});
    // Checked after each add, since a bound tested just at the end would miss a list that grows
    // past it and is trimmed later.
    ASSERT_LE(qqe.bollingerInputCount(), 100u);
  }
  // The lower bound guards the other side: trimming must leave the 50 levels that the band's
  // window needs.
  EXPECT_GE(qqe.bollingerInputCount(), 50u);
  // Shows that there is a deviation to lose; otherwise the emptiness checked after the reconfigure
  // would prove nothing.
  ASSERT_TRUE(qqe.dev());
  qqe.reconfigure(QQEModConfig{50, 0.35, 2.0, 6, 5});
  EXPECT_FALSE(qqe.fastAtrRsiTL()) << "a new factor alone still clears";
  EXPECT_EQ(qqe.bollingerInputCount(), 0u);
  EXPECT_EQ(qqe.fastQQEFactor(), 2.0);

  auto kind = QQEModIndicator::make(1);
  // The kind's zero line has a whole-number width and its own set of styles, so the input values
  // are converted: a stroke of 2.5 becomes 3 and the cross style becomes dotted.
  change(*kind, "zeroLineStrokeWidth", 2.5);
  change(*kind, "zeroLineStyle", PlotStyle::cross);
  ASSERT_EQ(kind->hlines().size(), 1u);
  EXPECT_EQ(kind->hlines()[0].linewidth, 3);
  EXPECT_EQ(kind->hlines()[0].linestyle, HLineStyle::dotted);
}

// The deviation by two passes over the newest `length` levels (less 50), as the definition reads.
std::optional<double> scannedDeviation(const std::vector<double>& levels, std::size_t length) {
  // Before the window is full there is no deviation at all, rather than one over fewer levels.
  if (levels.size() < length) return std::nullopt;
  double sum = 0.0;
  for (std::size_t i = levels.size() - length; i < levels.size(); ++i) sum += levels[i];
  const double mean = sum / static_cast<double>(length);
  double squares = 0.0;
  for (std::size_t i = levels.size() - length; i < levels.size(); ++i) squares += (levels[i] - mean) * (levels[i] - mean);
  // Divides by the full length, not by one less. For levels 1 and 3 with length 2 the mean is 2,
  // the squares sum to 2 and the result is 1; a length of 1 gives 0 instead of a division by zero.
  return std::sqrt(squares / static_cast<double>(length));
}

TEST(QQEMod, TheDeviationOfLiveTicksIsTheWindowsTwoPassDeviation) {
  LiveScriptShape shape;
  shape.step = 0.03;
  const std::vector<ScriptBar> script = liveScript(5, 6000, shape);
  // A length of 1 has a deviation of 0 throughout, and 50 is the length used by the other tests.
  for (int length : {1, 2, 7, 50}) {
    RollingQQEMod live(3.0);
    live.reconfigure(QQEModConfig{length, 0.35, 3.0, 6, 5});
    // Copied after the reconfigure, so both calculators start from the same configuration and the
    // same empty state.
    RollingQQEMod history = live;
    auto add = [](RollingQQEMod& q, double v, bool isNew) { q.add(QQEModInput{v, isNew}); };
    auto read = [](const RollingQQEMod& q) { return std::pair{q.fastAtrRsiTL(), q.dev()}; };
    const auto got = runLive(live, script, add, read);
    // This calculator sees one final value per bar, while the live one also sees the ticks before
    // it. Any trace a superseded tick leaves behind makes the two differ.
    const auto once = runLive(history, finals(script), add, read);
    std::vector<double> levels;
    std::size_t compared = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      ASSERT_EQ(got[i].first, once[i].first) << length << " bar " << i << ": live ticks and one add differ";
      // The kind reads the deviation only on bars with a level.
      if (!got[i].first) continue;
      ASSERT_EQ(got[i].second, once[i].second) << length << " bar " << i << ": live ticks and one add differ";
      // The band works on levels measured from the middle of the RSI scale, so 50 is taken off
      // before the scan. Bars without a level were skipped above and take no place in the window.
      levels.push_back(*got[i].first - 50.0);
      const std::optional<double> expected = scannedDeviation(levels, static_cast<std::size_t>(length));
      ASSERT_EQ(got[i].second.has_value(), expected.has_value()) << length << " bar " << i;
      if (!expected) continue;
      // The levels run from -50 to 50: a deviation of a flat window is 0 to within their rounding.
      EXPECT_TRUE(closeTo(*got[i].second, *expected, 1e-12, 1e-12)) << length << " bar " << i << ": " << *got[i].second
                                                                 << " vs " << *expected;
      ++compared;
    }
    // Warm-up and bars without a level may use up to half the script; beyond that the test would
    // be comparing too little.
    EXPECT_GT(compared, script.size() / 2) << length;
  }
}

// Wilder's RSI of the finite closes (each change against the previous finite close), smoothed by
// an EMA seeded with the simple average of its first values: one forward pass over the final
// closes, written from the definitions.
std::vector<std::optional<double>> smoothedRsiOfFinals(const std::vector<ScriptBar>& script, int length, int smoothing) {
  std::vector<std::optional<double>> out;
  std::optional<double> previous;
  std::vector<double> gains;
  std::vector<double> losses;
  double gain = 0.0;
  double loss = 0.0;
  std::vector<double> rsis;
  double ma = 0.0;
  for (const ScriptBar& bar : script) {
    const double close = bar.final();
    // An empty slot is added before any of the early exits, so the output keeps one entry per bar
    // and its index matches the script's.
    out.emplace_back();
    // The previous close is left as it was, so the next change spans the gap: closes 10, NaN, 12
    // give a single change of 2.
    if (!std::isfinite(close)) continue;
    // The first finite close has nothing to be compared with and serves just as the base of the
    // first change.
    if (!previous) {
      previous = close;
      continue;
    }
    const double change = close - *previous;
    previous = close;
    gains.push_back(change > 0 ? change : 0.0);
    losses.push_back(change < 0 ? -change : 0.0);
    const auto n = gains.size();
    const auto l = static_cast<std::size_t>(length);
    if (n < l) continue;
    // The first averages are plain means of the first `length` changes, and later ones build on
    // them.
    if (n == l) {
      for (std::size_t j = 0; j < l; ++j) {
        gain += gains[j] / length;
        loss += losses[j] / length;
      }
    } else {
      // Each step keeps (length - 1) parts of the old average and adds one part of the new change.
      // With length 1 the old average drops out and just the newest change counts.
      gain = (gain * (length - 1) + gains.back()) / length;
      loss = (loss * (length - 1) + losses.back()) / length;
    }
    // With no loss the quotient would divide by zero, so the result is set to 100, also for a flat
    // stretch with no gain either. Otherwise, a gain of 3 and a loss of 1 give 100 - 100 / 4 = 75.
    const double rsi = loss == 0.0 ? 100.0 : 100.0 - 100.0 / (1.0 + gain / loss);
    rsis.push_back(rsi);
    const auto s = static_cast<std::size_t>(smoothing);
    if (rsis.size() < s) continue;
    if (rsis.size() == s) {
      ma = 0.0;
      for (double r : rsis) ma += r;
      ma /= smoothing;
    } else {
      // A smoothing of 5 moves the average a third of the way to the new RSI; a smoothing of 1
      // gives alpha 1, so the average is the RSI itself.
      const double alpha = 2.0 / (smoothing + 1);
      ma = ma + alpha * (rsi - ma);
    }
    // The first value falls on finite close number length + smoothing: with 6 and 5, six changes
    // need seven closes and five RSIs need four more, making eleven.
    out.back() = ma;
  }
  return out;
}

TEST(QQEMod, TheSmoothedRsiOfLiveTicksIsWildersRsiOfTheFiniteCloses) {
  LiveScriptShape shape;
  shape.step = 0.03;
  const std::vector<ScriptBar> script = liveScript(17, 4000, shape);
  // The pairs with a 1 reduce one stage to its newest value, which exercises seeding at the very
  // first change or the very first RSI.
  for (const auto& [length, smoothing] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{2, 3}, std::pair{6, 5}, std::pair{14, 1}}) {
    RollingQQEMod live(3.0);
    live.reconfigure(QQEModConfig{50, 0.35, 3.0, length, smoothing});
    auto add = [](RollingQQEMod& q, double v, bool isNew) { q.add(QQEModInput{v, isNew}); };
    const auto got = runLive(live, script, add, [](const RollingQQEMod& q) { return q.rsiMa(); });
    const auto expected = smoothedRsiOfFinals(script, length, smoothing);
    std::size_t compared = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      ASSERT_EQ(got[i].has_value(), expected[i].has_value()) << length << "/" << smoothing << " bar " << i;
      if (!got[i]) continue;
      EXPECT_TRUE(closeTo(*got[i], *expected[i], 1e-9, 1e-9)) << length << "/" << smoothing << " bar " << i << ": " << *got[i]
                                                               << " vs " << *expected[i];
      ++compared;
    }
    // The tenth left over covers the warm-up and the bars whose final close is not finite.
    EXPECT_GT(compared, script.size() * 9 / 10) << length << "/" << smoothing;
  }
}

// A run of new closes, in blocks of uneven sizes, against one add per close: every candle's
// readings, the figures the calculator is left with after each block, and a tick after it; and a
// calculator of another factor run along it on its smoothing, against its own adds.
TEST(QQEMod, ARunOfNewClosesReadsAndLeavesWhatOneAddPerCloseDoes) {
  std::vector<double> closes;
  for (const Candle& c : dailyComposite()) closes.push_back(c.close());
  // Two adjacent gaps and a single one, so a run has to carry its state over missing closes just
  // as single adds do. The series must be longer than 1200 closes.
  for (std::size_t gap : {std::size_t{300}, std::size_t{301}, std::size_t{1200}}) closes[gap] = kNaN;
  struct Row {
    QQEModConfig config;
    bool withBands;
  };
  // The second row sets all three lengths to 1, and the last one turns the bands off for the main
  // calculator.
  for (const Row& r : {Row{{50, 0.35, 3.0, 6, 5}, true}, Row{{1, 0.35, 1.61, 1, 1}, true},
                       Row{{7, 0.35, 4.0, 2, 3}, true}, Row{{50, 0.35, 1.61, 6, 5}, false}}) {
    RollingQQEMod byAdd(r.config.fastQQEFactor, r.withBands);
    byAdd.reconfigure(r.config);
    RollingQQEMod byRun = byAdd;
    QQEModConfig alongConfig = r.config;
    // The second calculator differs in its factor and in having the opposite band setting. Its
    // lengths stay the same, which is what lets it share the smoothing.
    alongConfig.fastQQEFactor = r.config.fastQQEFactor / 2;
    RollingQQEMod alongByAdd(alongConfig.fastQQEFactor, !r.withBands);
    alongByAdd.reconfigure(alongConfig);
    RollingQQEMod along = alongByAdd;
    // Taking over another calculator's smoothed values makes sense just when both smooth alike, so
    // this is checked before the first block.
    ASSERT_TRUE(along.smoothsAs(byRun));
    const auto length = static_cast<std::size_t>(r.config.bollingerBandLength);
    std::size_t start = 0;
    std::size_t blocks = 0;
    // Sizes run 1, 4, 13, 40, 121, 364, 393, 480, 41 and so on, never above 700. The seams between
    // blocks therefore fall at uneven places, inside the warm-up as well as after it.
    for (std::size_t size = 1; start < closes.size(); size = size * 3 % 700 + 1, ++blocks) {
      const std::size_t n = std::min(size, closes.size() - start);
      std::vector<double> rsiMa(n), line(n), sum(n), variance(n);
      std::vector<std::uint8_t> has(n), hasBands(n);
      // Two entries per candle, handed to the main run first and then to the one alongside, so the
      // order of the two calls must stay.
      std::vector<rolling_detail::Maybe> smoothed(2 * n);
      byRun.addNewCloses(closes.data() + start, n,
                         QQEModRun{rsiMa.data(), line.data(), sum.data(), variance.data(), has.data(), hasBands.data(),
                                   smoothed.data()});
      std::vector<double> alongRsiMa(n), alongLine(n), alongSum(n), alongVariance(n);
      std::vector<std::uint8_t> alongHas(n), alongHasBands(n);
      along.addNewClosesAlong(byRun, closes.data() + start, n, smoothed.data(),
                              QQEModRun{alongRsiMa.data(), alongLine.data(), alongSum.data(), alongVariance.data(),
                                        alongHas.data(), alongHasBands.data()});
      for (std::size_t k = 0; k < n; ++k) {
        byAdd.add(QQEModInput{closes[start + k], true});
        alongByAdd.add(QQEModInput{closes[start + k], true});
        const std::size_t at = start + k;
        // The flags say which array entries carry a reading; the figures behind a cleared flag are
        // not looked at.
        ASSERT_EQ(has[k] != 0, byAdd.fastAtrRsiTL().has_value()) << "candle " << at;
        ASSERT_EQ(alongHas[k] != 0, alongByAdd.fastAtrRsiTL().has_value()) << "candle " << at;
        if (alongHas[k] != 0) EXPECT_EQ(alongLine[k], *alongByAdd.fastAtrRsiTL()) << "candle " << at;
        // The bands count as present when the level, the deviation and the basis are all there, so
        // a calculator built without bands must leave this flag cleared.
        const bool bands = byAdd.fastAtrRsiTL() && byAdd.dev() && byAdd.basis();
        ASSERT_EQ(hasBands[k] != 0, bands) << "candle " << at;
        if (has[k] == 0) continue;
        EXPECT_EQ(rsiMa[k], *byAdd.rsiMa()) << "candle " << at;
        EXPECT_EQ(line[k], *byAdd.fastAtrRsiTL()) << "candle " << at;
        if (!bands) continue;
        // The run hands out the window's sum and variance, and the mean and root are taken here.
        // Equality is exact, so the run must arrive at the same bits as the single adds.
        EXPECT_EQ(sum[k] / static_cast<int>(length), *byAdd.basis()) << "candle " << at;
        EXPECT_EQ(std::sqrt(variance[k]), *byAdd.dev()) << "candle " << at;
      }
      start += n;
      // Matching output is not enough: the next block starts from what this one leaves, so the
      // state at the seam is compared too.
      ASSERT_EQ(byRun.basis(), byAdd.basis()) << "after candle " << start;
      ASSERT_EQ(byRun.dev(), byAdd.dev()) << "after candle " << start;
      ASSERT_EQ(byRun.rsiMa(), byAdd.rsiMa()) << "after candle " << start;
      ASSERT_EQ(along.dev(), alongByAdd.dev()) << "after candle " << start;
    }
    EXPECT_GT(blocks, 10u);
    // The first tick opens a new candle one percent above the last close, and the second revises
    // that same candle to one percent below it. The revision works if the runs also left behind
    // what is needed to take a tick back.
    for (const double tick : {1.01, 0.99}) {
      for (RollingQQEMod* q : {&byAdd, &byRun, &alongByAdd, &along}) {
        q->add(QQEModInput{closes.back() * tick, tick > 1});
      }
      EXPECT_EQ(byRun.fastAtrRsiTL(), byAdd.fastAtrRsiTL()) << tick;
      EXPECT_EQ(byRun.dev(), byAdd.dev()) << tick;
      EXPECT_EQ(byRun.basis(), byAdd.basis()) << tick;
      EXPECT_EQ(along.fastAtrRsiTL(), alongByAdd.fastAtrRsiTL()) << tick;
      EXPECT_EQ(along.rsiMa(), alongByAdd.rsiMa()) << tick;
      EXPECT_EQ(along.dev(), alongByAdd.dev()) << tick;
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
