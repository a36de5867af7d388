/*
 * Checks pivot detection, and the trend lines and equal-price markers built from it, against a
 * slow reference that recomputes them from the candles. referencePivots lists the pivots with the
 * candle that finds each, referenceAt cuts that list down to what is known at one candle and
 * derives lines and markers, and sameStructure compares the result with the indicator. The
 * parameterised suites apply this to daily candles and compare two ways of feeding generated grid
 * candles; the single tests cover hand-made series, inputs, copies and capped feeds. Positions in
 * the reference count from the oldest candle, indicator indices from the newest, so position t is
 * index n - 1 - t.
 */
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "domain/indicators/indicator_factory.h"
#include "domain/models/indicators/defaults/default_inputs.h"
#include "support/candle_fixtures.h"
#include "support/indicator_harness.h"

namespace zedevid {
namespace {

// Stands for a missing price. As the default close of pivotPointHighLowBar it also means "use the
// middle of the range".
constexpr double kPivotPointHighLowNaN = std::numeric_limits<double>::quiet_NaN();

// Loaded on the first call and then handed out by reference. The tests build ranges from begin()
// and end() of separate calls, which is valid because both iterators belong to this one static
// vector; returning by value would break them.
const std::vector<Candle>& pivotPointHighLowDaily() {
  static const std::vector<Candle> candles = testing::loadDailyComposite();
  return candles;
}

// Starts from the default inputs and overwrites the four counts by title, so the other inputs,
// such as the colours, keep their defaults. Fields are matched by title, not by position in the
// list.
std::vector<InputIndicator> countInputs(const PivotBarsConfig& bars) {
  std::vector<InputIndicator> inputs = defaultInputsFor(IndicatorName::pivotPointHighLow);
  for (InputIndicator& in : inputs) {
    if (in.title() == "leftBarsHigh") in.updateValue(bars.leftBarsHigh);
    if (in.title() == "rightBarsHigh") in.updateValue(bars.rightBarsHigh);
    if (in.title() == "leftBarsLow") in.updateValue(bars.leftBarsLow);
    if (in.title() == "rightBarsLow") in.updateValue(bars.rightBarsLow);
  }
  return inputs;
}

std::unique_ptr<PivotPointHighLowIndicator> pivotsWith(const PivotBarsConfig& bars) {
  return PivotPointHighLowIndicator::make(1, countInputs(bars));
}

// Open and close share one value, so the candle has no direction. Without a close it is the middle
// of the range: high 10 and low 8 give 9. With NaN for high and low the middle is NaN too, which
// makes a candle without any price but with valid open and close times.
Candle pivotPointHighLowBar(std::int64_t minute, double high, double low, double close = kPivotPointHighLowNaN) {
  const DateTime open = DateTime::utc(2024, 4, 1).add(minutes(minute));
  const double c = std::isnan(close) ? (high + low) / 2 : close;
  return Candle(open, open.add(minutes(1)), c, high, low, c, 10);
}

// ---- The published rule, computed from scratch ----

struct RefPivot {
  // Index into the candle vector, counted from the oldest candle.
  std::int64_t position;
  PivotPointType type;
  PivotPointSubType subType;
  // Position of the candle whose arrival completes the window, k + right. With 8 newer bars, a
  // pivot at position 8 is known from position 16 on, and referenceAt hides it before that.
  std::int64_t detectedAt;
};

// Every pivot the rule records over the whole series, with the candle that finds it: per kind,
// candidates in order, a window of `left` older and `right` newer candles none strictly more
// extreme, classed against the previous recorded pivot of the kind, dropped when an earlier
// recorded pivot of the kind at exactly the same price lies inside its window or the older
// neighbour continues that price (a plateau); the same price again after a dip (a double top or
// bottom) is a pivot.
std::vector<RefPivot> referencePivots(const std::vector<Candle>& c, const PivotBarsConfig& bars) {
  std::vector<RefPivot> out;
  const auto n = static_cast<std::int64_t>(c.size());
  for (const PivotPointType type : {PivotPointType::high, PivotPointType::low}) {
    const bool high = type == PivotPointType::high;
    const std::int64_t left = high ? bars.leftBarsHigh : bars.leftBarsLow;
    const std::int64_t right = high ? bars.rightBarsHigh : bars.rightBarsLow;
    const auto price = [&](std::int64_t k) { return high ? c[k].high() : c[k].low(); };
    // Price of the previous recorded pivot of this kind; empty until the first one, which is what
    // selects newHigh or newLow.
    std::optional<double> last;
    std::map<double, std::int64_t> seen;  // price to the newest recorded position
    // Candidates need a full window on both sides. With 8 and 8 bars, 17 candles allow exactly one
    // candidate, k = 8, and 16 candles allow none.
    for (std::int64_t k = left; k + right < n; ++k) {
      bool pivot = true;
      for (std::int64_t j = k - left; pivot && j <= k + right; ++j) {
        // A strict comparison lets equal prices pass, so ties are left to the plateau rule below.
        // Comparisons with NaN are false: a neighbour without prices does not disqualify a
        // candidate, and a NaN candidate is not disqualified by its neighbours.
        if (j != k && (high ? price(j) > price(k) : price(j) < price(k))) pivot = false;
      }
      if (!pivot) continue;
      const double p = price(k);
      // Take highs 1, 5, 5, 5, 1 with one bar each side: k = 1 is recorded, k = 2 is dropped
      // because 1 lies in its window, and k = 3 is dropped because its older neighbour is also 5,
      // although 1 is now outside the window. Dropped candles do not move the stored position,
      // hence the second test. Checking left >= 1 first keeps price(k - 1) from being read at k =
      // 0.
      if (auto it = seen.find(p); it != seen.end() && (it->second >= k - left || (left >= 1 && price(k - 1) == p))) continue;
      PivotPointSubType sub;
      if (!last) {
        sub = high ? PivotPointSubType::newHigh : PivotPointSubType::newLow;
      } else if (high) {
        // An equal price is not strictly higher, so a double top is a lowerHigh. The same branch
        // takes a pivot that follows a NaN one, since the comparison is false.
        sub = p > *last ? PivotPointSubType::higherHigh : PivotPointSubType::lowerHigh;
      } else {
        sub = p < *last ? PivotPointSubType::lowerLow : PivotPointSubType::higherLow;
      }
      last = p;
      // NaN is not ordered against other keys, so storing it would break the ordering the map
      // relies on.
      if (!std::isnan(p)) seen[p] = k;
      out.push_back({k, type, sub, k + right});
    }
  }
  return out;
}

struct RefState {
  std::vector<PivotPoint> pivots;  // ascending by open time, the high first on a tie
  std::vector<TrendLine> lines;
  std::vector<EqualHighsLows> markers;
};

// Rebuilds the state after candle t from the complete pivot list. Filtering on detectedAt rather
// than position is what makes it causal: a pivot whose newer bars have not all arrived by t is
// left out.
RefState referenceAt(const std::vector<Candle>& c, const std::vector<RefPivot>& all, std::int64_t t) {
  RefState s;
  std::vector<RefPivot> known;
  for (const RefPivot& p : all) {
    if (p.detectedAt <= t) known.push_back(p);
  }
  // Highs and lows arrive as two separate runs and must be merged by position. An outside bar can
  // be both kinds at one position, and then the high goes first, the order the indicator's list is
  // compared in.
  std::stable_sort(known.begin(), known.end(), [](const RefPivot& a, const RefPivot& b) {
    return a.position != b.position ? a.position < b.position : a.type == PivotPointType::high && b.type != a.type;
  });
  for (const RefPivot& p : known) s.pivots.push_back(PivotPoint{c[p.position], p.type, p.subType});
  // Pointers into s.pivots, valid because that vector no longer grows from here on.
  std::vector<const PivotPoint*> highs;
  std::vector<const PivotPoint*> lows;
  for (const PivotPoint& p : s.pivots) (p.type == PivotPointType::high ? highs : lows).push_back(&p);
  // Strict on both sides, so ranges that just touch, such as 99 to 100 and 100 to 101, do not
  // overlap. A candle with NaN prices overlaps nothing.
  const auto overlap = [](const PivotPoint& a, const PivotPoint& b) {
    return b.candle.high() > a.candle.low() && b.candle.low() < a.candle.high();
  };
  // Fewer than two highs means no lines and no markers at all, even when there are several lows.
  // The lows are looked at only once two highs exist.
  if (highs.size() < 2) return s;
  for (const auto* side : {&highs, &lows}) {
    if (side->size() < 2) break;
    const TrendLineType type = side == &highs ? TrendLineType::fromHighToHigh : TrendLineType::fromLowToLow;
    for (std::size_t k = 0; k + 1 < side->size(); ++k) {
      const PivotPoint& a = *(*side)[k];
      const PivotPoint& b = *(*side)[k + 1];
      // An overlapping pair is skipped, not bridged: the next line still starts from b, not from
      // a.
      if (overlap(a, b)) continue;
      const auto t1 = static_cast<double>(a.candle.openTime().millisecondsSinceEpoch());
      const auto t2 = static_cast<double>(b.candle.openTime().millisecondsSinceEpoch());
      const double slope = (b.price() - a.price()) / (t2 - t1);
      // The intercept is the price at epoch millisecond zero, far from the prices themselves.
      // Lines are later compared with exact equality, so rewriting this arithmetic, even to an
      // equivalent formula, can change the rounding and fail the comparison.
      const double intercept = a.price() - t1 * slope;
      // Reached when a pivot has no price: the overlap test is false for it, so the pair gets this
      // far and is dropped here.
      if (std::isnan(slope) || std::isnan(intercept)) continue;
      s.lines.push_back(TrendLine{type, slope, intercept});
    }
  }
  for (const auto* side : {&highs, &lows}) {
    if (side->size() < 2) break;
    const EqualHighsLowsType type = side == &highs ? EqualHighsLowsType::high : EqualHighsLowsType::low;
    for (std::size_t i = 1; i < side->size(); ++i) {
      const PivotPoint& cur = *(*side)[i];
      // Compares with the previous pivot of the kind and the one before that. Ranges 99 to 100,
      // 102 to 103 and 98 to 99.8 mark the third: it misses the second but overlaps the first.
      if (overlap(cur, *(*side)[i - 1]) || (i >= 2 && overlap(cur, *(*side)[i - 2]))) {
        s.markers.push_back(EqualHighsLows{type, cur});
      }
    }
  }
  return s;
}

// Two NaN prices count as equal here, because plain equality would report a pivot of a candle
// without prices as different from itself.
bool samePivot(const PivotPoint& a, const PivotPoint& b) {
  return a.candle.openTime() == b.candle.openTime() && a.type == b.type && a.subType == b.subType &&
         (a.price() == b.price() || (std::isnan(a.price()) && std::isnan(b.price())));
}

::testing::AssertionResult sameStructure(const PivotPointHighLowIndicator& ind, std::int64_t index, const RefState& e) {
  // The index counts back from the newest candle, which is index 0.
  const PivotPointList* pivots = ind.pivotsAt(index);
  const TrendLineList* lines = ind.trendLinesAt(index);
  const EqualHighsLowsList* markers = ind.equalHighsLowsAt(index);
  // A null list fails at once, even if the expected state is empty, so a candle without a data map
  // cannot pass as a candle without pivots.
  if (!pivots || !lines || !markers) return ::testing::AssertionFailure() << "no data map";
  const std::vector<PivotPoint> p = pivots->toVector();
  if (p.size() != e.pivots.size()) {
    return ::testing::AssertionFailure() << p.size() << " pivots, expected " << e.pivots.size();
  }
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (!samePivot(p[k], e.pivots[k])) return ::testing::AssertionFailure() << "pivot " << k << " differs";
  }
  // Built from the expected pivots and compared with the indicator's open-time sets, which are
  // queried separately from its pivot list and so could disagree with it.
  std::set<std::int64_t> highTimes;
  std::set<std::int64_t> lowTimes;
  for (const PivotPoint& x : e.pivots) (x.type == PivotPointType::high ? highTimes : lowTimes).insert(x.openTimeMs());
  if (ind.getOpenTimeOfPivotHighs(index).toSet() != highTimes || ind.getOpenTimeOfPivotLows(index).toSet() != lowTimes) {
    return ::testing::AssertionFailure() << "open-time sets differ";
  }
  const std::vector<TrendLine> l = lines->toVector();
  if (l.size() != e.lines.size()) return ::testing::AssertionFailure() << l.size() << " lines, expected " << e.lines.size();
  for (std::size_t k = 0; k < l.size(); ++k) {
    // Slope and intercept are compared exactly, without a tolerance. NaN cannot occur on the
    // expected side, as referenceAt drops such lines.
    if (l[k].type != e.lines[k].type || l[k].slope != e.lines[k].slope || l[k].intercept != e.lines[k].intercept) {
      return ::testing::AssertionFailure() << "line " << k << " differs: " << l[k].toString();
    }
  }
  const std::vector<EqualHighsLows> m = markers->toVector();
  if (m.size() != e.markers.size()) {
    return ::testing::AssertionFailure() << m.size() << " markers, expected " << e.markers.size();
  }
  for (std::size_t k = 0; k < m.size(); ++k) {
    if (m[k].type != e.markers[k].type || !samePivot(m[k].pivotPoint, e.markers[k].pivotPoint)) {
      return ::testing::AssertionFailure() << "marker " << k << " differs";
    }
  }
  // The extremes the queries use, against the markers themselves.
  for (const EqualHighsLowsType type : {EqualHighsLowsType::high, EqualHighsLowsType::low}) {
    // Stays empty when there is no marker of this type, and two empty optionals compare equal.
    // Plain comparison is enough here: a marker needs a true overlap, which a candle with NaN
    // prices cannot give.
    std::optional<double> hi;
    std::optional<double> lo;
    for (const EqualHighsLows& x : e.markers) {
      if (x.type != type) continue;
      hi = hi ? std::max(*hi, x.pivotPoint.price()) : x.pivotPoint.price();
      lo = lo ? std::min(*lo, x.pivotPoint.price()) : x.pivotPoint.price();
    }
    if (markers->highestPrice(type) != hi || markers->lowestPrice(type) != lo) {
      return ::testing::AssertionFailure() << "marker extremes differ";
    }
  }
  // The two plot values are the last pivot of each kind.
  std::optional<double> lastHigh;
  std::optional<double> lastLow;
  // The conditional picks which of the two optionals is assigned. The pivots are in ascending
  // order, so the last assignment of each kind is the newest pivot.
  for (const PivotPoint& x : e.pivots) (x.type == PivotPointType::high ? lastHigh : lastLow) = x.price();
  // A pivot of a candle without prices has a NaN price, which its value carries.
  const auto same = [](const std::optional<double>& a, const std::optional<double>& b) {
    return a == b || (a && b && std::isnan(*a) && std::isnan(*b));
  };
  if (!same(ind.getValue(index, "pivotHigh"), lastHigh) || !same(ind.getValue(index, "pivotLow"), lastLow)) {
    return ::testing::AssertionFailure() << "plot values differ";
  }
  return ::testing::AssertionSuccess();
}

struct BarsCase {
  const char* name;
  PivotBarsConfig bars;
};

// In each row the first two counts are older bars and the last two newer bars. With no newer bars
// a pivot is known on its own candle, so a live tick can both create and remove it.
const BarsCase kBarsCases[] = {
    {"Defaults", {8, 8, 8, 8}},
    {"AsymmetricKinds", {3, 6, 5, 2}},
    {"NoNewerBars", {2, 3, 0, 0}},
};

class PivotBars : public ::testing::TestWithParam<BarsCase> {};

TEST_P(PivotBars, PassTheSharedHarness) {
  const PivotBarsConfig bars = GetParam().bars;
  // The harness receives a factory, not an instance, so it can build indicators of its own; bars
  // is captured by value to keep the factory independent of this scope.
  const testing::IndicatorHarness harness([bars] { return std::unique_ptr<Indicator>(pivotsWith(bars)); }, pivotPointHighLowDaily());
  EXPECT_TRUE(harness.checkCausality());
  EXPECT_TRUE(harness.checkLiveReplacement());
  EXPECT_TRUE(harness.checkRecompute());
}

// Each candle's data map holds exactly what the rule knows once that candle is processed.
TEST_P(PivotBars, EveryCandleHoldsThePublishedStructure) {
  const PivotBarsConfig bars = GetParam().bars;
  auto feed = testing::makeFeed(pivotPointHighLowDaily());
  auto ind = pivotsWith(bars);
  ind->initCurvesData(*feed);
  const std::vector<RefPivot> all = referencePivots(pivotPointHighLowDaily(), bars);
  // Guards against an empty comparison: with few or no pivots in the data the loop below would
  // pass while checking next to nothing.
  ASSERT_GT(all.size(), 300u);
  const auto n = static_cast<std::int64_t>(pivotPointHighLowDaily().size());
  // Each check rebuilds the whole reference state, so the older part is sampled at every seventh
  // candle and roughly the last 200 are checked one by one.
  for (std::int64_t t = 0; t < n; t += (t > n - 200 ? 1 : 7)) {
    ASSERT_TRUE(sameStructure(*ind, n - 1 - t, referenceAt(pivotPointHighLowDaily(), all, t))) << "candle " << t;
  }
}

// Candles without a new pivot share their predecessor's structure: the history holds one
// structure per pivot, not a copy of every list per candle. The same holds after a live run.
TEST_P(PivotBars, SharesTheStructureBetweenCandles) {
  const PivotBarsConfig bars = GetParam().bars;
  // Counts distinct data maps by address over the whole history. Candles that share a structure
  // return the same pointer, so a copy per candle would push the count up to the number of
  // candles.
  const auto count = [](const PivotPointHighLowIndicator& ind) {
    std::set<const PlotDataMap*> maps;
    const auto& h = *ind.curvesDataByIndex();
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(h.length()); ++i) maps.insert(ind.dataAt(i));
    return maps.size();
  };
  auto feed = testing::makeFeed(pivotPointHighLowDaily());
  auto ind = pivotsWith(bars);
  ind->initCurvesData(*feed);
  const std::size_t pivots = ind->pivotsAt(0)->size();
  // One map for each pivot, plus the one in use before the first pivot. It is an upper bound
  // because a candle that finds a high and a low together needs just one new map.
  EXPECT_LE(count(*ind), pivots + 1);

  // The last 300 candles are held back and replayed as 12 ticks each, so the bound must also hold
  // after many replacements of the newest candle. The final comparison shows that the sharing did
  // not cost correctness.
  const std::vector<Candle> head(pivotPointHighLowDaily().begin(), pivotPointHighLowDaily().end() - 300);
  auto liveFeed = testing::makeFeed(head);
  auto live = pivotsWith(bars);
  live->initCurvesData(*liveFeed);
  const auto sub = liveFeed->onInfoChanged().subscribe(
      [&](const FeedChangeType& c) { live->replaceOrUpdateLastCandle(*liveFeed, c); });
  for (std::size_t b = head.size(); b < pivotPointHighLowDaily().size(); ++b) {
    for (const Candle& tick : testing::synthesiseTicks(pivotPointHighLowDaily()[b], 12, b)) liveFeed->onNewCandle(tick, Resolution::DAY);
  }
  liveFeed->onInfoChanged().cancel(sub);
  EXPECT_LE(count(*live), live->pivotsAt(0)->size() + 1);
  EXPECT_TRUE(sameStructure(*live, 0, referenceAt(pivotPointHighLowDaily(), referencePivots(pivotPointHighLowDaily(), bars),
                                                  static_cast<std::int64_t>(pivotPointHighLowDaily().size()) - 1)));
}

INSTANTIATE_TEST_SUITE_P(Windows, PivotBars, ::testing::ValuesIn(kBarsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The history pass against candle-by-candle adds ----

// Prices on a coarse grid, so that equal highs and lows (plateaus, double tops and bottoms) are
// frequent; `gaps` candles without prices; from candle `back` on, open times restart 40 minutes
// earlier (negative: they always rise).
std::vector<Candle> gridSeries(std::size_t count, std::uint64_t seed, std::size_t gaps, std::int64_t back) {
  std::vector<Candle> out;
  out.reserve(count);
  // A fixed seed and wrapping unsigned arithmetic make the series identical on each run, so a
  // failing candle number can be reproduced.
  std::uint64_t state = seed;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Uses the high bits of the state, and gives a step from -2 to 2.
    return static_cast<int>((state >> 33) % 5) - 2;
  };
  const auto minuteOf = [back](std::size_t k) {
    const auto minute = static_cast<std::int64_t>(k);
    // With back = 250, candle 250 opens at minute 210, so the open times of minutes 210 to 249
    // occur twice in the series.
    return back >= 0 && minute >= back ? minute - 40 : minute;
  };
  double mid = 100;
  for (std::size_t k = 0; k < count; ++k) {
    // The floor of 10 keeps the prices positive, as the wicks are at most 2 long.
    mid = std::max(10.0, mid + next());
    // Integer division turns the values 0 to 4 into 0, 0, 1, 1, 2. Whole-number wicks around a
    // whole-number middle keep prices on the grid, where exact ties are common.
    const double high = mid + static_cast<double>((next() + 2) / 2);
    const double low = mid - static_cast<double>((next() + 2) / 2);
    out.push_back(pivotPointHighLowBar(minuteOf(k), high, low));
  }
  for (std::size_t g = 0; g < gaps; ++g) {
    // Spreads the gaps evenly: 600 candles and 4 gaps give positions 30, 150, 270, 390 and so on
    // in steps of 120. Only the prices are replaced; the open time stays the one of that position.
    const std::size_t at = 30 + g * (count / (gaps + 1));
    out[at] = pivotPointHighLowBar(minuteOf(at), kPivotPointHighLowNaN, kPivotPointHighLowNaN);
  }
  return out;
}

// Reads an indicator's state into the same form as the reference, so that sameStructure can
// compare two indicators. A null list becomes an empty one on this side.
RefState structureOf(const PivotPointHighLowIndicator& ind, std::int64_t index) {
  RefState s;
  if (const PivotPointList* p = ind.pivotsAt(index)) s.pivots = p->toVector();
  if (const TrendLineList* l = ind.trendLinesAt(index)) s.lines = l->toVector();
  if (const EqualHighsLowsList* m = ind.equalHighsLowsAt(index)) s.markers = m->toVector();
  return s;
}

struct GridCase {
  const char* name;
  PivotBarsConfig bars;
  std::size_t gaps;
  std::int64_t back;
};

// The zero-bar windows make each candle a candidate that no neighbour can disqualify, the densest
// case. The -1 rows have rising open times; the last row repeats 40 of them.
const GridCase kGridCases[] = {
    {"Defaults", {8, 8, 8, 8}, 0, -1},
    {"ShortWindowsWithGaps", {2, 3, 1, 2}, 4, -1},
    {"OneCandleWindows", {0, 0, 0, 0}, 2, -1},
    {"TimesStepBack", {3, 3, 3, 3}, 2, 250},
};

class PivotPass : public ::testing::TestWithParam<GridCase> {};

// The pass reads the windows' extremes from block extremes and skips most plateau lookups; every
// candle must still hold what adds one candle at a time give, and the detector it leaves must go
// on as theirs does through live ticks and new candles.
TEST_P(PivotPass, HoldsWhatCandleByCandleAddsHold) {
  const GridCase& c = GetParam();
  // The gaps of all cases fall within the first 560 candles, so the pass itself meets candles
  // without prices, while the last 40 are kept for the live part.
  const std::vector<Candle> candles = gridSeries(600, 0x5eed, c.gaps, c.back);
  const std::vector<Candle> head(candles.begin(), candles.end() - 40);

  auto feed = testing::makeFeed(head);
  auto pass = pivotsWith(c.bars);
  pass->initCurvesData(*feed);

  // Starts from an empty feed, so this indicator sees each candle as an update and does not go
  // through a pass over existing history.
  auto byCandleFeed = testing::makeFeed({});
  auto byCandle = pivotsWith(c.bars);
  byCandle->initCurvesData(*byCandleFeed);
  const auto sub = byCandleFeed->onInfoChanged().subscribe(
      [&](const FeedChangeType& change) { byCandle->replaceOrUpdateLastCandle(*byCandleFeed, change); });
  // Its history holds the newest candles only: compared as it goes.
  const auto n = static_cast<std::int64_t>(head.size());
  for (std::int64_t k = 0; k < n; ++k) {
    byCandleFeed->addAll(std::span(&head[static_cast<std::size_t>(k)], 1));
    // Candle k of the finished pass is compared with the newest state of the other indicator just
    // after it got candle k. A pass that let later candles leak into an earlier one would fail
    // here.
    ASSERT_TRUE(sameStructure(*pass, n - 1 - k, structureOf(*byCandle, 0))) << c.name << ", candle " << k;
  }

  const auto passSub = feed->onInfoChanged().subscribe(
      [&](const FeedChangeType& change) { pass->replaceOrUpdateLastCandle(*feed, change); });
  for (std::size_t b = head.size(); b < candles.size(); ++b) {
    // Both feeds must have received the same tick before the comparison, which is made after each
    // tick and not just at the close of a candle.
    for (const Candle& tick : testing::synthesiseTicks(candles[b], 5, b)) {
      feed->onNewCandle(tick, Resolution::MINUTE);
      byCandleFeed->onNewCandle(tick, Resolution::MINUTE);
      ASSERT_TRUE(sameStructure(*pass, 0, structureOf(*byCandle, 0))) << c.name << ", live candle " << b;
    }
  }
  feed->onInfoChanged().cancel(passSub);
  byCandleFeed->onInfoChanged().cancel(sub);
}

INSTANTIATE_TEST_SUITE_P(Grids, PivotPass, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Classification ----

TEST(PivotPointHighLow, ClassesEachPivotAgainstThePreviousOneOfItsKind) {
  using S = PivotPointSubType;
  struct Case {
    const char* name;
    // The index in this list is also the candle's position, which is how the expected positions
    // are looked up below.
    std::vector<double> values;  // highs (for high pivots) or lows, oldest first; one older and one newer bar
    PivotPointType type;
    std::vector<std::pair<std::int64_t, S>> expected;  // positions and classes, in order
  };
  const double nan = kPivotPointHighLowNaN;
  const Case cases[] = {
      {"highs", {1, 3, 1, 5, 1, 4, 1, 4, 1, 6, 1}, PivotPointType::high,
       // 7 repeats the exact price of 5 outside its window: a double top, classed as not higher
       {{1, S::newHigh}, {3, S::higherHigh}, {5, S::lowerHigh}, {7, S::lowerHigh}, {9, S::higherHigh}}},
      {"equal highs in one window", {1, 3, 3, 1, 2, 1}, PivotPointType::high, {{1, S::newHigh}, {4, S::lowerHigh}}},
      {"equal to the last high", {1, 5, 1, 5, 1}, PivotPointType::high, {{1, S::newHigh}, {3, S::lowerHigh}}},
      {"a triple top, each a window apart", {1, 5, 1, 5, 1, 5, 1}, PivotPointType::high,
       {{1, S::newHigh}, {3, S::lowerHigh}, {5, S::lowerHigh}}},
      {"a double bottom", {5, 1, 5, 1, 5}, PivotPointType::low, {{1, S::newLow}, {3, S::higherLow}}},
      {"a plateau of three is one swing", {1, 5, 5, 5, 1}, PivotPointType::high, {{1, S::newHigh}}},
      {"lows", {5, 3, 5, 1, 5, 2, 5, 2, 5, 0.5, 5}, PivotPointType::low,
       // 7 repeats the low of 5 after a rise: a double bottom
       {{1, S::newLow}, {3, S::lowerLow}, {5, S::higherLow}, {7, S::higherLow}, {9, S::lowerLow}}},
      {"a NaN candidate is not disqualified", {1, nan, 1, 3, 1}, PivotPointType::high,
       {{1, S::newHigh}, {3, S::lowerHigh}}},
  };
  for (const Case& c : cases) {
    std::vector<Candle> candles;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      // The explicit close of 0 below keeps the close a number even when the tested price is NaN.
      const double v = c.values[i];
      const bool high = c.type == PivotPointType::high;
      // The other side is flat (one pivot of it at most, the rest dropped at its price).
      candles.push_back(pivotPointHighLowBar(static_cast<std::int64_t>(i), high ? v : 100.0, high ? -100.0 : v, 0.0));
    }
    auto feed = testing::makeFeed(candles);
    auto ind = pivotsWith({1, 1, 1, 1});
    ind->initCurvesData(*feed);
    const PivotPointList& list = *ind->pivotsAt(0);
    const LogView<PivotPoint>& side = c.type == PivotPointType::high ? list.highs() : list.lows();
    // Must stop the test on a mismatch, because the loop indexes the expected list by the actual
    // size.
    ASSERT_EQ(side.size(), c.expected.size()) << c.name;
    for (std::size_t k = 0; k < side.size(); ++k) {
      EXPECT_EQ(side[k].candle.openTime(), candles[static_cast<std::size_t>(c.expected[k].first)].openTime())
          << c.name << " #" << k;
      EXPECT_EQ(side[k].subType, c.expected[k].second) << c.name << " #" << k;
    }
  }
}

TEST(PivotPointHighLow, FindsAPivotOnlyOnceItsNewerCandlesArrived) {
  // With 8 and 8 bars the first possible pivot high is the 9th candle, found on the 17th.
  std::vector<Candle> candles;
  // Highs rise by 0.01 per candle apart from the peak of 20 at position 8. Lows keep falling, so
  // each candidate low has a lower one among its newer bars and no low pivot interferes.
  for (int i = 0; i < 17; ++i) candles.push_back(pivotPointHighLowBar(i, i == 8 ? 20.0 : 10.0 + i * 0.01, 5.0 - i * 0.01));
  for (std::size_t count : {16u, 17u}) {
    auto feed = testing::makeFeed(std::vector<Candle>(candles.begin(), candles.begin() + count));
    auto ind = pivotsWith({8, 8, 8, 8});
    ind->initCurvesData(*feed);
    const PivotPoint* high = ind->pivotsAt(0)->last(PivotPointType::high);
    // Position 8 needs candles up to position 16, so 16 candles are one short.
    if (count == 16) {
      EXPECT_EQ(high, nullptr);
      EXPECT_FALSE(ind->getValue(0, "pivotHigh").has_value());
      continue;
    }
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->candle.openTime(), candles[8].openTime());
    EXPECT_EQ(high->subType, PivotPointSubType::newHigh);
    EXPECT_EQ(ind->getValue(0, "pivotHigh"), 20.0);
    // The value appears on the candle that found the pivot and is not written back to the one
    // before.
    EXPECT_FALSE(ind->getValue(1, "pivotHigh").has_value());
  }
}

TEST(PivotPointHighLow, WithoutNewerBarsALiveCandleFindsAndLosesItsPivot) {
  // The feed is empty at initCurvesData, so everything this indicator knows comes through the
  // subscription.
  CandlesFeed feed(100);
  auto ind = pivotsWith({2, 2, 0, 0});
  ind->initCurvesData(feed);
  const auto sub = feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { ind->replaceOrUpdateLastCandle(feed, c); });
  feed.onNewCandle(pivotPointHighLowBar(0, 1, 0.5), Resolution::MINUTE);
  feed.onNewCandle(pivotPointHighLowBar(1, 2, 1.5), Resolution::MINUTE);
  struct Step {
    double high;
    std::optional<double> expected;
  };
  // The third candle, live: a high above both older ones is a pivot at once.
  for (const Step& s : {Step{5, 5.0}, Step{1.5, std::nullopt}, Step{6, 6.0}}) {
    // The open time is the same in all three steps, so each candle replaces the newest one. A high
    // of 5 beats 1 and 2, 1.5 does not beat 2 and must take the earlier pivot away again, and 6
    // brings one back.
    feed.onNewCandle(pivotPointHighLowBar(2, s.high, 1.2), Resolution::MINUTE);
    EXPECT_EQ(ind->getValue(0, "pivotHigh"), s.expected) << s.high;
    EXPECT_EQ(ind->pivotsAt(0)->highs().size(), s.expected ? 1u : 0u);
  }
  feed.onInfoChanged().cancel(sub);
}

TEST(PivotPointHighLow, AnOutsideBarIsAHighAndALowPivot) {
  // The middle candle, 6 to 12, contains both neighbours, so it is the highest high and the lowest
  // low of its window.
  const std::vector<Candle> candles{pivotPointHighLowBar(0, 10, 8), pivotPointHighLowBar(1, 12, 6), pivotPointHighLowBar(2, 11, 7)};
  auto feed = testing::makeFeed(candles);
  auto ind = pivotsWith({1, 1, 1, 1});
  ind->initCurvesData(*feed);
  const std::vector<PivotPoint> list = ind->pivotsAt(0)->toVector();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].type, PivotPointType::high);
  EXPECT_EQ(list[1].type, PivotPointType::low);
  EXPECT_EQ(list[0].candle.openTime(), list[1].candle.openTime());
  const std::int64_t t = openTimeKey(candles[1]);
  EXPECT_TRUE(ind->getOpenTimeOfPivotHighs(0).contains(t));
  EXPECT_TRUE(ind->getOpenTimeOfPivotLows(0).contains(t));
  // One open time stands for two pivots here, and the lookup answers with the high.
  EXPECT_EQ(ind->getPivotPointAtOpenTime(0, t)->type, PivotPointType::high);
  EXPECT_FALSE(ind->getPivotPointAtOpenTime(0, openTimeKey(candles[0])).has_value());
  // Neither is the last pivot point on its own.
  EXPECT_FALSE(ind->lastPivotPointIsHigh(0));
  EXPECT_FALSE(ind->lastPivotPointIsLow(0));
}

// ---- Lines and markers from a pivot list ----

PivotPoint hourPivot(int hour, double high, double low, PivotPointType type) {
  // The candle opens at its low and closes at its high. The class is a fixed filler, also for
  // lows, as these tests check lines and markers and not classes.
  const DateTime open = DateTime::utc(2024, 1, 1).add(hours(hour));
  return PivotPoint{Candle(open, open.add(hours(1)), low, high, low, high, 1), type, PivotPointSubType::newHigh};
}

TEST(PivotPointHighLow, LinesAndMarkersFollowTheOverlapOfConsecutivePivots) {
  using H = PivotPointType;
  struct Case {
    const char* name;
    std::vector<PivotPoint> pivots;
    std::size_t lines;
    std::vector<int> markedHours;  // open hours of the marked pivots, in order
  };
  const Case cases[] = {
      {"separate ranges", {hourPivot(0, 100, 99, H::high), hourPivot(1, 101, 100.5, H::high)}, 1, {}},
      {"overlapping ranges", {hourPivot(0, 100, 99, H::high), hourPivot(1, 101, 99.5, H::high)}, 0, {1}},
      {"touching ranges", {hourPivot(0, 100, 99, H::high), hourPivot(1, 101, 100, H::high)}, 1, {}},
      {"overlap with the pivot two back",
       {hourPivot(0, 100, 99, H::high), hourPivot(1, 103, 102, H::high), hourPivot(2, 99.8, 98, H::high)},
       2,
       {2}},
      {"one high and several lows",
       {hourPivot(0, 100, 99, H::high), hourPivot(1, 98, 90, H::low), hourPivot(2, 97, 89.5, H::low)},
       0,
       {}},
      {"lows once two highs exist",
       {hourPivot(0, 100, 99, H::high), hourPivot(1, 98, 90, H::low), hourPivot(2, 102, 101, H::high),
        hourPivot(3, 97, 89.5, H::low)},
       1,
       {3}},
  };
  // Traced for the last case: the highs 99 to 100 and 101 to 102 are apart and give the one line,
  // while the lows 90 to 98 and 89.5 to 97 overlap, which gives no line but marks the pivot at
  // hour 3.
  for (const Case& c : cases) {
    const auto lines = PivotPointHighLowIndicator::calculateTrendLine(c.pivots);
    EXPECT_EQ(lines.size(), c.lines) << c.name;
    const auto markers = PivotPointHighLowIndicator::calculateEqualHighsLows(c.pivots);
    ASSERT_EQ(markers.size(), c.markedHours.size()) << c.name;
    for (std::size_t k = 0; k < markers.size(); ++k) {
      EXPECT_EQ(markers[k].pivotPoint.candle.openTime(), DateTime::utc(2024, 1, 1).add(hours(c.markedHours[k])))
          << c.name;
    }
  }

  // 100 at t and 101 one hour later: 1 / 3,600,000 per millisecond, 102 two hours after t.
  const auto lines = PivotPointHighLowIndicator::calculateTrendLine(std::vector<PivotPoint>{
      hourPivot(0, 100, 99, H::high), hourPivot(1, 101, 100.5, H::high)});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0].slope, 1.0 / 3'600'000.0);
  const std::int64_t t = DateTime::utc(2024, 1, 1).millisecondsSinceEpoch();
  // A tolerance is needed because the intercept lies about 473,000 below the price: adding it back
  // to slope times epoch milliseconds loses the last digits.
  EXPECT_NEAR(lines[0].priceAt(t + 7'200'000), 102.0, 1e-6);
  EXPECT_EQ(lines[0].type, TrendLineType::fromHighToHigh);
  EXPECT_EQ(lines[0].toString().substr(0, 36), "TrendLine{type: TrendLineType.fromHi");
}

// ---- Construction, copies, inputs ----

TEST(PivotPointHighLow, TheFactoryTakesTheCountsFromTheInputs) {
  std::vector<InputIndicator> inputs = countInputs({3, 4, 5, 6});
  // The title is now in the list twice, with 6 and then 7. The later entry wins.
  inputs.push_back(InputIndicator("rightBarsLow", "Pivot Low", InputType::integer, std::int64_t{7}));
  auto ind = PivotPointHighLowIndicator::make(9, inputs);
  EXPECT_EQ(ind->params().bars, (PivotBarsConfig{3, 4, 5, 7}));
  EXPECT_EQ(ind->calculator().config(), (PivotBarsConfig{3, 4, 5, 7}));
  // The 7 is rightBarsLow, the larger of the two newer-bar counts 5 and 7: the longest wait before
  // a pivot can be known.
  EXPECT_EQ(ind->lookbackConfirmationOffset(), 7);
  EXPECT_EQ(ind->position(), IndicatorPosition::overlayOnTheChart);
  EXPECT_EQ(ind->availableCurveNames(), (std::vector<std::string>{"pivotHigh", "pivotLow"}));

  std::vector<InputIndicator> wrong = countInputs({8, 8, 8, 8});
  // A count input holding text must be refused when the indicator is built, not later while
  // candles are processed.
  wrong.push_back(InputIndicator::fromMap(Json{{"title", "leftBarsHigh"}, {"type", "string"}, {"value", "eight"}}));
  EXPECT_THROW(PivotPointHighLowIndicator::make(1, wrong), TypeError);

  IndicatorSettings settings = IndicatorSettings::createDefault(4, IndicatorName::pivotPointHighLow, countInputs({2, 2, 2, 2}));
  settings.isVisible = false;
  std::unique_ptr<Indicator> built = createIndicator(settings);
  ASSERT_NE(built, nullptr);
  EXPECT_FALSE(built->isVisible());
  EXPECT_EQ(built->lookbackConfirmationOffset(), 2);
}

TEST(PivotPointHighLow, CountInputsReconfigureTheDetectorAndColoursReachTheCopy) {
  auto ind = pivotsWith({8, 8, 8, 8});
  auto feed = testing::makeFeed(std::vector<Candle>(pivotPointHighLowDaily().begin(), pivotPointHighLowDaily().begin() + 300));
  ind->initCurvesData(*feed);
  ASSERT_FALSE(ind->calculator().currentValue()->pivotsList().empty());
  // Changing a count empties the detector at once, because its pivots were found with the old
  // window. The feed has to be run through initCurvesData again to fill it.
  ind->findInput("rightBarsLow")->updateValue(std::int64_t{3});
  EXPECT_EQ(ind->calculator().config().rightBarsLow, 3);
  EXPECT_TRUE(ind->calculator().currentValue()->pivotsList().empty());
  ind->findInput("textColorH")->updateValue(SharedColor(0xFF123456));

  // The copy shares the history and starts from an empty detector.
  std::unique_ptr<Indicator> copy = ind->copyWith();
  auto& pivots = static_cast<PivotPointHighLowIndicator&>(*copy);
  // Pointer equality: the copy refers to the same history object, although its detector is empty
  // until it is initialised below.
  EXPECT_EQ(copy->curvesDataByIndex(), ind->curvesDataByIndex());
  EXPECT_TRUE(pivots.calculator().currentValue()->pivotsList().empty());
  EXPECT_EQ(pivots.params().bars.rightBarsLow, 3);
  EXPECT_EQ(pivots.params().textColorH, SharedColor(0xFF123456));
  copy->initCurvesData(*feed);
  // The copy must work with the changed count, hence 3 newer bars for lows; 299 is the last
  // position of the 300 candles.
  EXPECT_TRUE(sameStructure(pivots, 0,
                            referenceAt(feed->candles(), referencePivots(feed->candles(), {8, 8, 8, 3}), 299)));
}

// A deep clone driven on its own leaves the structures its original published unchanged, and the
// original's further candles leave the clone's.
TEST(PivotPointHighLow, DeepClonesShareNoStructureThatChanges) {
  const std::vector<Candle> head(pivotPointHighLowDaily().begin(), pivotPointHighLowDaily().begin() + 2000);
  auto feed = testing::makeFeed(head);
  auto original = pivotsWith({3, 3, 3, 3});
  original->initCurvesData(*feed);
  auto clone = original->deepClone();
  auto& cloned = static_cast<PivotPointHighLowIndicator&>(*clone);
  const std::size_t before = original->pivotsAt(0)->size();
  // Taken by value before either side moves on, so later changes to shared data would show up as a
  // difference.
  const std::vector<PivotPoint> snapshot = original->pivotsAt(0)->toVector();

  auto cloneFeed = testing::makeFeed(head);
  // The clone gets a feed of its own, so that the two can receive different candles from here on.
  clone->setFeed(cloneFeed.get());
  const auto subA = feed->onInfoChanged().subscribe([&](const FeedChangeType& c) { original->replaceOrUpdateLastCandle(*feed, c); });
  const auto subB =
      cloneFeed->onInfoChanged().subscribe([&](const FeedChangeType& c) { clone->replaceOrUpdateLastCandle(*cloneFeed, c); });
  // Different candles for the two: the clone sees the real ones, the original the same ones
  // upside down.
  std::vector<Candle> originalCandles = head;
  for (std::size_t b = 2000; b < 2300; ++b) {
    cloneFeed->onNewCandle(pivotPointHighLowDaily()[b], Resolution::DAY);
    const Candle& real = pivotPointHighLowDaily()[b];
    // Subtracting from a constant mirrors the prices, so the low supplies the new high and the
    // high the new low; without that swap the high would lie below the low.
    const Candle flipped(real.openTime(), real.closeTime(), 1e5 - real.open(), 1e5 - real.low(), 1e5 - real.high(),
                         1e5 - real.close(), 1);
    feed->onNewCandle(flipped, Resolution::DAY);
    originalCandles.push_back(flipped);
  }
  feed->onInfoChanged().cancel(subA);
  cloneFeed->onInfoChanged().cancel(subB);

  EXPECT_GT(cloned.pivotsAt(0)->size(), before);
  // After 300 further candles the former newest candle, index 0, is found at index 300.
  const std::int64_t old = 300;  // the candle that was the newest before the run
  const std::vector<PivotPoint> kept = cloned.pivotsAt(old)->toVector();
  ASSERT_EQ(kept.size(), snapshot.size());
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_TRUE(samePivot(kept[k], snapshot[k])) << k;
  std::vector<Candle> cloneCandles = head;
  cloneCandles.insert(cloneCandles.end(), pivotPointHighLowDaily().begin() + 2000, pivotPointHighLowDaily().begin() + 2300);
  // Each side is checked against its own candles: the shared 2000 followed by 300 real ones for
  // the clone and 300 mirrored ones for the original. 2299 is the last position.
  EXPECT_TRUE(sameStructure(cloned, 0, referenceAt(cloneCandles, referencePivots(cloneCandles, {3, 3, 3, 3}), 2299)));
  EXPECT_TRUE(sameStructure(*original, 0,
                            referenceAt(originalCandles, referencePivots(originalCandles, {3, 3, 3, 3}), 2299)));
}

// A feed at its capacity drops its oldest candle on every new one; pivots are keyed by open time
// and kept by value, so the structure at each remaining candle is that of an unbounded feed.
TEST(PivotPointHighLow, StaysRightWhenTheFeedDropsItsOldestCandles) {
  const std::vector<Candle> candles(pivotPointHighLowDaily().begin(), pivotPointHighLowDaily().begin() + 1500);
  // Starts with 250 of 300 places filled, so the run covers both the filling phase and the
  // dropping that starts after 50 more candles.
  CandlesFeed capped(300);
  capped.addAll(std::vector<Candle>(candles.begin(), candles.begin() + 250));
  auto ind = pivotsWith({5, 5, 5, 5});
  ind->initCurvesData(capped);
  const auto sub = capped.onInfoChanged().subscribe([&](const FeedChangeType& c) { ind->replaceOrUpdateLastCandle(capped, c); });
  for (std::size_t b = 250; b < candles.size(); ++b) {
    for (const Candle& tick : testing::synthesiseTicks(candles[b], 3, b)) capped.onNewCandle(tick, Resolution::DAY);
  }
  capped.onInfoChanged().cancel(sub);
  // The reference uses all 1500 candles, so the expected lists include pivots whose candles left
  // the feed long ago.
  const std::vector<RefPivot> all = referencePivots(candles, {5, 5, 5, 5});
  // Steps of 13 end exactly on 299, so the oldest candle still in the feed is checked too.
  for (std::int64_t i = 0; i < 300; i += 13) {
    const auto t = static_cast<std::int64_t>(candles.size()) - 1 - i;
    EXPECT_TRUE(sameStructure(*ind, i, referenceAt(candles, all, t))) << i;
  }
}

}  // namespace
}  // namespace zedevid
