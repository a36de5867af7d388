#include "domain/indicators/plot_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "domain/indicators/indicator.h"
#include "domain/indicators/record_data_map.h"
#include "support/indicator_harness.h"
#include "test_kinds.h"

namespace zedevid {
namespace {

using testing::makeFeed;
using testing::rampCandles;
using testing::ScriptedIndicator;
using testing::ScriptedKind;

// Levels and fills have no value equality; they match when kind and fields agree.
void expectSameList(const PlotList& expected, const PlotList& actual, const std::string& where) {
  ASSERT_EQ(actual.size(), expected.size()) << where;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Plot& e = expected[i];
    const Plot& a = actual[i];
    EXPECT_EQ(a.kindName(), e.kindName()) << where << " plot " << i;
    EXPECT_EQ(a.title().view(), e.title().view()) << where << " plot " << i;
    if (e.is<HLine>() || e.is<Fill>()) {
      EXPECT_EQ(a.value(), e.value()) << where;
      EXPECT_EQ(a.color(), e.color()) << where;
    } else if (e.value() && std::isnan(*e.value())) {
      ASSERT_TRUE(a.value() && std::isnan(*a.value())) << where << ": NaN stays NaN, not absent";
      PlotLine x = e.get<PlotLine>();
      PlotLine y = a.get<PlotLine>();
      x.value = y.value = 0.0;
      EXPECT_TRUE(x == y) << where << " plot " << i;
    } else {
      EXPECT_TRUE(a == e) << where << " plot " << i << " (" << e.title().view() << ")";
    }
    const PlotData* ed = e.data();
    const PlotData* ad = a.data();
    ASSERT_EQ(ad == nullptr, ed == nullptr) << where;
    if (ed != nullptr) {
      EXPECT_EQ(ad->asNumber(), ed->asNumber()) << where;
      EXPECT_EQ(ad->asMap(), ed->asMap()) << where << ": data maps are shared, not copied";
    }
  }
}

// Candle lists of every shape the kinds produce: empty before warm-up, optional markers, a colour
// that changes per candle, texts, data, NaN against an absent value, repeated titles, drawings.
std::vector<PlotList> sampleLists() {
  const auto map = std::make_shared<const PlotDataMap>(PlotDataMap{{SharedText("dir"), PlotData(1)}});
  std::vector<PlotList> out;
  for (int i = 0; i < 23; ++i) {
    PlotList plots;
    if (i % 7 == 0) {
      out.push_back(plots);
      continue;
    }
    PlotLine hist("Histogram", i * 0.5, i % 2 ? colors::green : colors::red, 2.0, PlotStyle::histogram);
    if (i % 5 == 0) hist.value = std::numeric_limits<double>::quiet_NaN();
    if (i % 6 == 0) hist.value.reset();
    hist.data = PlotData(i * 1.5);
    plots.emplace_back(std::move(hist));
    PlotLine signal("Signal", 100.0 + i, colors::white);
    if (i % 4 == 0) signal.data = PlotData(map);
    if (i == 9) signal.dashArray = makeDashPattern({4, 4});
    plots.emplace_back(std::move(signal));
    if (i % 3 == 0) {
      PlotShape buy("Buy", 99.0 - i, LabelShape::labelUp, LabelPosition::belowBar, colors::green, 2.0);
      buy.text = SharedText("BUY " + std::to_string(i));
      buy.textColor = colors::white;
      plots.emplace_back(std::move(buy));
    }
    if (i % 4 == 1) plots.emplace_back(PlotDot("Dot", i * 2.0, colors::white, 3.0));
    // The same title twice in one list.
    if (i % 5 == 2) plots.emplace_back(PlotLine("Signal", -1.0 * i, colors::red));
    if (i == 8) {
      PlotBox box;
      box.title = SharedText("Zone");
      box.top = 10;
      box.bottom = 5;
      box.startIndex = 3;
      box.endIndex = 8;
      plots.emplace_back(box);
      PlotSegment seg;
      seg.title = SharedText("Line");
      seg.startPrice = 1;
      seg.endPrice = 2;
      plots.emplace_back(seg);
      plots.emplace_back(HLine(colors::white, SharedText(), 70.0));
      plots.emplace_back(Fill(SharedText("Signal"), SharedText("Histogram")));
    }
    out.push_back(std::move(plots));
  }
  return out;
}

TEST(PlotHistory, GivesBackEveryListAsStoredThroughAppendsWrapsAndReplacements) {
  const std::vector<PlotList> lists = sampleLists();
  // A ring smaller than the run, so that slots are reused by other layouts.
  PlotHistory history(9);
  std::vector<PlotList> expected;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    history.addFast(lists[i]);
    expected.insert(expected.begin(), lists[i]);
    if (i % 4 == 3) {
      // A live replacement with another candle's list, then a correction of an older candle.
      const PlotList& other = lists[(i * 5) % lists.size()];
      history.replaceLive(other);
      expected[0] = other;
      history.set(2, lists[i / 2]);
      expected[2] = lists[i / 2];
    }
    if (expected.size() > history.capacity()) expected.pop_back();
    ASSERT_EQ(history.length(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      expectSameList(expected[k], history[static_cast<std::int64_t>(k)],
                     "after candle " + std::to_string(i) + ", index " + std::to_string(k));
    }
  }
  expectSameList(expected.front(), history.first(), "first");
  expectSameList(expected.back(), history.last(), "last");

  const PlotHistory::CurveId signal = history.curveOf("Signal");
  ASSERT_NE(signal, PlotHistory::kNoCurve);
  EXPECT_EQ(history.curveOf("Nothing"), PlotHistory::kNoCurve);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto index = static_cast<std::int64_t>(k);
    std::optional<double> first;
    bool present = false;
    for (const Plot& p : expected[k]) {
      if (p.title() == "Signal" && !present) {
        first = p.value();
        present = true;
      }
    }
    EXPECT_EQ(history.curveAt(index, "Signal") != PlotHistory::kNoCurve, present) << k;
    if (present) {
      EXPECT_EQ(history.value(index, history.curveAt(index, "Signal")), first) << k;
    }
  }
  EXPECT_THROW(history[static_cast<std::int64_t>(expected.size())], IndexError);
  EXPECT_FALSE(history.value(-1, signal).has_value());

  history.clear();
  EXPECT_TRUE(history.isEmpty());
  EXPECT_THROW(history.replaceLive(lists[1]), StateError);
  EXPECT_THROW(PlotHistory(0), ArgumentError);
}

// A kind that, calculating candle i, marks candle i + 2 (newest first) with the close of candle i,
// as pivots and divergences are marked once confirmed; and marks nothing at its own candle.
ScriptedKind lateMarkKind() {
  ScriptedKind kind;
  kind.curves = {"Close", "Mark"};
  kind.calc = [](std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) {
    const std::int64_t shift = isNewCandle ? index + 1 : index;
    const std::int64_t slot = index + 2 - shift;
    if (slot >= 0 && slot < static_cast<std::int64_t>(history.length())) {
      PlotList older = history[slot];
      older[1] = Plot(PlotLine("Mark", feed[index].close(), colors::white));
      history.set(slot, older);
    }
    return PlotList{PlotLine("Close", feed[index].close(), colors::white),
                    PlotLine("Mark", std::nullopt, colors::white)};
  };
  return kind;
}

Candle withClose(const Candle& c, double close) {
  CandleChanges ch;
  ch.close = close;
  return c.copyWith(ch);
}

TEST(PlotHistory, AValueWrittenBackIsSeenOnlyFromTheCandleThatWroteIt) {
  const std::vector<Candle> candles = rampCandles(DateTime::utc(2024, 1, 1), hours(1), 8);
  auto feed = makeFeed(candles);
  auto kind = ScriptedIndicator::make(lateMarkKind());
  kind->initCurvesData(*feed);
  // Newest first: candle 7 has index 0, candle 0 index 7. Candle i + 2 is marked by candle i.
  for (std::int64_t i = 0; i + 2 < 8; ++i) {
    const double writer = candles[7 - static_cast<std::size_t>(i)].close();
    EXPECT_EQ(kind->getValue(i + 2, "Mark"), writer) << "the chart shows the mark on its candle";
    EXPECT_EQ(kind->getValueAsOf(i + 2, "Mark", i), writer) << "seen from the candle that wrote it";
    EXPECT_EQ(kind->getValueAsOf(i + 2, "Mark", i + 1), std::nullopt) << "not by the candle before";
    EXPECT_EQ(kind->getValueAsOf(i + 2, "Mark", i + 2), std::nullopt) << "nor by the marked candle itself";
    EXPECT_EQ(kind->getValueAsOf(i + 2, "Close", i + 2), candles[5 - static_cast<std::size_t>(i)].close());
  }
  EXPECT_EQ(kind->getValue(0, "Mark"), std::nullopt);
  EXPECT_EQ(kind->getValue(1, "Mark"), std::nullopt);
}

// Live: a new candle and ticks that rewrite its mark, then what each bar saw two candles back; a
// replay over the same candles must read the same at every bar.
TEST(PlotHistory, AReplayReadsWhatLiveReadAtEveryBar) {
  std::vector<Candle> candles = rampCandles(DateTime::utc(2024, 1, 1), hours(1), 12);
  auto feed = makeFeed(std::vector<Candle>(candles.begin(), candles.begin() + 3));
  auto live = ScriptedIndicator::make(lateMarkKind());
  live->initCurvesData(*feed);
  feed->onInfoChanged().subscribe([&](const FeedChangeType& c) { live->replaceOrUpdateLastCandle(*feed, c); });
  std::vector<std::optional<double>> seen;  // by candle, what it saw on the candle two older
  for (std::size_t n = 3; n < candles.size(); ++n) {
    // Two ticks of the forming candle, the second one final.
    feed->onNewCandle(withClose(candles[n], candles[n].close() + 100), Resolution::HOUR);
    feed->onNewCandle(candles[n], Resolution::HOUR);
    seen.push_back(live->getValueAsOf(2, "Mark", 0));
  }
  auto replay = ScriptedIndicator::make(lateMarkKind());
  auto full = makeFeed(candles);
  replay->initCurvesData(*full);
  for (std::size_t n = 3; n < candles.size(); ++n) {
    const auto at = static_cast<std::int64_t>(candles.size() - 1 - n);
    EXPECT_EQ(replay->getValueAsOf(at + 2, "Mark", at), seen[n - 3]) << "candle " << n;
    EXPECT_EQ(live->getValueAsOf(at + 2, "Mark", at), seen[n - 3]) << "live history, candle " << n;
  }
  // The rewritten tick left no trace: the final close marks the candle.
  EXPECT_EQ(live->getValue(2, "Mark"), candles.back().close());
}

// A candle written back by several later candles keeps each one's value (more than fit beside it),
// a later write of the same candle replaces its own; a replacement of the newest candle and a write
// outside a calculation drop what was kept, and a freed list serves the next candle.
TEST(PlotHistory, EveryWriterOfACandleKeepsItsVersionUntilTheCandleIsWrittenAgain) {
  const auto line = [](std::optional<double> v) { return PlotList{PlotLine("x", v, colors::white)}; };
  PlotHistory h(6);
  const auto writtenBackThrice = [&](double base) {
    h.add(line(base));
    for (int k = 1; k <= 3; ++k) {
      {
        const PlotHistory::WriteScope scope(h, true);
        h.set(k - 1, line(base + 10.0 * k));
      }
      h.add(line(0.5 * k));
    }
  };
  writtenBackThrice(1.0);
  const PlotHistory::CurveId x = h.curveOf("x");
  for (std::int64_t asOf = 3; asOf >= 0; --asOf) EXPECT_EQ(h.valueAsOf(3, x, asOf), 1.0 + 10.0 * (3 - asOf)) << asOf;
  {
    const PlotHistory::WriteScope scope(h, false);
    h.set(3, line(32.0));
  }
  EXPECT_EQ(h.valueAsOf(3, x, 1), 21.0);
  EXPECT_EQ(h.valueAsOf(3, x, 0), 32.0);
  {
    const PlotHistory::WriteScope scope(h, false);
    h.set(0, line(5.0));
  }
  h.replaceLive(line(6.0));
  EXPECT_EQ(h.valueAsOf(0, x, 0), 6.0);
  h.set(3, line(40.0));
  EXPECT_EQ(h.valueAsOf(3, x, 2), 40.0);
  // The ring drops the first candles; the next one written back takes the freed list.
  writtenBackThrice(100.0);
  ASSERT_EQ(h.length(), 6u);
  for (std::int64_t asOf = 3; asOf >= 0; --asOf) {
    EXPECT_EQ(h.valueAsOf(3, x, asOf), 100.0 + 10.0 * (3 - asOf)) << asOf;
  }
  EXPECT_EQ(h.valueAsOf(5, x, 4), 1.0);
}

// A history that takes over the room of a replaced one (as a kind's new pass does) holds only what
// it is given: none of the replaced cells or kept versions shows through, candle by candle and as of
// every candle.
// Marks that later candles put on a few older ones, written back together once the rows are in:
// the history reads as if each had been written by its own candle's calculation. A refused batch
// leaves the history as it was.
struct BackValuesCase {
  const char* name;
  // Pairs (marked, writer) by newest-first index once all candles are in; `ok`: whether the batch
  // can go in.
  std::vector<std::pair<std::int64_t, std::int64_t>> marks;
  bool ok;
  // The curve without `keepSparse`; a mark already on candle `marked` (newest first) beforehand.
  bool sparse = true;
  std::int64_t marked = -1;
  // Capacity 24 for 30 candles: the ring wraps between newest-first indexes 5 and 6.
  bool wraps = false;
};

class PlotHistoryBackValues : public ::testing::TestWithParam<BackValuesCase> {};

TEST_P(PlotHistoryBackValues, ReadAsValuesEachWrittenByItsCandle) {
  const BackValuesCase& c = GetParam();
  // Candles 10 to 14 (oldest first) lack the mark curve in their lists.
  const auto list = [](int n) {
    PlotList plots{PlotLine("x", static_cast<double>(n), colors::white)};
    if (n < 10 || n > 14) plots.emplace_back(PlotLine("m", std::nullopt, colors::white, 1.0, PlotStyle::line, false));
    return plots;
  };
  constexpr int kCandles = 30;
  const std::size_t capacity = c.wraps ? 24 : 64;
  PlotHistory batch(capacity);
  PlotHistory single(capacity);
  for (PlotHistory* h : {&batch, &single}) {
    for (int n = 0; n < kCandles; ++n) h->add(list(n));
    if (c.sparse) h->keepSparse(h->curveOf("m"));
    if (c.marked >= 0) {
      const PlotHistory::WriteScope scope(*h, PlotHistory::HeldCandle{0});
      ASSERT_TRUE(h->setValues(c.marked, std::array{std::pair{h->curveOf("m"), PlotHistory::bitsOf(-1.0)}}));
    }
  }
  const PlotHistory::CurveId m = batch.curveOf("m");
  std::vector<PlotHistory::BackValue> values;
  for (const auto& [marked, writer] : c.marks) {
    values.push_back({marked, writer, PlotHistory::bitsOf(100.0 + static_cast<double>(marked))});
  }
  ASSERT_EQ(batch.setBackValues(m, values), c.ok);
  if (c.ok) {
    for (const auto& [marked, writer] : c.marks) {
      const PlotHistory::WriteScope scope(single, PlotHistory::HeldCandle{writer});
      ASSERT_TRUE(single.setValues(marked, std::array{std::pair{m, PlotHistory::bitsOf(100.0 + static_cast<double>(marked))}}));
    }
  }
  const auto n = static_cast<std::int64_t>(batch.length());
  for (std::int64_t k = 0; k < n; ++k) {
    EXPECT_EQ(batch.value(k, m), single.value(k, m)) << k;
    expectSameList(single[k], batch[k], "candle " + std::to_string(k));
    for (std::int64_t asOf = k; asOf >= 0; --asOf) {
      EXPECT_EQ(batch.valueAsOf(k, m, asOf), single.valueAsOf(k, m, asOf)) << k << " as of " << asOf;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Batches, PlotHistoryBackValues,
    ::testing::Values(BackValuesCase{"OlderToNewer", {{25, 20}, {22, 19}, {6, 1}, {3, 0}}, true},
                      BackValuesCase{"WrittenByTheirOwnCandle", {{9, 9}, {4, 2}}, true},
                      BackValuesCase{"AfterAMarkOnAnOlderCandle", {{9, 5}, {7, 2}}, true, true, 12},
                      BackValuesCase{"NewerToOlder", {{6, 1}, {25, 20}}, false},
                      BackValuesCase{"TheSameCandleTwice", {{6, 1}, {6, 0}}, false},
                      BackValuesCase{"OnOrBeforeAMarkAlreadyThere", {{9, 5}, {3, 1}}, false, true, 3},
                      BackValuesCase{"ACandleWithoutTheCurve", {{25, 20}, {17, 12}}, false},
                      BackValuesCase{"ACurveThatMayTakeAColumn", {{25, 20}}, false, false},
                      BackValuesCase{"BeyondTheHistory", {{30, 20}}, false},
                      BackValuesCase{"AWriterBeyondTheHistory", {{6, -1}}, false},
                      BackValuesCase{"AcrossTheRingsWrap", {{9, 4}, {3, 1}}, false, true, -1, true},
                      BackValuesCase{"OnOneSideOfTheWrap", {{4, 2}, {2, 0}}, true, true, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotHistory, AHistoryTakingOverAReplacedOneKeepsNoneOfItsCellsOrVersions) {
  const auto line = [](std::optional<double> v) { return PlotList{PlotLine("x", v, colors::white)}; };
  // Five candles, the second and fourth (newest first: 3 and 1 once all are in) written back by the
  // candle after them; the others absent, so that the curve stays in cells.
  const auto fill = [&](PlotHistory& h, double base, std::vector<int> writtenBack) {
    for (int n = 0; n < 5; ++n) {
      h.add(line(n % 2 == 1 ? std::optional<double>(base + n) : std::nullopt));
      if (std::find(writtenBack.begin(), writtenBack.end(), n) == writtenBack.end()) continue;
      const PlotHistory::WriteScope scope(h, true);
      h.set(0, line(base + 10.0 * n));
      h.add(line(std::nullopt));
      ++n;
    }
  };
  PlotHistory old(64);
  fill(old, 1.0, {1, 3});
  PlotHistory taken(64, std::move(old));
  PlotHistory fresh(64);
  fill(taken, 100.0, {3});
  fill(fresh, 100.0, {3});
  ASSERT_EQ(taken.length(), fresh.length());
  const PlotHistory::CurveId a = taken.curveOf("x");
  const PlotHistory::CurveId b = fresh.curveOf("x");
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(fresh.length()); ++k) {
    EXPECT_EQ(taken.value(k, a), fresh.value(k, b)) << k;
    for (std::int64_t asOf = k; asOf >= 0; --asOf) {
      EXPECT_EQ(taken.valueAsOf(k, a, asOf), fresh.valueAsOf(k, b, asOf)) << k << " as of " << asOf;
    }
  }
}

// The lists a kind's rows stand for: two styles of the same curves, another layout, shapes and dots,
// and rows the columns cannot hold as values alone (data, a level).
std::vector<PlotList> sampleRows() {
  PlotLine band("Band", std::nullopt, colors::white, 1.0, PlotStyle::line, false);
  PlotLine shown = band;
  shown.isVisible = true;
  PlotLine wide("Main", std::nullopt, colors::green, 2.0);
  wide.dashArray = makeDashPattern({2, 2});
  PlotShape buy("Buy", std::nullopt, LabelShape::labelUp, LabelPosition::belowBar, colors::green, 2.0);
  buy.text = SharedText("BUY");
  PlotLine withData("Main", std::nullopt, colors::red);
  withData.data = PlotData(1.5);
  return {
      {PlotLine("Main", std::nullopt, colors::red), band},
      {PlotLine("Main", std::nullopt, colors::red), shown},
      {PlotLine("Main", std::nullopt, colors::red)},
      {wide, buy, PlotDot("Dot", std::nullopt, colors::white, 3.0)},
      {},
      {withData, band},
      {PlotLine("Main", std::nullopt, colors::red), HLine(colors::white, SharedText(), 70.0)},
  };
}

PlotList withValues(PlotList plots, const std::vector<std::optional<double>>& values) {
  for (std::size_t i = 0; i < plots.size(); ++i) {
    if (const auto* l = plots[i].as<PlotLine>()) {
      PlotLineChanges change;
      change.value = values[i];
      plots[i] = Plot(l->copyWith(change));
    } else if (const auto* sh = plots[i].as<PlotShape>()) {
      plots[i] = Plot(sh->copyWith(values[i]));
    } else if (const auto* d = plots[i].as<PlotDot>()) {
      PlotDot copy = *d;
      copy.value = values[i];
      plots[i] = Plot(std::move(copy));
    }
  }
  return plots;
}

// A history written through rows must read exactly as one written the same lists: appends past the
// ring's end, live rewrites switching rows, corrections kept as versions, a clear in the middle.
TEST(PlotHistory, RowsReadAsTheListsTheyStandFor) {
  const std::vector<PlotList> rows = sampleRows();
  PlotHistory byList(5);
  PlotHistory byRow(5);
  std::vector<PlotHistory::RowId> ids;
  for (const PlotList& r : rows) ids.push_back(byRow.rowFor(r));
  EXPECT_EQ(byRow.rowFor(rows[1]), ids[1]) << "the same list gives the same row";
  EXPECT_NE(ids[0], ids[1]) << "another style is another row";

  const std::vector<std::optional<double>> pool{1.5, std::nullopt, std::numeric_limits<double>::quiet_NaN(), -2.0,
                                                0.0};
  for (int step = 0; step < 40; ++step) {
    const std::size_t r = static_cast<std::size_t>(step * 3 + step / 7) % rows.size();
    std::vector<std::optional<double>> values;
    std::vector<std::uint64_t> bits;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      std::optional<double> v = pool[(static_cast<std::size_t>(step) + i * 2) % pool.size()];
      // NaN against absent is checked on lines; markers compare whole.
      if (v && std::isnan(*v) && !rows[r][i].is<PlotLine>()) v = 3.0;
      values.push_back(v);
      bits.push_back(PlotHistory::bitsOf(values.back()));
    }
    const PlotList list = withValues(rows[r], values);
    const bool live = step % 3 == 2 && !byList.isEmpty();
    if (step % 5 == 4 && byList.length() > 2) {
      // A correction of an older candle while the next one is calculated, as late marks are made.
      const PlotList older = withValues(rows[1], {7.0, 8.0});
      const PlotHistory::WriteScope a(byList, !live);
      const PlotHistory::WriteScope b(byRow, !live);
      byList.set(2, older);
      byRow.set(2, older);
    }
    if (live) {
      byList.replaceLive(list);
      byRow.replaceLiveRow(ids[r], bits);
    } else {
      byList.addFast(list);
      byRow.addRow(ids[r], bits);
    }
    if (step == 23) {
      byList.clear();
      byRow.clear();
    }
    ASSERT_EQ(byRow.length(), byList.length());
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(byList.length()); ++k) {
      const std::string where = "step " + std::to_string(step) + ", index " + std::to_string(k);
      expectSameList(byList[k], byRow[k], where);
      for (std::string_view title : {"Main", "Band"}) {
        const PlotHistory::CurveId a = byList.curveAt(k, title);
        const PlotHistory::CurveId b = byRow.curveAt(k, title);
        ASSERT_EQ(a == PlotHistory::kNoCurve, b == PlotHistory::kNoCurve) << where;
        if (a == PlotHistory::kNoCurve) continue;
        for (std::int64_t asOf = 0; asOf <= k; ++asOf) {
          const auto x = byList.valueAsOf(k, a, asOf);
          const auto y = byRow.valueAsOf(k, b, asOf);
          ASSERT_EQ(x.has_value(), y.has_value()) << where << " as of " << asOf;
          if (x && !std::isnan(*x)) {
            EXPECT_EQ(*x, *y) << where << " as of " << asOf;
          }
        }
      }
    }
  }

  PlotHistory empty(3);
  const PlotHistory::RowId one = empty.rowFor(rows[2]);
  const std::uint64_t bits[] = {PlotHistory::bitsOf(1.0), PlotHistory::bitsOf(2.0)};
  EXPECT_THROW(empty.replaceLiveRow(one, std::span(bits).first(1)), StateError);
  EXPECT_THROW(empty.addRow(one, bits), ArgumentError) << "one value per plot of the row";
}

// Data read back as the same kind of scalar: a whole number stays whole, a colour a colour.
void expectSameScalarData(const PlotList& expected, const PlotList& actual, const std::string& where) {
  ASSERT_EQ(actual.size(), expected.size()) << where;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const PlotData* e = expected[i].data();
    const PlotData* a = actual[i].data();
    ASSERT_EQ(a == nullptr, e == nullptr) << where;
    if (e == nullptr) continue;
    EXPECT_EQ(a->asInt(), e->asInt()) << where << " plot " << i;
    EXPECT_EQ(a->asBool(), e->asBool()) << where << " plot " << i;
    EXPECT_EQ(a->asColor(), e->asColor()) << where << " plot " << i;
    EXPECT_EQ(a->asText(), e->asText()) << where << " plot " << i;
  }
}

// Kinds that title a line by a running id make a curve per id that lives a few candles, beside
// curves on every candle; a curve moves from its per-candle table to columns once it is on enough
// candles. Every list, value and data must read the same on either side of that move, through ring
// wraps, live replacements, corrections and a clear, at capacities below and above the move.
TEST(PlotHistory, ShortLivedAndLongLivedCurvesReadAsStored) {
  for (const std::size_t capacity : {std::size_t{6}, std::size_t{40}, std::size_t{300}}) {
    PlotHistory history(capacity);
    std::deque<PlotList> expected;
    // One pattern object, as the kinds keep: patterns compare by object.
    const DashPattern dashes = makeDashPattern({4, 4});
    const auto listFor = [&dashes](int n) {
      PlotList plots;
      PlotLine main("Main", n * 0.25, n % 11 == 0 ? colors::red : colors::white);
      if (n % 3 == 0) main.data = PlotData(n);
      if (n % 17 == 0) main.data = PlotData(std::string("note ") + std::to_string(n));
      plots.emplace_back(std::move(main));
      // A target per three candles, named by its id.
      const std::string target = "Target " + std::to_string(n / 3);
      PlotLine line(SharedText(target), 100.0 + n / 3, colors::green);
      line.dashArray = dashes;
      plots.emplace_back(std::move(line));
      // Every other candle, under the same title as the target, a shape; a rarer dot.
      if (n % 2 == 0) {
        plots.emplace_back(PlotShape(SharedText(target), 90.0 - n, LabelShape::xcross, LabelPosition::absolute,
                                     colors::red, 2.0));
      }
      if (n % 9 == 4) plots.emplace_back(PlotDot("Dot", n * 2.0, colors::white, 3.0));
      return plots;
    };
    for (int n = 0; n < 700; ++n) {
      const std::string at = "capacity " + std::to_string(capacity) + ", candle " + std::to_string(n);
      history.addFast(listFor(n));
      expected.push_front(listFor(n));
      if (n % 7 == 6) {
        history.replaceLive(listFor(n + 1000));
        expected[0] = listFor(n + 1000);
      }
      if (n % 13 == 12 && expected.size() > 3) {
        history.set(3, listFor(n - 50));
        expected[3] = listFor(n - 50);
      }
      if (expected.size() > capacity) expected.pop_back();
      if (n == 400) {
        history.clear();
        expected.clear();
        continue;
      }
      ASSERT_EQ(history.length(), expected.size()) << at;
      const std::size_t checked = n % 50 == 49 ? expected.size() : std::min<std::size_t>(expected.size(), 4);
      for (std::size_t k = 0; k < checked; ++k) {
        const auto index = static_cast<std::int64_t>(k);
        const std::string where = at + ", index " + std::to_string(k);
        const PlotList got = history[index];
        expectSameList(expected[k], got, where);
        expectSameScalarData(expected[k], got, where);
        const PlotHistory::CurveId main = history.curveAt(index, "Main");
        ASSERT_NE(main, PlotHistory::kNoCurve) << where;
        EXPECT_EQ(history.value(index, main), expected[k][0].value()) << where;
        const PlotData* data = history.data(index, main);
        ASSERT_NE(data, nullptr) << where;
        EXPECT_EQ(data->asInt(), expected[k][0].data()->asInt()) << where;
        EXPECT_EQ(data->asText(), expected[k][0].data()->asText()) << where;
        const PlotHistory::CurveId target = history.curveAt(index, expected[k][1].title().view());
        ASSERT_NE(target, PlotHistory::kNoCurve) << where;
        EXPECT_EQ(history.value(index, target), expected[k][1].value()) << where;
        EXPECT_EQ(history.positionAt(index, target), std::optional<std::size_t>(1)) << where;
      }
    }
    // A title held by a line and a shape is two curves; the line came first.
    const PlotHistory::CurveId first = history.curveOf("Target 2");
    ASSERT_NE(first, PlotHistory::kNoCurve);
    EXPECT_EQ(history.curveCountOf("Target 2"), 2u);
    EXPECT_EQ(history.curveCountOf("Main"), 1u);
    EXPECT_EQ(history.curveCountOf("Nothing"), 0u);
    ASSERT_TRUE(history.plotAt(static_cast<std::int64_t>(history.length()) - 1, history.curveOf("Main")));
    EXPECT_EQ(history.curveTitle(first).view(), "Target 2");
    EXPECT_EQ(history.curveAt(0, "Target 2"), PlotHistory::kNoCurve) << "long gone from the newest candle";
  }
}

// Rows whose plots always carry the same data keep it once, and read back the kind of data they
// were given: a whole number and a real one of the same value are two rows.
TEST(PlotHistory, RowsKeepTheirConstantData) {
  const auto lineWith = [](PlotData data) {
    PlotLine line("Band", std::nullopt, colors::white, 1.0, PlotStyle::histogram);
    line.data = std::move(data);
    return line;
  };
  PlotShape flag("Flag", std::nullopt, LabelShape::circle, LabelPosition::absolute, colors::green, 1.0);
  flag.data = PlotData(true);
  const std::vector<PlotList> rows{
      {lineWith(PlotData(5)), flag},
      {lineWith(PlotData(5.0)), flag},
      {lineWith(PlotData(colors::green))},
      {lineWith(PlotData())},
      {lineWith(PlotData(std::string("text")))},
  };
  // Past eight candles a curve takes columns; the ring wraps twice.
  PlotHistory byList(20);
  PlotHistory byRow(20);
  std::vector<PlotHistory::RowId> ids;
  for (const PlotList& r : rows) ids.push_back(byRow.rowFor(r));
  EXPECT_NE(ids[0], ids[1]) << "5 and 5.0 are different data";
  EXPECT_EQ(byRow.rowFor(rows[0]), ids[0]);
  for (int step = 0; step < 60; ++step) {
    const std::size_t r = static_cast<std::size_t>(step * 2 + step / 4) % rows.size();
    std::vector<std::optional<double>> values;
    std::vector<std::uint64_t> bits;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      values.push_back(step % 4 == 3 ? std::nullopt : std::optional<double>(step + 0.5 * static_cast<double>(i)));
      bits.push_back(PlotHistory::bitsOf(values.back()));
    }
    const PlotList list = withValues(rows[r], values);
    if (step % 3 == 1) {
      byList.replaceLive(list);
      byRow.replaceLiveRow(ids[r], bits);
    } else {
      byList.addFast(list);
      byRow.addRow(ids[r], bits);
    }
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(byList.length()); ++k) {
      const std::string where = "step " + std::to_string(step) + ", index " + std::to_string(k);
      expectSameList(byList[k], byRow[k], where);
      expectSameScalarData(byList[k], byRow[k], where);
      const PlotData* d = byRow.data(k, byRow.curveAt(k, "Band"));
      ASSERT_NE(d, nullptr) << where;
      EXPECT_EQ(d->asNumber(), byList[k][0].data()->asNumber()) << where;
      EXPECT_EQ(byRow.frontData(k)->asInt(), byList.frontData(k)->asInt()) << where;
    }
  }
}


// Rows appended to candles never written since the last clear go straight into the columns of the
// curves that have them. Against the same lists stored one by one: curves that take columns part
// way (capacity 640 moves a curve at ten candles), a second style and per-candle data arriving
// after a curve took columns, a line never given a value, live rewrites, corrections, the ring
// wrapping (appends through the general path again), a clear, a copy written on after the copy
// (each history its own columns), and a history taking over the columns of one it replaces.
// Marks kept in cells on a full history that wraps many times: each new candle frees the slot of
// the oldest and marks, moves or clears candles a few back, in the middle of the slot order. Every
// candle reads what was last written to it, and a dropped candle's mark never shows again.
TEST(PlotHistory, SparseMarksOnAWrappingHistoryReadAsLastWritten) {
  constexpr std::size_t kCapacity = 32;
  constexpr int kCandles = 400;
  const auto list = [](int n) {
    return PlotList{PlotLine("x", static_cast<double>(n), colors::white),
                    PlotLine("m", std::nullopt, colors::white, 1.0, PlotStyle::line, false)};
  };
  PlotHistory h(kCapacity);
  std::vector<std::optional<double>> marks;  // by candle, oldest first
  for (int n = 0; n < kCandles; ++n) {
    h.add(list(n));
    marks.emplace_back();
    if (n == 0) h.keepSparse(h.curveOf("m"));
    const PlotHistory::CurveId m = h.curveOf("m");
    const auto length = static_cast<int>(h.length());
    // A mark a few candles back, another cleared, now and then a run of them.
    const std::array<std::pair<int, bool>, 3> writes{{{n % 7, true}, {(n / 3) % 5, n % 4 == 0}, {n % 11, n % 9 != 0}}};
    for (const auto& [back, set] : writes) {
      if (back >= length) continue;
      const std::optional<double> v = set ? std::optional<double>(n * 10.0 + back) : std::nullopt;
      const PlotHistory::WriteScope scope(h, PlotHistory::HeldCandle{0});
      ASSERT_TRUE(h.setValues(back, std::array{std::pair{m, PlotHistory::bitsOf(v)}}));
      marks[static_cast<std::size_t>(n - back)] = v;
    }
    for (int k = 0; k < length; ++k) {
      ASSERT_EQ(h.value(k, m), marks[static_cast<std::size_t>(n - k)]) << "candle " << n - k << " after " << n;
      ASSERT_EQ(h.value(k, h.curveOf("x")), static_cast<double>(n - k));
    }
  }
}

// A curve marked now and then takes its room with its first mark: later marks (live candles
// among them) find the room there, up to the count at which the curve turns into a column, and a
// curve never given a value takes none.
TEST(PlotHistory, ARarelyMarkedCurveTakesItsRoomWithItsFirstMark) {
  constexpr std::size_t kCapacity = 6400;  // a column from 100 marks
  constexpr int kEvery = 10;
  const auto list = [](int n) {
    return PlotList{PlotLine("m", n % kEvery == 3 ? std::optional<double>(n) : std::nullopt, colors::white),
                    PlotLine("never", std::nullopt, colors::white)};
  };
  PlotHistory h(kCapacity);
  for (int n = 0; n < 2 * kEvery; ++n) h.add(list(n));  // the first marks
  const std::size_t held = h.memoryBytes();
  for (int n = 2 * kEvery; n < 90 * kEvery; ++n) {
    h.add(list(n));
    ASSERT_EQ(h.memoryBytes(), held) << "candle " << n;
  }
  for (int k = 0; k < static_cast<int>(h.length()); ++k) {
    const int n = static_cast<int>(h.length()) - 1 - k;
    ASSERT_EQ(h.value(k, h.curveOf("m")), n % kEvery == 3 ? std::optional<double>(n) : std::nullopt) << n;
    ASSERT_EQ(h.value(k, h.curveOf("never")), std::nullopt) << n;
  }
}

// A reader of bits sees what a reader of values sees, for every candle and curve: present, absent
// and NaN values, a curve missing from a candle's list, a family's members, no curve at all and
// indexes outside the history, on a ring that has wrapped.
TEST(PlotHistory, ValueBitsReadAsTheValues) {
  const PlotLine target(SharedText("Target "), std::nullopt, colors::green);
  const auto member = [](int number, std::optional<double> v) {
    return PlotLine(SharedText("Target " + std::to_string(number)), v, colors::green);
  };
  const std::optional<double> nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<PlotList> lists{
      {PlotLine("a", 1.5, colors::white), PlotLine("b", std::nullopt, colors::white)},
      {PlotLine("a", std::nullopt, colors::white), member(3, 7.0)},
      {PlotLine("b", nan, colors::white), member(4, std::nullopt)},
      {member(3, -2.0)},
      {},
      {PlotLine("a", 0.0, colors::white), PlotLine("b", 4.0, colors::white), member(4, 9.0)},
      {PlotLine("a", -0.0, colors::white)},
  };
  // Cells on the small ring; columns on the large one, whose curves reach the count that makes them.
  for (const std::size_t capacity : {std::size_t{5}, std::size_t{700}}) {
    PlotHistory h(capacity);
    h.familyFor(target);
    for (int round = 0; round < 4; ++round) {
      for (const PlotList& list : lists) h.add(list);
    }
    const std::vector<PlotHistory::CurveId> curves{h.curveOf("a"), h.curveOf("b"), h.curveOf("Target 3"),
                                                   h.curveOf("Target 4"), PlotHistory::kNoCurve};
    for (std::int64_t i = -1; i <= static_cast<std::int64_t>(h.length()); ++i) {
      for (const PlotHistory::CurveId c : curves) {
        const std::uint64_t bits = h.valueBits(i, c);
        const std::optional<double> v = h.value(i, c);
        ASSERT_EQ(PlotHistory::isAbsentBits(bits), !v.has_value()) << capacity << " candle " << i << " curve " << c;
        if (v) {
          EXPECT_EQ(bits, PlotHistory::bitsOf(*v)) << capacity << " candle " << i << " curve " << c;
        }
      }
    }
  }
}

TEST(PlotHistory, RowsAppendedIntoColumnsReadAsTheirLists) {
  PlotLine main("Main", std::nullopt, colors::red);
  PlotLine mainGreen("Main", std::nullopt, colors::green);
  PlotLine hidden("Band", std::nullopt, colors::white, 1.0, PlotStyle::line, false);
  PlotLine shown("Band", std::nullopt, colors::white);
  PlotLine never("Never", std::nullopt, colors::white);
  PlotShape mark("Mark", std::nullopt, LabelShape::circle, LabelPosition::absolute, colors::green, 1.0);
  const std::vector<PlotList> rows{
      {main, hidden, never},           // the common row
      {main, shown, never},            // another style of the band
      {mainGreen, shown, never},       // a second style of the main line, from candle 300 on
      {main, hidden, never, mark},     // another layout, with a marker
      {},                              // nothing drawn
      {main, shown, never},            // the common layout with per-candle data on the band
  };
  const std::vector<std::optional<double>> pool{1.5, std::nullopt, std::numeric_limits<double>::quiet_NaN(), -2.0,
                                                0.0, 1e300};
  const auto pick = [](int step) {
    if (step < 120) return std::size_t{0};
    const std::size_t r = static_cast<std::size_t>(step * 7 + step / 13) % 6;
    return step < 300 && r == 2 ? std::size_t{1} : r;
  };
  const auto valuesOf = [&](int step, std::size_t r) {
    std::vector<std::optional<double>> values;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      // The line named "Never" never has a value; the band has none for a stretch.
      std::optional<double> v = pool[(static_cast<std::size_t>(step) + i * 5) % pool.size()];
      if (i == 2 || (i == 1 && step > 500 && step < 560)) v.reset();
      if (v && std::isnan(*v) && !rows[r][i].is<PlotLine>()) v = 4.0;
      values.push_back(v);
    }
    return values;
  };

  struct Side {
    PlotHistory list;
    PlotHistory row;
    std::vector<PlotHistory::RowId> ids;
  };
  const auto registerRows = [&](Side& side) {
    side.ids.clear();
    for (std::size_t r = 0; r < rows.size(); ++r) side.ids.push_back(side.row.rowFor(rows[r], r == 5 ? 2U : 0U));
  };
  const auto step = [&](Side& side, int n, double shift) {
    const std::size_t r = pick(n);
    std::vector<std::optional<double>> values = valuesOf(n, r);
    for (auto& v : values) {
      if (v) v = *v + shift;
    }
    std::vector<std::uint64_t> bits;
    for (const auto& v : values) bits.push_back(PlotHistory::bitsOf(v));
    PlotList list = withValues(rows[r], values);
    std::vector<PlotData> data;
    if (r == 5) {
      data.emplace_back(static_cast<double>(n));
      PlotLine band = list[1].get<PlotLine>();
      band.data = PlotData(static_cast<double>(n));
      list[1] = Plot(std::move(band));
    }
    const bool live = n % 11 == 10 && !side.list.isEmpty();
    if (n % 17 == 16 && side.list.length() > 3) {
      const PlotList older = withValues(rows[0], {7.0 + shift, 8.0, std::nullopt});
      const PlotHistory::WriteScope a(side.list, !live);
      const PlotHistory::WriteScope b(side.row, !live);
      side.list.set(3, older);
      side.row.set(3, older);
    }
    if (live) {
      side.list.replaceLive(list);
      side.row.replaceLiveRow(side.ids[r], bits, data);
    } else {
      side.list.addFast(list);
      side.row.addRow(side.ids[r], bits, data);
    }
  };
  const auto expectSame = [](const Side& side, const std::string& at, bool whole) {
    ASSERT_EQ(side.row.length(), side.list.length()) << at;
    const auto length = static_cast<std::int64_t>(side.list.length());
    for (std::int64_t k = 0; k < (whole ? length : std::min<std::int64_t>(length, 3)); ++k) {
      const std::string where = at + ", index " + std::to_string(k);
      expectSameList(side.list[k], side.row[k], where);
      for (std::string_view title : {"Main", "Band", "Never", "Mark"}) {
        const PlotHistory::CurveId a = side.list.curveAt(k, title);
        const PlotHistory::CurveId b = side.row.curveAt(k, title);
        ASSERT_EQ(a == PlotHistory::kNoCurve, b == PlotHistory::kNoCurve) << where << " " << title;
        if (a == PlotHistory::kNoCurve) continue;
        const auto x = side.list.valueAsOf(k, a, 0);
        const auto y = side.row.valueAsOf(k, b, 0);
        ASSERT_EQ(x.has_value(), y.has_value()) << where << " " << title;
        if (x && !std::isnan(*x)) {
          EXPECT_EQ(*x, *y) << where << " " << title;
        }
        const PlotData* dx = side.list.data(k, a);
        const PlotData* dy = side.row.data(k, b);
        ASSERT_EQ(dx == nullptr, dy == nullptr) << where << " " << title;
        if (dx != nullptr) {
          EXPECT_EQ(dx->asNumber(), dy->asNumber()) << where << " " << title;
        }
      }
    }
  };

  constexpr std::size_t kCapacity = 640;
  Side first{PlotHistory(kCapacity), PlotHistory(kCapacity), {}};
  registerRows(first);
  std::optional<Side> copy;
  for (int n = 0; n < 1500; ++n) {
    step(first, n, 0.0);
    if (copy) step(*copy, n, 100.0);
    const bool whole = n % 97 == 96 || n == 639 || n == 1499;
    expectSame(first, "candle " + std::to_string(n), whole);
    if (copy) expectSame(*copy, "copy, candle " + std::to_string(n), whole);
    if (n == 450) copy.emplace(Side{first.list, first.row, first.ids});
    if (n == 1100) {
      first.list.clear();
      first.row.clear();
    }
  }

  // Columns taken over from a history that held more candles, then fewer, then more again.
  for (const std::size_t capacity : {std::size_t{300}, std::size_t{40}, std::size_t{700}}) {
    Side next{PlotHistory(capacity), PlotHistory(capacity, std::move(first.row)), {}};
    EXPECT_TRUE(first.row.isEmpty()) << "the replaced history is left empty";
    first.row.addFast(rows[0]);
    EXPECT_EQ(first.row.length(), 1U) << "and still usable";
    registerRows(next);
    for (int n = 0; n < static_cast<int>(capacity) + 50; ++n) {
      step(next, n + 7, 0.5);
      const bool whole = n % 61 == 60 || n == static_cast<int>(capacity) + 49;
      expectSame(next, "capacity " + std::to_string(capacity) + ", candle " + std::to_string(n), whole);
    }
    first = std::move(next);
  }
}

// What a reader that keeps curve ids by title relies on: the one curve of a title is the one every
// list that holds the title reads, a title two curves share has none, and a copy or a move is
// another history (its later curves are its own).
TEST(PlotHistory, ACurveKeptByTitleStandsWhileTheHistoryAndItsCurvesDo) {
  PlotHistory history(8);
  PlotLine main("Main", std::nullopt, colors::red);
  PlotLine twin("Twin", std::nullopt, colors::red);
  PlotShape twinShape("Twin", std::nullopt, LabelShape::circle, LabelPosition::absolute, colors::green, 1.0);
  history.addFast(withValues({main, twin}, {1.0, 2.0}));
  const std::size_t added = history.curvesAdded();
  const PlotHistory::CurveId sole = history.soleCurveTitled("Main");
  EXPECT_EQ(sole, history.curveAt(0, "Main"));
  EXPECT_EQ(history.soleCurveTitled("Twin"), history.curveAt(0, "Twin")) << "one curve so far";
  history.addFast(withValues({twinShape}, {3.0}));
  EXPECT_GT(history.curvesAdded(), added) << "a new curve of a title already held shows";
  EXPECT_EQ(history.soleCurveTitled("Twin"), PlotHistory::kNoCurve) << "a line and a shape share it";
  EXPECT_EQ(history.soleCurveTitled("Main"), sole);
  EXPECT_EQ(history.soleCurveTitled("None"), PlotHistory::kNoCurve);

  const std::uint64_t own = history.identity();
  PlotHistory copy = history;
  EXPECT_NE(copy.identity(), own);
  EXPECT_EQ(history.identity(), own) << "a copy leaves its source as it was";
  const std::uint64_t copied = copy.identity();
  PlotHistory moved = std::move(copy);
  EXPECT_NE(moved.identity(), copied);
  EXPECT_NE(copy.identity(), copied) << "nor does the emptied source of a move stay the history it was";
  PlotHistory other(8);
  EXPECT_NE(other.identity(), own);
}

// A full ring's new candles take the oldest slots: rows of other layouts (markers that come and go,
// an empty list, lines in other styles) written over them read as the same lists written over them,
// through several turns of rings of several sizes, with live rewrites between.
TEST(PlotHistory, RowsWrittenOverAFullRingReadAsTheirLists) {
  PlotLine main("Main", std::nullopt, colors::red);
  PlotLine mainGreen("Main", std::nullopt, colors::green);
  PlotLine band("Band", std::nullopt, colors::white);
  PlotShape mark("Mark", std::nullopt, LabelShape::circle, LabelPosition::absolute, colors::green, 1.0);
  PlotShape flag("Flag", std::nullopt, LabelShape::diamond, LabelPosition::top, colors::white, 2.0);
  const std::vector<PlotList> rows{
      {main, band},             // the common row
      {mainGreen, band},        // the main line in another style
      {main, band, mark},       // a marker
      {main, band, mark, flag}, // two markers
      {},                       // nothing drawn
      {mainGreen, band, flag},  // a marker without the other
  };
  const std::vector<std::optional<double>> pool{1.5, std::nullopt, -2.0, 0.0, 1e300, 7.25};
  const std::vector<std::string_view> titles{"Main", "Band", "Mark", "Flag"};
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
    PlotHistory byList(capacity);
    PlotHistory byRow(capacity);
    std::vector<PlotHistory::RowId> ids;
    for (const PlotList& r : rows) ids.push_back(byRow.rowFor(r));
    const int candles = static_cast<int>(capacity) * 5 + 13;
    for (int n = 0; n < candles; ++n) {
      // The first turn of the ring mostly the common row, as a history pass leaves it.
      const std::size_t r = n < static_cast<int>(capacity) && n % 4 != 3
                                ? 0
                                : static_cast<std::size_t>(n * 7 + n / 5) % rows.size();
      std::vector<std::optional<double>> values;
      std::vector<std::uint64_t> bits;
      for (std::size_t i = 0; i < rows[r].size(); ++i) {
        values.push_back(pool[(static_cast<std::size_t>(n) + i * 5) % pool.size()]);
        bits.push_back(PlotHistory::bitsOf(values.back()));
      }
      const PlotList list = withValues(rows[r], values);
      if (n % 9 == 8) {
        byList.replaceLive(list);
        byRow.replaceLiveRow(ids[r], bits);
      } else {
        byList.addFast(list);
        byRow.addRow(ids[r], bits);
      }
      ASSERT_EQ(byRow.length(), byList.length());
      for (std::int64_t k = 0; k < static_cast<std::int64_t>(byList.length()); ++k) {
        const std::string where =
            "capacity " + std::to_string(capacity) + ", candle " + std::to_string(n) + ", index " + std::to_string(k);
        expectSameList(byList[k], byRow[k], where);
        for (std::string_view title : titles) {
          const PlotHistory::CurveId a = byList.curveAt(k, title);
          const PlotHistory::CurveId b = byRow.curveAt(k, title);
          ASSERT_EQ(a == PlotHistory::kNoCurve, b == PlotHistory::kNoCurve) << where << " " << title;
          if (a == PlotHistory::kNoCurve) continue;
          EXPECT_EQ(byList.valueBits(k, a), byRow.valueBits(k, b)) << where << " " << title;
        }
      }
    }
  }
}

// Rows whose plots take their colours from each candle read as the lists of those colours stored
// whole: over wrapping rings, replaced live candles, list candles between them (whose styles are
// not the coloured ones), a colour that is the row's own, and markers without columns.
TEST(PlotHistory, RowsColouredPerCandleReadAsTheListsOfThoseColours) {
  PlotLine main("Main", std::nullopt, colors::red, 2.0);
  PlotLine band("Band", std::nullopt, colors::white);
  PlotShape mark("Mark", std::nullopt, LabelShape::arrowUp, LabelPosition::belowBar, colors::green, 8.0);
  PlotDot dot("Dot", std::nullopt, colors::white, 3.0);
  const std::vector<PlotList> rows{
      {main, band},            // the main line coloured, the band not
      {main, band, mark},      // and a marker coloured
      {main, band, mark, dot}, // and a dot
      {band, main},            // another layout
  };
  const std::vector<std::uint32_t> colouredAt{0b01, 0b101, 0b1101, 0b10};
  const std::vector<SharedColor> palette{colors::red,          SharedColor(0x4000C3FF), SharedColor(0xFF00C3FF),
                                         SharedColor(0x40FF0062), SharedColor(0xFF666666), colors::green};
  const std::vector<std::optional<double>> pool{1.5, std::nullopt, -2.0, 0.0, 7.25};
  const std::vector<std::string_view> titles{"Main", "Band", "Mark", "Dot"};
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{300}}) {
    PlotHistory byList(capacity);
    PlotHistory byRow(capacity);
    std::vector<PlotHistory::RowId> ids;
    for (std::size_t r = 0; r < rows.size(); ++r) ids.push_back(byRow.rowFor(rows[r], 0, colouredAt[r]));
    EXPECT_EQ(byRow.rowFor(rows[1], 0, colouredAt[1]), ids[1]) << "the same list and colours give the same row";
    EXPECT_NE(byRow.rowFor(rows[1]), ids[1]) << "a row without colours of its own is another";
    const int candles = static_cast<int>(capacity) * 4 + 13;
    for (int n = 0; n < candles; ++n) {
      const std::size_t r = static_cast<std::size_t>(n * 7 + n / 5) % rows.size();
      PlotList list = rows[r];
      std::vector<std::uint64_t> bits;
      std::array<SharedColor, 8> colours{};
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::optional<double> v = pool[(static_cast<std::size_t>(n) + i * 3) % pool.size()];
        bits.push_back(PlotHistory::bitsOf(v));
        const SharedColor c = palette[(static_cast<std::size_t>(n) * 5 + i + static_cast<std::size_t>(n) / 3) % palette.size()];
        const bool coloured = ((colouredAt[r] >> i) & 1U) != 0;
        if (coloured) colours[i] = c;
        if (const auto* l = list[i].as<PlotLine>()) {
          PlotLine line = *l;
          line.value = v;
          if (coloured) line.color = c;
          list[i] = Plot(std::move(line));
        } else if (const auto* sh = list[i].as<PlotShape>()) {
          PlotShape shape = *sh;
          shape.value = v;
          if (coloured) shape.color = c;
          list[i] = Plot(std::move(shape));
        } else if (const auto* d = list[i].as<PlotDot>()) {
          PlotDot dot = *d;
          dot.value = v;
          if (coloured) dot.color = c;
          list[i] = Plot(std::move(dot));
        }
      }
      if (n % 11 == 10) {
        // A candle written as a list, in the row's own colours and in a coloured one.
        const PlotList plain = n % 2 == 0 ? rows[r] : list;
        byList.addFast(withValues(plain, std::vector<std::optional<double>>(plain.size(), 3.0)));
        byRow.addFast(withValues(plain, std::vector<std::optional<double>>(plain.size(), 3.0)));
      } else if (n % 9 == 8) {
        byList.replaceLive(list);
        byRow.replaceLiveRow(ids[r], bits, {}, colours.data());
      } else {
        byList.addFast(list);
        byRow.addRow(ids[r], bits, {}, colours.data());
      }
      ASSERT_EQ(byRow.length(), byList.length());
      for (std::int64_t k = 0; k < static_cast<std::int64_t>(byList.length()); ++k) {
        const std::string where =
            "capacity " + std::to_string(capacity) + ", candle " + std::to_string(n) + ", index " + std::to_string(k);
        expectSameList(byList[k], byRow[k], where);
        for (std::string_view title : titles) {
          const PlotHistory::CurveId a = byList.curveAt(k, title);
          const PlotHistory::CurveId b = byRow.curveAt(k, title);
          ASSERT_EQ(a == PlotHistory::kNoCurve, b == PlotHistory::kNoCurve) << where << " " << title;
          if (a == PlotHistory::kNoCurve) continue;
          const std::optional<Plot> pa = byList.plotAt(k, a);
          const std::optional<Plot> pb = byRow.plotAt(k, b);
          ASSERT_TRUE(pa && pb) << where << " " << title;
          EXPECT_TRUE(*pa == *pb) << where << " " << title;
        }
      }
    }
  }
}

// Blocks of coloured candles appended in one call (`addColouredBlock`, as a kind's pass writes
// them) read as the same candles appended one by one: lines on every candle, a line never drawn, a
// bar colour whose position follows the markers before it, markers on a few candles, hundreds of
// colours (more than the block's memo of styles holds apart), blocks of one row and of several, and
// a block too large for the room left, which the call refuses.
TEST(PlotHistory, ColouredBlocksReadAsTheCandlesAddedOneByOne) {
  PlotLine main("Main", std::nullopt, colors::red, 2.0);
  PlotLine band("Band", std::nullopt, colors::white);
  PlotLine never("Never", std::nullopt, colors::white);
  PlotShape buy("Buy", std::nullopt, LabelShape::arrowUp, LabelPosition::belowBar, colors::green, 8.0);
  PlotShape diamond("Diamond", std::nullopt, LabelShape::diamond, LabelPosition::top, colors::white, 2.0);
  PlotLine bar("Bar", std::nullopt, colors::red, 1.0, PlotStyle::line, false);
  // Row bit 1: the buy arrow, bit 2: the diamond; the bar colour comes last.
  std::vector<PlotList> rows;
  std::vector<std::uint32_t> colouredAt;
  for (std::uint32_t r = 0; r < 4; ++r) {
    PlotList list{main, band, never};
    std::uint32_t mask = 0b1;
    if ((r & 1U) != 0) {
      mask |= 1U << list.size();
      list.push_back(buy);
    }
    if ((r & 2U) != 0) list.push_back(diamond);
    mask |= 1U << list.size();
    list.push_back(bar);
    rows.push_back(list);
    colouredAt.push_back(mask);
  }
  const auto colourOf = [](int n, std::size_t i) {
    // Alphas over the whole range on three hues, as a risk shade gives them.
    const std::uint32_t hue = std::array<std::uint32_t, 3>{0x00C3FF, 0xFF0062, 0x666666}[(n / 3 + i) % 3];
    return SharedColor(static_cast<std::uint32_t>((n * 37 + i * 11) % 256) << 24 | hue);
  };
  constexpr std::size_t kStride = 8;
  const auto rowAt = [](int n) -> std::uint8_t {
    if (n % 10 == 3) return 1;
    if (n % 17 == 5) return 2;
    if (n % 29 == 7) return 3;
    return 0;
  };
  for (const std::size_t capacity : {std::size_t{40}, std::size_t{3000}}) {
    PlotHistory one(capacity);
    PlotHistory blocks(capacity);
    std::vector<PlotHistory::RowId> oneIds;
    std::vector<PlotHistory::RowId> blockIds;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      oneIds.push_back(one.rowFor(rows[r], 0, colouredAt[r]));
      blockIds.push_back(blocks.rowFor(rows[r], 0, colouredAt[r]));
    }
    std::vector<std::uint64_t> values;
    std::vector<SharedColor> colours;
    std::vector<std::uint8_t> rowOf;
    int n = 0;
    const std::vector<std::size_t> sizes{1, 7, 256, 3, 256, 256, 100, 256, 256, 256, 256, 256, 256, 256, 256, 64};
    for (std::size_t b = 0; b < sizes.size() && n < static_cast<int>(capacity); ++b) {
      const std::size_t count = std::min(sizes[b], capacity - static_cast<std::size_t>(n));
      values.assign(count * kStride, PlotHistory::bitsOf(std::nullopt));
      colours.assign(count * kStride, SharedColor{});
      rowOf.assign(count, 0);
      for (std::size_t i = 0; i < count; ++i, ++n) {
        const std::uint8_t r = b == 3 ? 1 : rowAt(n);
        rowOf[i] = r;
        std::uint64_t* v = values.data() + i * kStride;
        SharedColor* c = colours.data() + i * kStride;
        v[0] = PlotHistory::bitsOf(n % 13 == 0 ? std::nullopt : std::optional<double>(n * 0.5));
        v[1] = PlotHistory::bitsOf(-1.0 * n);
        c[0] = colourOf(n, 0);
        std::size_t next = 3;
        if ((r & 1U) != 0) {
          c[next] = colourOf(n, 1);
          v[next++] = PlotHistory::bitsOf(n + 0.25);
        }
        if ((r & 2U) != 0) v[next++] = PlotHistory::bitsOf(n + 0.75);
        c[next] = colourOf(n, 2);
        one.addColouredRow(oneIds[r], std::span<const std::uint64_t>(v, rows[r].size()), c);
      }
      const PlotHistory::ColouredBlock block{blockIds.data(), blockIds.size(), rowOf.data(), count,
                                             values.data(),   kStride,         colours.data(), kStride};
      if (b == 4) {
        // More candles than the ring has room for: refused, nothing written.
        const std::size_t before = blocks.length();
        PlotHistory::ColouredBlock tooMany = block;
        tooMany.count = capacity;
        EXPECT_FALSE(blocks.addColouredBlock(tooMany));
        EXPECT_EQ(blocks.length(), before);
      }
      ASSERT_TRUE(blocks.addColouredBlock(block)) << "block " << b;
      ASSERT_EQ(blocks.length(), one.length());
    }
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(one.length()); ++k) {
      const std::string where = "capacity " + std::to_string(capacity) + ", index " + std::to_string(k);
      expectSameList(one[k], blocks[k], where);
      for (std::string_view title : {"Main", "Band", "Never", "Buy", "Diamond", "Bar"}) {
        const PlotHistory::CurveId a = one.curveAt(k, title);
        const PlotHistory::CurveId c = blocks.curveAt(k, title);
        ASSERT_EQ(a == PlotHistory::kNoCurve, c == PlotHistory::kNoCurve) << where << " " << title;
        if (a == PlotHistory::kNoCurve) continue;
        const std::optional<Plot> pa = one.plotAt(k, a);
        const std::optional<Plot> pc = blocks.plotAt(k, c);
        ASSERT_TRUE(pa && pc) << where << " " << title;
        EXPECT_TRUE(*pa == *pc) << where << " " << title;
      }
    }
  }
}

// Blocks of candles appended in one call (`appendRowsThrough`, as a kind's pass writes them) read as
// the same candles appended one by one: blocks of one row, of rows that differ in a style or in
// their layout, of rows far apart in number, and blocks the call must refuse (columns not taken yet,
// a style not in the plan, a value for a line without columns).
TEST(PlotHistory, RowsAppendedInBlocksReadAsAppendedOneByOne) {
  PlotLine main("Main", std::nullopt, colors::red);
  PlotLine mainGreen("Main", std::nullopt, colors::green);
  PlotLine band("Band", std::nullopt, colors::white);
  PlotLine never("Never", std::nullopt, colors::white);
  PlotLine other("Other", std::nullopt, colors::white);
  // As a kind numbers them: 1 another style of the main line, 2 another layout (its last line never
  // drawn either), 9 the list of 0 again.
  std::vector<PlotList> rows{{main, band, never}, {mainGreen, band, never}, {main, band, other}};
  while (rows.size() < 10) rows.push_back(rows[0]);
  constexpr int kPatterns = 6;
  const auto rowOf = [](int block, std::size_t i) -> std::uint8_t {
    switch (block % kPatterns) {
      case 0: return 0;
      case 1: return i % 3 == 0 ? 1 : 0;
      case 2: return i % 4 == 1 ? 2 : 0;
      case 3: return static_cast<std::uint8_t>(i % 3);
      case 4: return i % 5 == 0 ? 9 : 1;
      default: return 1;
    }
  };

  constexpr std::size_t kCapacity = 4000;
  PlotHistory one(kCapacity);
  PlotHistory blocks(kCapacity);
  std::vector<PlotHistory::RowId> oneIds;
  std::vector<PlotHistory::RowId> blockIds;
  for (const PlotList& r : rows) {
    oneIds.push_back(one.rowFor(r));
    blockIds.push_back(blocks.rowFor(r));
  }
  std::vector<PlotHistory::RowShortcut> shortcuts(rows.size());
  std::array<int, kPatterns> through{};
  int refused = 0;
  int candle = 0;
  for (int b = 0; b < 48; ++b) {
    const std::size_t n = 70 - static_cast<std::size_t>(b % 5) * 9;
    std::array<std::vector<std::uint64_t>, 3> cells;
    std::vector<std::uint8_t> of;
    for (std::size_t i = 0; i < n; ++i, ++candle) {
      of.push_back(b < 2 ? 0 : rowOf(b, i));
      cells[0].push_back(PlotHistory::bitsOf(candle % 13 == 0 ? std::nullopt : std::optional<double>(candle * 0.25)));
      cells[1].push_back(PlotHistory::bitsOf(100.0 - candle));
      // Once, a value for the line that never has one.
      cells[2].push_back(PlotHistory::bitsOf(b == 31 && i == 17 ? std::optional<double>(1.0) : std::nullopt));
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::array<std::uint64_t, 3> values{cells[0][i], cells[1][i], cells[2][i]};
      one.addRow(oneIds[of[i]], values);
    }
    // As `Indicator::RowWriter::addRows` writes a block: through the shortcuts, else candle by candle.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (!blocks.shortcutTried(shortcuts[r])) blocks.shortcutFor(blockIds[r], shortcuts[r]);
    }
    const std::array<const std::uint64_t*, 3> from{cells[0].data(), cells[1].data(), cells[2].data()};
    if (blocks.appendRowsThrough(shortcuts.data(), shortcuts.size(), of.data(), n, from.data())) {
      ++through[static_cast<std::size_t>(b % kPatterns)];
    } else {
      ++refused;
      for (std::size_t i = 0; i < n; ++i) {
        const std::array<std::uint64_t, 3> values{cells[0][i], cells[1][i], cells[2][i]};
        blocks.addRow(blockIds[of[i]], values);
      }
    }
  }
  for (int p = 0; p < kPatterns; ++p) EXPECT_GT(through[static_cast<std::size_t>(p)], 2) << "pattern " << p;
  EXPECT_GE(refused, 3) << "the first blocks, the first of the green style and the stray value";

  ASSERT_EQ(blocks.length(), one.length());
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(one.length()); ++k) {
    expectSameList(one[k], blocks[k], "index " + std::to_string(k));
    for (std::string_view title : {"Main", "Band", "Never", "Other"}) {
      const PlotHistory::CurveId a = one.curveAt(k, title);
      const PlotHistory::CurveId c = blocks.curveAt(k, title);
      ASSERT_EQ(a == PlotHistory::kNoCurve, c == PlotHistory::kNoCurve) << k << " " << title;
      if (a != PlotHistory::kNoCurve) {
        EXPECT_EQ(one.value(k, a), blocks.value(k, c)) << k << " " << title;
      }
    }
  }
}

// Rows whose second plot takes its data from each candle, appended through their shortcuts (a
// candle at a time, or a run of candles sharing the data), read as the same rows added one by one:
// numbers or shared maps, candles without data now and then, a row with a per-candle style beside
// the data, and the first candles, before the curves have columns, refused.
TEST(PlotHistory, RowsWithDataOnEachCandleAppendedThroughShortcutsReadAsAddedOneByOne) {
  const PlotLine main("Main", std::nullopt, colors::red);
  const PlotLine mainGreen("Main", std::nullopt, colors::green);
  const PlotLine value("Value", std::nullopt, colors::white);
  const std::vector<PlotList> rows{{main, value}, {mainGreen, value}};
  std::vector<std::shared_ptr<const PlotDataMap>> maps;
  for (int i = 0; i < 3; ++i) {
    maps.push_back(std::make_shared<const PlotDataMap>(PlotDataMap{{SharedText("n"), PlotData(i)}}));
  }
  struct Case {
    const char* name;
    bool numbers;
    bool runs;
  };
  for (const Case& c : {Case{"numbers, a candle at a time", true, false}, Case{"maps, a candle at a time", false, false},
                        Case{"numbers in runs", true, true}, Case{"maps in runs", false, true}}) {
    SCOPED_TRACE(c.name);
    PlotHistory one(2000);
    PlotHistory fast(2000);
    std::vector<PlotHistory::RowId> oneIds;
    std::vector<PlotHistory::RowId> fastIds;
    for (const PlotList& r : rows) {
      oneIds.push_back(one.rowFor(r, 0b10));
      fastIds.push_back(fast.rowFor(r, 0b10));
    }
    std::array<PlotHistory::RowShortcut, 2> shortcuts{};
    const auto dataOf = [&](int k) {
      if (k % 17 == 5) return PlotData();
      return c.numbers ? PlotData(k * 0.5) : PlotData(maps[static_cast<std::size_t>(k / 7) % maps.size()]);
    };
    int through = 0;
    int candle = 0;
    for (int b = 0; b < 80; ++b) {
      const std::size_t r = b % 3 == 2 ? 1 : 0;
      const auto n = static_cast<std::size_t>(1 + b % 9);
      std::array<std::vector<std::uint64_t>, 2> cells;
      std::vector<PlotData> data;
      for (std::size_t i = 0; i < n; ++i) {
        const int k = candle + static_cast<int>(i);
        cells[0].push_back(PlotHistory::bitsOf(k % 11 == 0 ? std::nullopt : std::optional<double>(k * 1.0)));
        cells[1].push_back(PlotHistory::bitsOf(k * 2.0));
        data.push_back(c.runs ? dataOf(candle) : dataOf(k));
      }
      candle += static_cast<int>(n);
      for (std::size_t i = 0; i < n; ++i) {
        std::array<PlotData, 1> d{data[i]};
        one.addRow(oneIds[r], std::array<std::uint64_t, 2>{cells[0][i], cells[1][i]}, d);
      }
      if (c.runs) {
        if (!fast.shortcutTried(shortcuts[r])) fast.shortcutFor(fastIds[r], shortcuts[r]);
        const std::array<const std::uint64_t*, 2> from{cells[0].data(), cells[1].data()};
        if (fast.appendRunThrough(shortcuts[r], n, from.data(), std::span<const PlotData>(data).first(1))) {
          ++through;
          continue;
        }
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (!fast.shortcutTried(shortcuts[r])) fast.shortcutFor(fastIds[r], shortcuts[r]);
        const std::array<std::uint64_t, 2> values{cells[0][i], cells[1][i]};
        std::array<PlotData, 1> d{data[i]};
        if (!c.runs && fast.appendThrough(shortcuts[r], values.data(), d)) {
          ++through;
          continue;
        }
        std::array<PlotData, 1> again{data[i]};
        fast.addRow(fastIds[r], values, again);
      }
    }
    EXPECT_GT(through, 20) << "most candles go through the shortcuts";
    ASSERT_EQ(fast.length(), one.length());
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(one.length()); ++k) {
      expectSameList(one[k], fast[k], "index " + std::to_string(k));
    }
  }
}

// Live ticks rewritten in place (`rewriteLiveRow`) read exactly as ticks written through
// `replaceLiveRow`: rows switching styles (a per-candle style column) and layouts, a curve that
// never takes columns, one that takes them late, a row with per-candle data, older candles
// corrected meanwhile.
TEST(PlotHistory, LiveRowsRewrittenInPlaceReadAsReplacedOnes) {
  PlotLine main("Main", std::nullopt, colors::red);
  PlotLine mainGreen("Main", std::nullopt, colors::green);
  PlotLine rare("Rare", std::nullopt, colors::white);
  PlotLine never("Never", std::nullopt, colors::white);
  const std::vector<PlotList> rows{{main, rare, never}, {mainGreen, rare, never}, {main, rare}, {main, rare, never}};
  constexpr std::size_t kWithData = 3;
  struct Side {
    PlotHistory history{200};
    std::vector<PlotHistory::RowId> ids;
  };
  Side replaced;
  Side rewritten;
  for (Side* side : {&replaced, &rewritten}) {
    for (std::size_t r = 0; r < rows.size(); ++r) side->ids.push_back(side->history.rowFor(rows[r], r == kWithData ? 2U : 0U));
  }
  std::size_t inPlace = 0;
  for (int n = 0; n < 900; ++n) {
    const bool live = n % 4 != 0;
    // The row with data only late: a data column ends rewriting in place for the history.
    const std::size_t r = static_cast<std::size_t>(n / 3 + n / 7) % (n < 700 ? kWithData : rows.size());
    std::vector<std::uint64_t> bits{PlotHistory::bitsOf(n * 0.25),
                                    PlotHistory::bitsOf(n % 9 == 0 || n > 600 ? std::optional<double>(n) : std::nullopt),
                                    PlotHistory::bitsOf(std::nullopt)};
    bits.resize(rows[r].size());
    for (Side* side : {&replaced, &rewritten}) {
      std::vector<PlotData> data;
      if (r == kWithData) data.emplace_back(static_cast<double>(n));
      PlotHistory& h = side->history;
      // A correction from outside a calculation, which keeps no versions.
      if (n % 29 == 28 && h.length() > 3) h.set(2, withValues(rows[0], {1.0, 2.0, std::nullopt}));
      if (!live || h.isEmpty()) {
        h.addRow(side->ids[r], bits, data);
      } else if (side == &rewritten && data.empty() && h.rewriteLiveRow(side->ids[r], bits.data())) {
        ++inPlace;
      } else {
        h.replaceLiveRow(side->ids[r], bits, data);
      }
    }
    const auto length = static_cast<std::int64_t>(replaced.history.length());
    ASSERT_EQ(rewritten.history.length(), replaced.history.length());
    for (std::int64_t k = 0; k < std::min<std::int64_t>(length, 4); ++k) {
      expectSameList(replaced.history[k], rewritten.history[k], "candle " + std::to_string(n) + ", index " + std::to_string(k));
    }
  }
  EXPECT_GT(inPlace, 300U) << "most ticks are rewritten in place";
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(replaced.history.length()); ++k) {
    expectSameList(replaced.history[k], rewritten.history[k], "at the end, index " + std::to_string(k));
  }
}

// A family of numbered lines ("Target 3", a target per few candles) shares one curve, its rows
// standing for every number: each member must read exactly as the same lists stored apart, one
// curve per title, through rows that meet a member first, members added with styles of their own,
// live rewrites, corrections that change a candle's member, ring wraps and a clear, below and above
// the count at which the family's curve takes columns.
TEST(PlotHistory, AFamilysMembersReadAsTheSameListsStoredApart) {
  const DashPattern dashes = makeDashPattern({4, 4});
  PlotLine target(SharedText("Target "), std::nullopt, colors::green);
  target.dashArray = dashes;
  const PlotLine main("Main", std::nullopt, colors::white);
  const PlotShape mark("Mark", std::nullopt, LabelShape::xcross, LabelPosition::absolute, colors::red, 2.0);
  // A member titled with its number, drawn as the family's row plot or wider (its own input).
  const auto memberLine = [&target](int number, std::optional<double> v) {
    PlotLine line = target;
    line.title = SharedText("Target " + std::to_string(number));
    line.value = v;
    if (number % 5 == 3) line.strokeWidth = 3.0;
    return line;
  };
  const std::vector<PlotList> rows{{target, main}, {main}, {target, mark, main}};
  for (const std::size_t capacity : {std::size_t{6}, std::size_t{700}}) {
    PlotHistory apart(capacity);
    PlotHistory shared(capacity);
    const PlotHistory::FamilyId family = shared.familyFor(target);
    EXPECT_EQ(shared.familyFor(target), family) << "declared once";
    // Rows made on first use, as a kind makes them: their curves come with them.
    std::vector<std::optional<PlotHistory::RowId>> ids(rows.size());
    const auto rowId = [&](std::size_t r) {
      if (!ids[r]) ids[r] = shared.rowFor(rows[r]);
      return *ids[r];
    };
    std::size_t inPlace = 0;
    for (int n = 0; n < 900; ++n) {
      const std::size_t r = n % 13 < 9 ? (n % 7 == 3 ? 2 : 0) : 1;
      // Members live a few candles; every number first seen on a candle with a wide line is added
      // before the row meets it.
      const int number = n / 4 + (n % 50 == 49 ? 7 : 0);
      const double v = 100.0 + n * 0.5;
      PlotList list;
      std::vector<std::uint64_t> bits;
      if (r != 1) {
        list.push_back(memberLine(number, v));
        bits.push_back(PlotHistory::bitsOf(v));
        if (number % 5 == 3) shared.addMember(family, number, list.back());
      }
      // Room for members made ahead now and then (as a kind does for its live candles) changes
      // nothing a reader sees.
      if (n % 97 == 0) shared.reserveMembers(family, 64);
      if (r == 2) {
        PlotShape m = mark;
        m.value = v + 1;
        list.push_back(m);
        bits.push_back(PlotHistory::bitsOf(v + 1));
      }
      PlotLine mn = main;
      mn.value = n % 11 == 0 ? std::nullopt : std::optional<double>(n);
      list.push_back(mn);
      bits.push_back(PlotHistory::bitsOf(mn.value));
      if (r != 1) bits.push_back(PlotHistory::bitsOf(static_cast<double>(number)));

      const bool live = n % 3 == 1 && !apart.isEmpty();
      // Corrections keep versions, which end rewriting in place until the clear: only now and then.
      const bool correcting = (n >= 200 && n < 450) || n >= 700;
      if (correcting && n % 17 == 16 && apart.length() > 3) {
        // A correction while the next candle is calculated, which may name another member.
        const PlotList older{memberLine(number + 1, -1.0), mn};
        const PlotHistory::WriteScope a(apart, !live);
        const PlotHistory::WriteScope b(shared, !live);
        apart.set(2, older);
        shared.set(2, older);
      }
      if (live) {
        apart.replaceLive(list);
        if (shared.rewriteLiveRow(rowId(r), bits.data())) {
          ++inPlace;
        } else {
          shared.replaceLiveRow(rowId(r), bits);
        }
      } else {
        apart.addFast(list);
        shared.addRow(rowId(r), bits);
      }
      if (n == 450) {
        apart.clear();
        shared.clear();
      }
      ASSERT_EQ(shared.length(), apart.length());
      ASSERT_EQ(shared.curveCount(), apart.curveCount()) << "a curve per number, as stored apart";
      const auto length = static_cast<std::int64_t>(apart.length());
      const bool all = n % 100 == 99;
      for (std::int64_t k = 0; k < (all ? length : std::min<std::int64_t>(length, 5)); ++k) {
        const std::string where =
            "capacity " + std::to_string(capacity) + ", candle " + std::to_string(n) + ", index " + std::to_string(k);
        expectSameList(apart[k], shared[k], where);
        for (const int asked : {number - 1, number, number + 1, number + 7}) {
          const std::string title = "Target " + std::to_string(asked);
          const PlotHistory::CurveId a = apart.curveOf(title);
          const PlotHistory::CurveId b = shared.curveOf(title);
          ASSERT_EQ(a == PlotHistory::kNoCurve, b == PlotHistory::kNoCurve) << where << ", " << title;
          EXPECT_EQ(shared.curveCountOf(title), apart.curveCountOf(title)) << where << ", " << title;
          EXPECT_EQ(shared.curveAt(k, title) == b, apart.curveAt(k, title) == a) << where << ", " << title;
          if (a == PlotHistory::kNoCurve) continue;
          EXPECT_EQ(shared.curveTitle(b).view(), title) << where;
          EXPECT_EQ(shared.has(k, b), apart.has(k, a)) << where << ", " << title;
          EXPECT_EQ(shared.value(k, b), apart.value(k, a)) << where << ", " << title;
          EXPECT_EQ(shared.positionAt(k, b), apart.positionAt(k, a)) << where << ", " << title;
          EXPECT_EQ(shared.data(k, b) == nullptr, apart.data(k, a) == nullptr) << where << ", " << title;
          const std::optional<Plot> pa = apart.plotAt(k, a);
          const std::optional<Plot> pb = shared.plotAt(k, b);
          ASSERT_EQ(pb.has_value(), pa.has_value()) << where << ", " << title;
          if (pa) expectSameList({*pa}, {*pb}, where + ", " + title);
          for (std::int64_t asOf = 0; asOf <= std::min<std::int64_t>(k, 3); ++asOf) {
            EXPECT_EQ(shared.valueAsOf(k, b, asOf), apart.valueAsOf(k, a, asOf)) << where << " as of " << asOf;
          }
          EXPECT_EQ(shared.columnView(b).values, nullptr) << "a member is read through its family";
        }
      }
    }
    EXPECT_GT(inPlace, 50U) << "live ticks of a family's rows are rewritten in place";
    for (const char* title : {"Target ", "Target 07", "Target -0", "Target 99999"}) {
      EXPECT_EQ(shared.curveOf(title), PlotHistory::kNoCurve) << title;
      EXPECT_EQ(shared.curveCountOf(title), 0U) << title;
    }
    EXPECT_EQ(shared.memberOf(family, 5), shared.curveOf("Target 5"));
    EXPECT_LT(shared.memoryBytes(), apart.memoryBytes()) << "no curve, layout or row per number";
  }
  PlotHistory history(4);
  const PlotHistory::FamilyId family = history.familyFor(target);
  EXPECT_THROW(history.addMember(family, 3, Plot(memberLine(4, std::nullopt))), ArgumentError)
      << "titled by its number";
  const PlotHistory::RowId row = history.rowFor(rows[0]);
  EXPECT_EQ(history.rowSize(row), 3U) << "two values and the member's number";
  const std::uint64_t noNumber[] = {PlotHistory::bitsOf(1.0), PlotHistory::bitsOf(2.0),
                                    PlotHistory::bitsOf(std::nullopt)};
  EXPECT_THROW(history.addRow(row, noNumber), ArgumentError);
  EXPECT_THROW(history.reserveMembers(family + 1, 4), ArgumentError) << "no such family";
}

// Rows with two families' plots appended through shortcuts (a candle holding the members its
// families met last) read exactly as the same candles added one by one: members held over runs of
// candles, new numbers between them, members with styles of their own, absent values, a row
// without members between, a ring that wraps.
TEST(PlotHistory, FamilyRowsAppendedThroughShortcutsReadAsAddedOneByOne) {
  PlotLine buy(SharedText("Buy "), std::nullopt, colors::green);
  PlotLine sell(SharedText("Sell "), std::nullopt, colors::red);
  const PlotLine main("Main", std::nullopt, colors::white);
  const std::vector<PlotList> rows{{buy, sell, main}, {buy, main}, {main}};
  const auto memberOf = [](const PlotLine& base, int number) {
    PlotLine line = base;
    line.title = SharedText(std::string(base.title.view()) + std::to_string(number));
    if (number % 4 == 3) line.strokeWidth = 3.0;  // a style of its own
    return Plot(std::move(line));
  };
  for (const std::size_t capacity : {std::size_t{300}, std::size_t{5000}}) {
    SCOPED_TRACE(capacity);
    PlotHistory one(capacity);
    PlotHistory fast(capacity);
    std::array<PlotHistory::FamilyId, 2> oneFamilies{one.familyFor(buy), one.familyFor(sell)};
    std::array<PlotHistory::FamilyId, 2> fastFamilies{fast.familyFor(buy), fast.familyFor(sell)};
    std::vector<PlotHistory::RowId> oneIds;
    std::vector<PlotHistory::RowId> fastIds;
    for (const PlotList& r : rows) {
      oneIds.push_back(one.rowFor(r));
      fastIds.push_back(fast.rowFor(r));
    }
    std::array<PlotHistory::RowShortcut, 3> shortcuts{};
    std::array<int, 2> added{-1, -1};
    int through = 0;
    for (int n = 0; n < 3000; ++n) {
      const std::size_t r = n % 61 > 55 ? 2 : (n % 23 > 17 ? 1 : 0);
      const std::array<int, 2> numbers{n / 37, 1000 + n / 53};
      for (std::size_t f = 0; f < (r == 0 ? 2U : r == 1 ? 1U : 0U); ++f) {
        if (numbers[f] == added[f]) continue;
        // Members are added before a row names them, as a kind adds its targets.
        const PlotLine& base = f == 0 ? buy : sell;
        if (one.memberOf(oneFamilies[f], numbers[f]) == PlotHistory::kNoCurve) {
          one.addMember(oneFamilies[f], numbers[f], memberOf(base, numbers[f]));
          fast.addMember(fastFamilies[f], numbers[f], memberOf(base, numbers[f]));
        }
        added[f] = numbers[f];
      }
      std::vector<std::uint64_t> values;
      const double v = 100.0 + n * 0.25;
      if (r == 0) {
        values = {PlotHistory::bitsOf(n % 29 == 4 ? std::nullopt : std::optional<double>(v)), PlotHistory::bitsOf(v + 1),
                  PlotHistory::bitsOf(v + 2), PlotHistory::bitsOf(numbers[0] * 1.0), PlotHistory::bitsOf(numbers[1] * 1.0)};
      } else if (r == 1) {
        values = {PlotHistory::bitsOf(v), PlotHistory::bitsOf(v + 2), PlotHistory::bitsOf(numbers[0] * 1.0)};
      } else {
        values = {PlotHistory::bitsOf(v + 2)};
      }
      one.addRow(oneIds[r], values);
      if (!fast.shortcutTried(shortcuts[r])) fast.shortcutFor(fastIds[r], shortcuts[r]);
      if (fast.appendThrough(shortcuts[r], values.data())) {
        ++through;
      } else {
        fast.addRow(fastIds[r], values);
      }
    }
    // A full ring takes no shortcut: most candles before it fills do.
    EXPECT_GT(through, static_cast<int>(std::min<std::size_t>(capacity, 3000)) * 2 / 3)
        << "most candles go through the shortcuts";
    ASSERT_EQ(fast.length(), one.length());
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(one.length()); ++k) {
      expectSameList(one[k], fast[k], "index " + std::to_string(k));
    }
  }
}

// A curve whose candles carry the same object in runs (a structure that changes now and then) reads
// each candle's own object back through appends, ring wraps, live replacements and corrections,
// and lets go of an object once no candle holds it.
TEST(PlotHistory, CandlesSharingDataReadTheirOwnAndLetGoOfTheRest) {
  std::vector<std::shared_ptr<const PlotDataMap>> maps;
  for (int m = 0; m < 40; ++m) maps.push_back(std::make_shared<const PlotDataMap>(PlotDataMap{{SharedText("n"), PlotData(m)}}));
  const auto listWith = [&](int m) {
    PlotLine high("pivotHigh", m * 1.0, colors::white);
    if (m >= 0) high.data = PlotData(maps[static_cast<std::size_t>(m)]);
    return PlotList{Plot(std::move(high)), Plot(PlotLine("pivotLow", std::nullopt, colors::white))};
  };
  PlotHistory history(60);
  const PlotHistory::RowId row = history.rowFor(listWith(-1), 1U);
  std::deque<int> expected;  // newest first: the map each candle holds, -1 for none
  const auto write = [&](int m, bool live) {
    const std::array<std::uint64_t, 2> bits{PlotHistory::bitsOf(m * 1.0), PlotHistory::bitsOf(std::nullopt)};
    std::vector<PlotData> data(1);
    if (m >= 0) data[0] = PlotData(maps[static_cast<std::size_t>(m)]);
    if (live) {
      history.replaceLiveRow(row, bits, data);
      expected.front() = m;
    } else {
      history.addRow(row, bits, data);
      expected.push_front(m);
      if (expected.size() > history.capacity()) expected.pop_back();
    }
  };
  for (int n = 0; n < 400; ++n) {
    // Runs of six candles on one map, some candles without one.
    const int m = n % 13 == 5 ? -1 : (n / 6) % 40;
    write(m, false);
    if (n % 5 == 2) write((m + 17) % 40, true);
    if (n % 7 == 3) write(m, true);
    if (n % 11 == 10 && expected.size() > 4) {
      const int older = (n / 3) % 40;
      history.set(4, listWith(older));
      expected[4] = older;
    }
    ASSERT_EQ(history.length(), expected.size());
    const auto length = static_cast<std::int64_t>(expected.size());
    for (std::int64_t k = 0; k < length; ++k) {
      const int want = expected[static_cast<std::size_t>(k)];
      const PlotHistory::CurveId curve = history.curveAt(k, "pivotHigh");
      const PlotData* d = history.data(k, curve);
      const PlotDataMap* expectedMap = want < 0 ? nullptr : maps[static_cast<std::size_t>(want)].get();
      ASSERT_EQ(d != nullptr ? d->asMap() : nullptr, expectedMap) << "candle " << n << ", index " << k;
      const PlotList list = history[k];
      const PlotData* rebuilt = list.front().data();
      ASSERT_EQ(rebuilt != nullptr ? rebuilt->asMap() : nullptr, expectedMap) << "candle " << n << ", index " << k;
    }
    for (int m2 = 0; m2 < 40; ++m2) {
      const bool held = std::find(expected.begin(), expected.end(), m2) != expected.end();
      ASSERT_EQ(maps[static_cast<std::size_t>(m2)].use_count() > 1, held) << "candle " << n << ", map " << m2;
    }
  }
  const PlotHistory copy = history;
  history.clear();
  for (int m2 = 0; m2 < 40; ++m2) {
    const bool held = std::find(expected.begin(), expected.end(), m2) != expected.end();
    EXPECT_EQ(maps[static_cast<std::size_t>(m2)].use_count() > 1, held) << "the copy holds map " << m2;
  }
  for (std::int64_t k = 0; k < static_cast<std::int64_t>(copy.length()); ++k) {
    const int want = expected[static_cast<std::size_t>(k)];
    const PlotData* d = copy.data(k, copy.curveAt(k, "pivotHigh"));
    EXPECT_EQ(d != nullptr ? d->asMap() : nullptr, want < 0 ? nullptr : maps[static_cast<std::size_t>(want)].get()) << k;
  }
}

// A record kept as words: the history stores the record and makes its map for a reader.
struct WordsRecord {
  static constexpr std::size_t kEntries = 2;
  static constexpr bool kKeptAsWords = true;
  double x = 0.0;
  std::int64_t n = 0;
  void list(PlotDataMap::Entries& out) const {
    out.emplace_back(SharedText("x"), std::isnan(x) ? PlotData() : PlotData(x));
    out.emplace_back(SharedText("n"), PlotData(n));
  }
  bool sameAs(const WordsRecord& o) const { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(o.x) && n == o.n; }
};

// A curve whose data is such a record on every candle, written candle by candle, live, without
// data, with a map of entries instead, and in runs through a shortcut: every candle reads the
// entries it was given, one map a candle from its first read until it is written again, and the
// history holds none of the maps it was given.
TEST(PlotHistory, RecordsKeptAsWordsReadAsTheMapsGiven) {
  using Map = RecordDataMap<WordsRecord>;
  const auto listOf = [](SharedColor color) {
    return PlotList{Plot(PlotLine("Signal", std::nullopt, color)), Plot(PlotLine("Stop", std::nullopt, colors::white))};
  };
  constexpr std::size_t kCapacity = 700;
  PlotHistory one(kCapacity);
  PlotHistory runs(kCapacity);
  const std::array<PlotHistory::RowId, 2> oneRows{one.rowFor(listOf(colors::red), 1U), one.rowFor(listOf(colors::green), 1U)};
  const std::array<PlotHistory::RowId, 2> runRows{runs.rowFor(listOf(colors::red), 1U), runs.rowFor(listOf(colors::green), 1U)};
  std::array<PlotHistory::RowShortcut, 2> shortcuts{};
  const auto entries = std::make_shared<const PlotDataMap>(PlotDataMap{{SharedText("x"), PlotData(-1.0)}});
  // What each candle holds, newest first: a record, none (n < 0) or the map of entries (n == 99).
  std::deque<WordsRecord> expected;
  const auto dataOf = [&](const WordsRecord& r) {
    if (r.n < 0) return PlotData();
    if (r.n == 99) return PlotData(entries);
    return PlotData(std::shared_ptr<const PlotDataMap>(std::make_shared<const Map>(r)));
  };
  const auto recordOf = [](int c) {
    if (c % 173 == 5) return WordsRecord{0.0, -1};
    if (c % 251 == 8) return WordsRecord{0.0, 99};
    return WordsRecord{c % 11 == 0 ? std::nan("") : c * 0.5, c % 3};
  };
  bool throughRuns = false;
  int candle = 0;
  for (int b = 0; b < 30; ++b) {
    const std::size_t n = 40 + static_cast<std::size_t>(b % 4) * 7;
    const std::size_t row = b % 3 == 2 ? 1 : 0;
    std::array<std::vector<std::uint64_t>, 2> cells;
    std::vector<WordsRecord> records;
    for (std::size_t i = 0; i < n; ++i, ++candle) {
      records.push_back(recordOf(candle));
      cells[0].push_back(PlotHistory::bitsOf(candle * 1.0));
      cells[1].push_back(PlotHistory::bitsOf(std::nullopt));
    }
    const auto addOne = [&](PlotHistory& h, PlotHistory::RowId id, std::size_t i) {
      std::vector<PlotData> data{dataOf(records[i])};
      const std::array<std::uint64_t, 2> values{cells[0][i], cells[1][i]};
      h.addRow(id, values, data);
    };
    for (std::size_t i = 0; i < n; ++i) addOne(one, oneRows[row], i);
    // Records only, as a history pass gives them: through the row's shortcut where it holds.
    const bool plain = std::all_of(records.begin(), records.end(), [](const WordsRecord& r) { return r.n >= 0 && r.n != 99; });
    if (!runs.shortcutTried(shortcuts[row])) runs.shortcutFor(runRows[row], shortcuts[row]);
    const std::array<const std::uint64_t*, 2> from{cells[0].data(), cells[1].data()};
    std::vector<std::uint64_t> words(n * 2);
    std::memcpy(words.data(), static_cast<const void*>(records.data()), n * sizeof(WordsRecord));
    if (plain && runs.appendRunThrough(shortcuts[row], n, from.data(), words.data())) {
      throughRuns = true;
    } else {
      EXPECT_FALSE(runs.appendRunThrough(shortcuts[row], n, from.data())) << "a record shortcut takes its records";
      for (std::size_t i = 0; i < n; ++i) addOne(runs, runRows[row], i);
    }
    for (const WordsRecord& r : records) expected.push_front(r);
    // Read now, so that the live tick and the wrapped ring write candles whose maps were made.
    for (PlotHistory* h : {&one, &runs}) {
      for (std::int64_t k : {0, 3, 20}) static_cast<void>(h->data(k, h->curveAt(k, "Signal")));
    }
    // A live tick now and then, on both.
    if (b % 4 == 1) {
      const WordsRecord live{b * 100.0, 1};
      for (PlotHistory* h : {&one, &runs}) {
        const std::array<std::uint64_t, 2> values{PlotHistory::bitsOf(1.0), PlotHistory::bitsOf(std::nullopt)};
        const auto given = std::make_shared<const Map>(live);
        std::vector<PlotData> data{PlotData(std::shared_ptr<const PlotDataMap>(given))};
        h->replaceLiveRow(h == &one ? oneRows[row] : runRows[row], values, data);
        data.clear();
        EXPECT_EQ(given.use_count(), 1) << "the history keeps the record, not the map";
      }
      expected.front() = live;
    }
    while (expected.size() > kCapacity) expected.pop_back();
  }
  EXPECT_TRUE(throughRuns);
  EXPECT_EQ(entries.use_count(), 1 + static_cast<long>(std::count_if(expected.begin(), expected.end(), [](const WordsRecord& r) { return r.n == 99; })) * 2);
  const PlotHistory copy = runs;
  for (const PlotHistory* h : std::initializer_list<const PlotHistory*>{&one, &runs, &copy}) {
    ASSERT_EQ(h->length(), expected.size());
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(expected.size()); ++k) {
      const WordsRecord& want = expected[static_cast<std::size_t>(k)];
      const PlotHistory::CurveId curve = h->curveAt(k, "Signal");
      // The words are there for a record whether or not its map was made, and for nothing else.
      const std::uint64_t* words = h->recordWords(k, curve);
      const PlotData* d = h->data(k, curve);
      const std::string where = "index " + std::to_string(k);
      if (want.n < 0 || want.n == 99) {
        EXPECT_EQ(words, nullptr) << where;
        EXPECT_EQ(h->recordWords(k, curve), nullptr) << where << ": after a read";
      } else {
        ASSERT_NE(words, nullptr) << where;
        WordsRecord stored;
        std::memcpy(static_cast<void*>(&stored), words, sizeof(stored));
        EXPECT_TRUE(stored.sameAs(want)) << where;
        EXPECT_EQ(h->recordWords(k, curve), words) << where << ": after a read";
      }
      if (want.n < 0) {
        EXPECT_TRUE(d == nullptr || d->isNone()) << where;
        continue;
      }
      ASSERT_NE(d, nullptr) << where;
      if (want.n == 99) {
        EXPECT_EQ(d->asMap(), entries.get()) << where;
        continue;
      }
      const PlotDataMap* map = d->asMap();
      ASSERT_NE(Map::recordOf(map), nullptr) << where;
      EXPECT_TRUE(Map::recordOf(map)->sameAs(want)) << where;
      EXPECT_EQ(map->find("n")->asInt(), want.n) << where;
      EXPECT_EQ(map->find("x")->isNone(), std::isnan(want.x)) << where;
      EXPECT_EQ(h->data(k, curve), d) << where << ": read again, the same data";
      const PlotList list = (*h)[k];
      EXPECT_EQ(list.front().data()->asMap(), map) << where << ": the list holds the map made";
    }
  }
}


// A curve that takes its records only once it has its column, from a candle that came through the
// row's shortcut, then gets them every way a pass writes them: candle by candle, in runs of a
// record each, in runs sharing one record and candles sharing the one before's; every candle reads
// the record it was given, as a history written candle by candle through its rows does.
TEST(PlotHistory, RecordsComingEveryWayThroughAShortcutReadAsAddedOneByOne) {
  using Map = RecordDataMap<WordsRecord>;
  const PlotList list{Plot(PlotLine("Signal", std::nullopt, colors::red)),
                      Plot(PlotLine("Stop", std::nullopt, colors::white))};
  constexpr std::size_t kCapacity = 3000;
  PlotHistory one(kCapacity);
  PlotHistory fast(kCapacity);
  const PlotHistory::RowId oneRow = one.rowFor(list, 1U);
  const PlotHistory::RowId fastRow = fast.rowFor(list, 1U);
  PlotHistory::RowShortcut shortcut;
  const auto mapOf = [](const WordsRecord& r) {
    return PlotData(std::shared_ptr<const PlotDataMap>(std::make_shared<const Map>(r)));
  };
  enum Way : std::uint8_t { kOneByOne, kRecordRun, kSharedRun, kSharing, kWays };
  std::array<int, kWays> through{};
  std::array<int, kWays> runs{};
  // By candle, oldest first: none until the curve has its column, then a record.
  std::vector<std::optional<WordsRecord>> expected;
  int candle = 0;
  for (int b = 0; b < 48; ++b) {
    const auto way = static_cast<Way>(b % kWays);
    const std::size_t n = 20 + static_cast<std::size_t>(b % 5) * 9;
    std::array<std::vector<std::uint64_t>, 2> cells;
    std::vector<std::optional<WordsRecord>> records;
    for (std::size_t i = 0; i < n; ++i, ++candle) {
      cells[0].push_back(PlotHistory::bitsOf(candle % 13 == 0 ? std::nullopt : std::optional<double>(candle * 0.25)));
      cells[1].push_back(PlotHistory::bitsOf(std::nullopt));
      if (b < 6) {
        records.emplace_back();
      } else if (way == kSharedRun) {
        records.push_back(WordsRecord{static_cast<double>(b), b % 7});
      } else if (way == kSharing) {
        records.push_back(WordsRecord{static_cast<double>(candle / 6), candle % 5});
      } else {
        records.push_back(WordsRecord{candle % 11 == 0 ? std::nan("") : candle * 0.5, candle % 3});
      }
    }
    const auto valuesAt = [&](std::size_t i) { return std::array<std::uint64_t, 2>{cells[0][i], cells[1][i]}; };
    const auto dataAt = [&](std::size_t i) { return records[i] ? mapOf(*records[i]) : PlotData(); };
    for (std::size_t i = 0; i < n; ++i) {
      std::array<PlotData, 1> d{dataAt(i)};
      one.addRow(oneRow, valuesAt(i), d);
    }
    if (!fast.shortcutTried(shortcut)) fast.shortcutFor(fastRow, shortcut);
    const std::array<const std::uint64_t*, 2> from{cells[0].data(), cells[1].data()};
    bool done = false;
    if (b >= 6 && (way == kRecordRun || way == kSharedRun)) ++runs[way];
    if (b >= 6 && way == kRecordRun) {
      std::vector<std::uint64_t> words(n * 2);
      for (std::size_t i = 0; i < n; ++i) std::memcpy(&words[i * 2], static_cast<const void*>(&*records[i]), sizeof(WordsRecord));
      done = fast.appendRunThrough(shortcut, n, from.data(), words.data());
    } else if (b >= 6 && way == kSharedRun) {
      const std::array<PlotData, 1> d{dataAt(0)};
      done = fast.appendRunThrough(shortcut, n, from.data(), std::span<const PlotData>(d));
    }
    if (done) {
      ++through[way];
    } else {
      PlotData shared;
      for (std::size_t i = 0; i < n; ++i) {
        if (!fast.shortcutTried(shortcut)) fast.shortcutFor(fastRow, shortcut);
        const std::array<std::uint64_t, 2> values = valuesAt(i);
        bool went = false;
        if (way == kSharing) {
          if (i == 0 || !records[i] || !records[i - 1] || !records[i]->sameAs(*records[i - 1])) shared = dataAt(i);
          const std::array<PlotData, 1> d{shared};
          went = fast.appendThroughSharing(shortcut, values.data(), d);
        } else {
          std::array<PlotData, 1> d{dataAt(i)};
          went = fast.appendThrough(shortcut, values.data(), d);
        }
        if (went) {
          ++through[way == kSharing ? kSharing : kOneByOne];
          continue;
        }
        std::array<PlotData, 1> d{dataAt(i)};
        fast.addRow(fastRow, values, d);
      }
    }
    expected.insert(expected.end(), records.begin(), records.end());
  }
  EXPECT_GT(through[kOneByOne], 100);
  // Every run goes through whole, once the column keeps records.
  EXPECT_GT(runs[kRecordRun], 5);
  EXPECT_EQ(through[kRecordRun], runs[kRecordRun]);
  EXPECT_EQ(through[kSharedRun], runs[kSharedRun]);
  EXPECT_GT(through[kSharing], 100);
  const PlotHistory copy = fast;
  for (const PlotHistory* h : std::initializer_list<const PlotHistory*>{&one, &fast, &copy}) {
    ASSERT_EQ(h->length(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
      const auto k = static_cast<std::int64_t>(expected.size() - 1 - c);
      const std::string where = "candle " + std::to_string(c);
      const PlotData* d = h->data(k, h->curveAt(k, "Signal"));
      if (!expected[c]) {
        EXPECT_TRUE(d == nullptr || d->isNone()) << where;
        continue;
      }
      ASSERT_NE(d, nullptr) << where;
      const WordsRecord* got = Map::recordOf(d->asMap());
      ASSERT_NE(got, nullptr) << where;
      EXPECT_TRUE(got->sameAs(*expected[c])) << where;
      EXPECT_EQ(d->asMap()->find("n")->asInt(), expected[c]->n) << where;
    }
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(h->length()); k += 7) {
      const PlotList a = one[k];
      const PlotList b = (*h)[k];
      ASSERT_EQ(a.size(), b.size()) << k;
      for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].value() == b[i].value()) << k;
    }
  }
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Candles that all share one layout keep no layout per candle until one differs: whichever way the
// first differing candle comes in, every candle then reads as written, through its list, `has` and
// a column view alike, and so do later candles after the ring wraps.
TEST(PlotHistory, TheFirstCandleOfAnotherLayoutLeavesEveryCandleReadingAsWritten) {
  const PlotLine main("Main", std::nullopt, colors::red);
  const PlotLine band("Band", std::nullopt, colors::white);
  const PlotLine never("Never", std::nullopt, colors::white);
  const PlotLine other("Other", std::nullopt, colors::white);
  // Two rows writing the same columns in two layouts, as a kind that adds a line now and then.
  const PlotList common{main, band, never};
  const PlotList wider{main, band, other};
  constexpr std::size_t kCapacity = 40;
  constexpr std::size_t kBefore = 20;  // enough candles for the lines to take columns

  struct Writer {
    Writer(const PlotList& common, const PlotList& wider)
        : commonRow(history.rowFor(common)), widerRow(history.rowFor(wider)) {}
    PlotHistory history{kCapacity};
    PlotHistory::RowId commonRow;
    PlotHistory::RowId widerRow;
    std::deque<PlotList> expected;  // newest first
    int step = 0;

    std::array<std::uint64_t, 3> valuesOf(int s) const {
      return {PlotHistory::bitsOf(s * 0.5), PlotHistory::bitsOf(100.0 - s), PlotHistory::bitsOf(std::nullopt)};
    }
    PlotList listOf(const PlotList& row, int s) const {
      PlotList out = row;
      PlotLine first = out[0].get<PlotLine>();
      PlotLine second = out[1].get<PlotLine>();
      first.value = s * 0.5;
      second.value = 100.0 - s;
      out[0] = Plot(std::move(first));
      out[1] = Plot(std::move(second));
      return out;
    }
    void expectAdded(const PlotList& list) {
      expected.push_front(list);
      if (expected.size() > kCapacity) expected.pop_back();
    }
    void addRow(PlotHistory::RowId row, const PlotList& plots) {
      history.addRow(row, valuesOf(step));
      expectAdded(listOf(plots, step++));
    }
    // `count` candles of `plots` through its row's shortcut, in one run.
    bool runThrough(PlotHistory::RowId row, const PlotList& plots, std::size_t count) {
      PlotHistory::RowShortcut s;
      history.shortcutFor(row, s);
      std::array<std::vector<std::uint64_t>, 3> cells;
      for (std::size_t i = 0; i < count; ++i) {
        const auto v = valuesOf(step + static_cast<int>(i));
        for (std::size_t c = 0; c < 3; ++c) cells[c].push_back(v[c]);
      }
      const std::array<const std::uint64_t*, 3> from{cells[0].data(), cells[1].data(), cells[2].data()};
      if (!history.appendRunThrough(s, count, from.data())) return false;
      for (std::size_t i = 0; i < count; ++i) expectAdded(listOf(plots, step++));
      return true;
    }
  };

  struct Case {
    const char* name;
    std::function<void(Writer&)> change;
  };
  const std::vector<Case> cases{
      {"an empty list appended",
       [](Writer& w) {
         w.history.addFast({});
         w.expectAdded({});
         ++w.step;
       }},
      {"a candle of another row appended", [&](Writer& w) { w.addRow(w.widerRow, wider); }},
      {"a candle appended through another row's shortcut",
       [&](Writer& w) {
         PlotHistory::RowShortcut s;
         w.history.shortcutFor(w.widerRow, s);
         const auto v = w.valuesOf(w.step);
         ASSERT_TRUE(w.history.appendThrough(s, v.data()));
         w.expectAdded(w.listOf(wider, w.step++));
       }},
      {"a run through another row's shortcut", [&](Writer& w) { ASSERT_TRUE(w.runThrough(w.widerRow, wider, 5)); }},
      {"a block mixing both rows",
       [&](Writer& w) {
         std::array<PlotHistory::RowShortcut, 2> s;
         w.history.shortcutFor(w.commonRow, s[0]);
         w.history.shortcutFor(w.widerRow, s[1]);
         const std::vector<std::uint8_t> rowOf{0, 1, 1, 0, 1};
         std::array<std::vector<std::uint64_t>, 3> cells;
         for (std::size_t i = 0; i < rowOf.size(); ++i) {
           const auto v = w.valuesOf(w.step + static_cast<int>(i));
           for (std::size_t c = 0; c < 3; ++c) cells[c].push_back(v[c]);
         }
         const std::array<const std::uint64_t*, 3> from{cells[0].data(), cells[1].data(), cells[2].data()};
         ASSERT_TRUE(w.history.appendRowsThrough(s.data(), s.size(), rowOf.data(), rowOf.size(), from.data()));
         for (const std::uint8_t r : rowOf) w.expectAdded(w.listOf(r == 0 ? common : wider, w.step++));
       }},
      {"the newest candle replaced by another list",
       [&](Writer& w) {
         w.history.replaceLive(w.listOf(wider, 77));
         w.expected[0] = w.listOf(wider, 77);
       }},
      {"the newest candle rewritten as another row",
       [&](Writer& w) {
         w.history.replaceLiveRow(w.widerRow, w.valuesOf(78));
         w.expected[0] = w.listOf(wider, 78);
       }},
      {"an older candle set to another list",
       [&](Writer& w) {
         w.history.set(7, w.listOf(wider, 79));
         w.expected[7] = w.listOf(wider, 79);
       }},
      {"cleared, then another layout from the first candle",
       [&](Writer& w) {
         w.history.clear();
         w.expected.clear();
         w.addRow(w.widerRow, wider);
         w.addRow(w.widerRow, wider);
       }},
  };

  const auto expectAsWritten = [](const Writer& w, const std::string& where) {
    ASSERT_EQ(w.history.length(), w.expected.size()) << where;
    for (const char* title : {"Main", "Band", "Never", "Other"}) {
      const PlotHistory::CurveId curve = w.history.curveOf(title);
      if (curve == PlotHistory::kNoCurve) continue;
      const PlotHistory::ColumnView view = w.history.columnView(curve);
      for (std::size_t k = 0; k < w.expected.size(); ++k) {
        const auto index = static_cast<std::int64_t>(k);
        const bool listed = std::any_of(w.expected[k].begin(), w.expected[k].end(),
                                        [&](const Plot& p) { return p.title() == title; });
        EXPECT_EQ(w.history.has(index, curve), listed) << where << ", " << title << " at " << k;
        if (view.values != nullptr) {
          EXPECT_EQ(view.listedAt(view.slotOf(index)), listed) << where << ", view of " << title << " at " << k;
        }
      }
    }
    for (std::size_t k = 0; k < w.expected.size(); ++k) {
      expectSameList(w.expected[k], w.history[static_cast<std::int64_t>(k)], where + ", index " + std::to_string(k));
    }
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Writer w(common, wider);
    for (std::size_t i = 0; i < kBefore; ++i) w.addRow(w.commonRow, common);
    ASSERT_NE(w.history.columnView(w.history.curveOf("Main")).values, nullptr) << "the lines took columns";
    expectAsWritten(w, "before");
    c.change(w);
    expectAsWritten(w, "after the change");
    // More common candles, through single rows and a run, until the ring has wrapped.
    for (int i = 0; i < 15; ++i) w.addRow(w.commonRow, common);
    w.runThrough(w.commonRow, common, 3);
    while (w.expected.size() < kCapacity || w.step < static_cast<int>(kCapacity) + 10) {
      w.history.addFast(w.listOf(common, w.step));
      w.expectAdded(w.listOf(common, w.step++));
    }
    expectAsWritten(w, "after the ring wrapped");
  }
}

// A history made over a replaced one writes its data into the room the replaced one's data had:
// what the replaced candles held is let go of as the new history is made (a kind refills it from
// there), and every candle reads the data it was given, as in a history made from nothing, whatever
// form the data took before and takes now (maps, numbers, records kept as words), before and after
// the spare room is released, and on live candles after.
TEST(PlotHistory, AHistoryTakingOverAReplacedOneLetsGoOfItsDataAndReadsAsAFreshOne) {
  using Map = RecordDataMap<WordsRecord>;
  enum class Form { maps, numbers, records };
  const auto dataOf = [](Form form, int n) {
    const double x = 0.5 * n;
    switch (form) {
      case Form::maps: return PlotData(std::make_shared<const PlotDataMap>(PlotDataMap{{SharedText("x"), PlotData(x)}}));
      case Form::numbers: return PlotData(x);
      case Form::records: return PlotData(std::shared_ptr<const PlotDataMap>(std::make_shared<const Map>(WordsRecord{x, n})));
    }
    return PlotData();
  };
  // The number a candle's data reads as; nothing for none.
  const auto xOf = [](const PlotData* d) -> std::optional<double> {
    if (d == nullptr || d->isNone()) return std::nullopt;
    if (const PlotDataMap* m = d->asMap()) {
      const PlotData* x = m->find("x");
      return x != nullptr ? x->asNumber() : std::nullopt;
    }
    return d->asNumber();
  };
  const auto add = [&](PlotHistory& h, Form form, int n) {
    PlotLine line("x", 1.0 * n, colors::white);
    // Every seventh candle without data: its slot must read none in room that held some.
    if (n % 7 != 3) line.data = dataOf(form, n);
    h.add(PlotList{Plot(std::move(line))});
  };
  constexpr std::size_t kCapacity = 64;
  const std::array<Form, 3> forms{Form::maps, Form::numbers, Form::records};
  for (Form before : forms) {
    for (Form now : forms) {
      SCOPED_TRACE(::testing::Message() << "before " << static_cast<int>(before) << ", now " << static_cast<int>(now));
      PlotHistory old(kCapacity);
      std::vector<std::weak_ptr<const PlotDataMap>> given;
      for (int n = 0; n < 40; ++n) {
        PlotLine line("x", 1.0 * n, colors::white);
        if (n % 7 != 3 && before == Form::maps) {
          auto map = std::make_shared<const PlotDataMap>(PlotDataMap{{SharedText("x"), PlotData(0.5 * n)}});
          given.push_back(map);
          line.data = PlotData(std::move(map));
        } else if (n % 7 != 3) {
          line.data = dataOf(before, n);
        }
        old.add(PlotList{Plot(std::move(line))});
      }
      ASSERT_TRUE(given.empty() || !given.back().expired());
      PlotHistory taken(kCapacity, std::move(old));
      for (std::size_t k = 0; k < given.size(); ++k) EXPECT_TRUE(given[k].expired()) << k;
      PlotHistory fresh(kCapacity);
      // Fewer candles than before, so that room the replaced history wrote is left over too.
      for (int n = 100; n < 130; ++n) {
        add(taken, now, n);
        add(fresh, now, n);
      }
      const auto expectSame = [&](const char* when) {
        ASSERT_EQ(taken.length(), fresh.length()) << when;
        const PlotHistory::CurveId a = taken.curveOf("x");
        const PlotHistory::CurveId b = fresh.curveOf("x");
        for (std::int64_t k = 0; k < static_cast<std::int64_t>(fresh.length()); ++k) {
          EXPECT_EQ(xOf(taken.data(k, a)), xOf(fresh.data(k, b))) << when << ", candle " << k;
          EXPECT_EQ(taken.value(k, a), fresh.value(k, b)) << when << ", candle " << k;
        }
      };
      expectSame("in the pass");
      taken.releaseSpareColumns();
      fresh.releaseSpareColumns();
      taken.reserveForLive();
      fresh.reserveForLive();
      expectSame("after the pass");
      // Live candles, through the ring's wrap.
      for (int n = 200; n < 250; ++n) {
        add(taken, now, n);
        add(fresh, now, n);
      }
      expectSame("live");
    }
  }
}

// Curves coloured candle by candle take the style columns of a replaced history: each candle reads
// the colours it was given, whichever curves had styles before (two curves taking spare columns at
// once, one that needs none any more, one new), in the pass, after it and through the ring's wrap.
TEST(PlotHistory, CurvesTakingOverAReplacedHistorysStyleColumnsReadTheColoursTheyAreGiven) {
  constexpr std::size_t kCapacity = 64;
  const std::array<SharedColor, 5> palette{colors::white, colors::red, colors::green, SharedColor(0xFF2060FF),
                                           SharedColor(0x80FF8800)};
  PlotHistory old(kCapacity);
  for (int n = 0; n < 40; ++n) {
    old.add(PlotList{Plot(PlotLine("a", 1.0 * n, palette[n % 3])), Plot(PlotLine("b", 2.0 * n, palette[(n + 1) % 3]))});
  }
  PlotHistory taken(kCapacity, std::move(old));
  std::vector<PlotList> given;
  const auto add = [&](int n) {
    PlotList plots;
    // "a" now in other colours, without a value in its first colour on every fifth candle (a slot
    // that reads its style from the column, never given one), left out on every seventh; "b" in one
    // colour; "c" new.
    if (n % 5 == 0) {
      plots.emplace_back(PlotLine("a", std::nullopt, palette[0]));
    } else if (n % 7 != 0) {
      plots.emplace_back(PlotLine("a", 1.0 * n, palette[(n * 3) % 5]));
    }
    plots.emplace_back(PlotLine("b", 2.0 * n, palette[4]));
    plots.emplace_back(PlotLine("c", 3.0 * n, palette[(n + 2) % 4]));
    taken.add(plots);
    given.push_back(std::move(plots));
  };
  const auto expectGiven = [&](const char* when) {
    const std::size_t held = std::min(given.size(), kCapacity);
    ASSERT_EQ(taken.length(), held) << when;
    for (std::size_t k = 0; k < held; ++k) {
      expectSameList(given[given.size() - 1 - k], taken[static_cast<std::int64_t>(k)],
                     std::string(when) + ", candle " + std::to_string(k));
    }
  };
  for (int n = 100; n < 130; ++n) add(n);
  expectGiven("in the pass");
  taken.releaseSpareColumns();
  taken.reserveForLive();
  expectGiven("after the pass");
  for (int n = 200; n < 250; ++n) add(n);
  expectGiven("live");
}

}  // namespace
}  // namespace zedevid
