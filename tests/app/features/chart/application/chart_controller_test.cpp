// One chart's engine over a scripted history source and a scripted live feed, on the fake clock:
// the first load, the gap rule and its repair (pages, failures, made-up candles), invalid candles,
// coalesced repaints, the rows after the feed drops its oldest bar, and history pagination.

#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/chart/chart_fakes.h"

namespace zedevid {
namespace {

using namespace chart_testing;

TEST(ChartController, TheFirstLoadShowsTheNewestBarsAtTenPixelsWithFiveEmptySlots) {
  Fixture f;
  ASSERT_EQ(f.history->requests.size(), 1u);
  EXPECT_EQ(f.history->requests[0].count, 1000);
  EXPECT_EQ(f.controller->dataState(), ChartController::DataState::loading);
  f.history->answer(bars(kTen.subtract(minutes(300)), 300));
  EXPECT_EQ(f.controller->dataState(), ChartController::DataState::ready);
  const auto& chart = *f.controller->chart();
  EXPECT_EQ(chart.data().rowCount(), 300u);
  ASSERT_TRUE(chart.pointViewport().range());
  // 500 - 68 pixels of graph at 10 pixels per bar, ending five slots after the last row.
  EXPECT_DOUBLE_EQ(chart.pointViewport().range()->end, 304);
  EXPECT_DOUBLE_EQ(chart.pointViewport().range()->start, 304 - 43.2);
  EXPECT_DOUBLE_EQ(f.controller->lastPriceAxisMarker()->value, 100 + 299 * 0.1);
  ASSERT_EQ(f.streaming->resolutions.size(), 1u);
  // Made-up history is not shown: the chart says "No data" and keeps an empty feed.
  Fixture flagged;
  flagged.history->answer(bars(kTen.subtract(minutes(10)), 10), true);
  EXPECT_EQ(flagged.controller->dataState(), ChartController::DataState::noData);
  EXPECT_TRUE(flagged.controller->feed().isEmpty());
  EXPECT_EQ(flagged.controller->chart()->data().rowCount(), 0u);
}

TEST(ChartController, FeedCapacityFollowsTheBrokersRetention) {
  EXPECT_EQ(chartFeedCapacity(SupportedBroker::igGroup), 10'000u);
  EXPECT_EQ(chartFeedCapacity(SupportedBroker::binance), 50'000u);
  Fixture ig(Resolution::MINUTE, SupportedBroker::igGroup);
  EXPECT_EQ(ig.controller->feed().capacity(), 10'000u);
}

TEST(ChartController, TheGapRuleAsksForTheMissingBarsOnlyPastOneAndAHalfBars) {
  struct Case {
    Resolution resolution;
    Duration after;
    bool gap;
  };
  const Case cases[] = {{Resolution::MINUTE, seconds(90), false}, {Resolution::MINUTE, seconds(120), true},
                        {Resolution::SECOND, seconds(2), false},  {Resolution::SECOND, seconds(3), true},
                        {Resolution::HOUR, seconds(5400), false}, {Resolution::HOUR, seconds(5401), true}};
  for (const Case& c : cases) {
    Fixture f(c.resolution);
    const DateTime newest = kTen;
    f.load(bars(newest.subtract(resolutionDuration(c.resolution) * 9), 10, c.resolution));
    f.streaming->last->push(bar(newest.add(c.after), 200, c.resolution));
    EXPECT_EQ(f.history->requests.size(), c.gap ? 1u : 0u) << enumName(c.resolution) << " " << c.after.count();
    if (!c.gap) {
      EXPECT_DOUBLE_EQ(f.controller->feed().last()->close(), 200);
      continue;
    }
    const auto& r = f.history->requests.front();
    EXPECT_EQ(r.count, 500);
    EXPECT_TRUE(r.from->isAtSameMomentAs(newest));
    EXPECT_TRUE(r.to->isAtSameMomentAs(newest.add(c.after).subtract(seconds(1))));
  }
  EXPECT_EQ(ChartController::gapThresholdSeconds(Resolution::MINUTE), 90);
  EXPECT_EQ(ChartController::gapThresholdSeconds(Resolution::SECOND), 2);
}

TEST(ChartController, OpenPositionsAreLinesWithTagsAtTheirLevelsOnTheMainPanel) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(9)), 10));
  auto positionsOn = [](const chart::Panel& panel) {
    std::vector<std::string> found;
    for (const auto& line : panel.overlayMarkers) {
      if (line->id.rfind("position-", 0) == 0) found.push_back("line " + std::to_string(line->value));
    }
    for (const auto& tag : panel.axisMarkers) {
      if (tag->id.rfind("position-", 0) == 0) found.push_back(tag->text.value_or("?") + " " + std::to_string(tag->value));
    }
    return found;
  };
  const BrokerPosition buy{"d1", "EPIC", DealDirection::BUY, 0.5, 100.4};
  const BrokerPosition sell{"d2", "EPIC", DealDirection::SELL, 2, 100.9};
  const BrokerPosition noLevel{"d3", "EPIC", DealDirection::BUY, 1, 0};
  f.controller->setOpenPositions({buy, sell, noLevel});
  const std::vector<std::string> expected{"line 100.400000", "line 100.900000", "BUY 0.5 @ 100.40 100.400000", "SELL 2 @ 100.90 100.900000"};
  EXPECT_EQ(positionsOn(f.controller->chart()->panels().front()), expected) << "the chart on screen, at once";
  EXPECT_EQ(positionsOn(f.controller->assembleForMeasurement()->panels().front()), expected) << "and every new assembly";
  ASSERT_EQ(f.controller->positionLines().size(), 2u);
  EXPECT_EQ(f.controller->positionLines()[0]->stroke.argb, 0xFF10B981u) << "a buy in green";
  EXPECT_EQ(f.controller->positionLines()[1]->stroke.argb, 0xFFEF4444u) << "a sell in red";
  // The last price keeps its own markers; an empty list takes the positions away.
  f.controller->setOpenPositions({sell});
  EXPECT_EQ(positionsOn(f.controller->chart()->panels().front()),
            (std::vector<std::string>{"line 100.900000", "SELL 2 @ 100.90 100.900000"}));
  f.controller->setOpenPositions({});
  EXPECT_TRUE(positionsOn(f.controller->chart()->panels().front()).empty());
  EXPECT_EQ(f.controller->chart()->panels().front().overlayMarkers.front(), f.controller->lastPriceLine());
}

TEST(ChartController, TheLastPriceTakesTheNewestBarsDirectionAndAFlatBarNeitherSidesColour) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(9)), 10));
  const Candle newest = f.controller->feed()[0];
  struct Case {
    double open, close;
    std::uint32_t colour;
  };
  for (const Case c : {Case{100, 101, 0xFF10B981}, Case{101, 100, 0xFFEF4444}, Case{100, 100, 0xFF94A3B8}}) {
    f.streaming->last->push(Candle(newest.openTime(), newest.closeTime(), c.open, 102, 99, c.close, 5));
    f.loop.runPending();
    EXPECT_EQ(f.controller->lastPriceAxisMarker()->value, c.close);
    EXPECT_EQ(f.controller->lastPriceAxisMarker()->background, c.colour) << c.open << " -> " << c.close;
    EXPECT_EQ(f.controller->lastPriceLine()->stroke.argb, c.colour) << c.open << " -> " << c.close;
  }
}

TEST(ChartController, InvalidLiveCandlesChangeNothing) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(9)), 10));
  const auto before = f.closes();
  const DateTime next = kTen.add(minutes(1));
  const double nan = std::nan("");
  const Candle invalid[] = {
      Candle(next, next.add(minutes(1)), 100, 99, 101, 100, 1),   // high below low
      Candle(next, next.add(minutes(1)), 100, 101, 99, 0, 1),     // close 0
      Candle(next, next.add(minutes(1)), nan, 101, 99, 100, 1),   // NaN
      Candle(next, next.add(minutes(1)), 102, 101, 99, 100, 1),   // open above high
      Candle(next, next.add(minutes(1)), 100, INFINITY, 99, 100, 1),
  };
  for (const Candle& c : invalid) {
    EXPECT_FALSE(ChartController::isCandleValid(c));
    f.streaming->last->push(c);
  }
  f.loop.runPending();
  EXPECT_EQ(f.closes(), before);
  EXPECT_EQ(f.controller->repaintCount(), 0);
}

TEST(ChartController, EventsQueuedDuringAFailedRepairAreAppliedInOrderAfterIt) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(9)), 10));
  f.streaming->last->push(bar(kTen.add(minutes(3)), 300));  // a gap: the repair starts
  f.streaming->last->push(bar(kTen.add(minutes(4)), 301));
  f.streaming->last->push(bar(kTen.add(minutes(4)), 302));  // replaces the one before
  f.streaming->last->push(bar(kTen.add(minutes(5)), 303));
  EXPECT_EQ(f.controller->pendingEventCount(), 3u);
  EXPECT_DOUBLE_EQ(f.controller->feed().last()->close(), 100.9);
  f.history->fail("timeout");
  EXPECT_EQ(f.controller->pendingEventCount(), 0u);
  const auto closes = f.closes();
  ASSERT_EQ(closes.size(), 13u);
  EXPECT_DOUBLE_EQ(closes[10], 300);
  EXPECT_DOUBLE_EQ(closes[11], 302);
  EXPECT_DOUBLE_EQ(closes[12], 303);
  // The gap stays a gap: nothing was made up to fill it.
  EXPECT_TRUE(f.controller->feed()[2].openTime().isAtSameMomentAs(kTen.add(minutes(3))));
}

TEST(ChartController, ARepairPagesUntilALongHoleIsClosedAndNeverMergesMadeUpCandles) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(9)), 10));
  const DateTime live = kTen.add(minutes(1301));  // 1,300 bars missing
  f.streaming->last->push(bar(live, 500));
  const auto missing = bars(kTen.add(minutes(1)), 1300);
  // Pages of 500 from the newest bar held: 10:00 .. (500 bars incl. 10:00), then on from the last page's end.
  for (int page = 0; page < 3; ++page) {
    ASSERT_EQ(f.history->requests.size(), 1u) << page;
    const DateTime from = *f.history->requests.front().from;
    std::vector<Candle> answer;
    for (const Candle& c : missing) {
      if (!c.openTime().isBefore(from) && answer.size() < 500) answer.push_back(c);
    }
    f.history->answer(answer);
  }
  EXPECT_TRUE(f.history->requests.empty());
  EXPECT_EQ(f.controller->feed().length(), 10u + 1300u + 1u);
  EXPECT_DOUBLE_EQ(f.controller->feed().last()->close(), 500);
  EXPECT_EQ(f.controller->chart()->data().rowCount(), 1311u);
  EXPECT_EQ(f.controller->pendingEventCount(), 0u);

  Fixture made;
  made.load(bars(kTen.subtract(minutes(9)), 10));
  made.streaming->last->push(bar(kTen.add(minutes(5)), 400));
  made.history->answer(bars(kTen.add(minutes(1)), 4), /*synthetic=*/true);
  EXPECT_EQ(made.controller->feed().length(), 11u);  // the live candle, not the four made-up ones
}

TEST(ChartController, TwoFeedChangesInOneTurnRepaintOnceAndRewriteOnlyTheNewestRows) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(9)), 10));
  const int assemblies = f.controller->assemblyCount();
  f.streaming->last->push(bar(kTen, 150));                  // replaces the newest bar
  f.streaming->last->push(bar(kTen.add(minutes(1)), 151));  // appends one
  EXPECT_EQ(f.controller->repaintCount(), 0);
  f.loop.runPending();
  EXPECT_EQ(f.controller->repaintCount(), 1);
  EXPECT_EQ(f.controller->assemblyCount(), assemblies);
  const auto& data = f.controller->chart()->data();
  ASSERT_EQ(data.rowCount(), 11u);
  EXPECT_DOUBLE_EQ(data.value(9, 3), 150);
  EXPECT_DOUBLE_EQ(data.value(10, 3), 151);
  EXPECT_EQ(data.pointValue(10), kTen.add(minutes(1)).millisecondsSinceEpoch());
  EXPECT_DOUBLE_EQ(f.controller->lastPriceAxisMarker()->value, 151);
  EXPECT_DOUBLE_EQ(f.controller->lastPriceLine()->value, 151);
}

TEST(ChartController, RowsKeepMatchingTheFeedAfterItDropsItsOldestBar) {
  Fixture f(Resolution::MINUTE, SupportedBroker::igGroup);  // 10,000 bars
  f.load(bars(kTen.subtract(minutes(9999)), 10'000));
  for (int i = 1; i <= 3; ++i) f.streaming->last->push(bar(kTen.add(minutes(i)), 1000 + i));
  f.loop.runPending();
  const auto& data = f.controller->chart()->data();
  const auto& feed = f.controller->feed();
  ASSERT_EQ(feed.length(), 10'000u);
  ASSERT_EQ(data.rowCount(), 10'000u);
  EXPECT_EQ(data.firstPointIndex(), 3);
  for (const std::size_t r : {std::size_t{0}, std::size_t{5000}, std::size_t{9999}}) {
    EXPECT_EQ(data.pointValue(r), feed[static_cast<std::int64_t>(feed.length() - 1 - r)].openTime().millisecondsSinceEpoch());
  }
  EXPECT_EQ(data.rowOfPoint(10'002), std::optional<std::size_t>(9999));
}

// A divergence-marking RSI over a wavy history, ticked live through new bars (the feed full, so
// each new bar drops the oldest): after every turn its segment graph is what placing its current
// segments afresh gives, and its axis tags show its newest values.
TEST(ChartController, LiveTicksKeepTheSegmentGraphAFreshPlacingAndTheTagsOnTheNewestValues) {
  ChartParams params;
  params.broker = SupportedBroker::igGroup;  // 10,000 bars
  params.epic = "BTCUSDT";
  params.indicators = {IndicatorSettings::createDefault(
      1, IndicatorName::relativeStrengthIndex,
      IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::relativeStrengthIndex))};
  ManualEventLoop loop{kTen};
  auto history = std::make_shared<ScriptedHistory>();
  auto streaming = std::make_shared<ScriptedStreaming>();
  ChartController::Platform platform;
  platform.loop = &loop;
  platform.history = history;
  platform.streaming = streaming;
  ChartController controller(params, platform);
  controller.start();
  constexpr int kBars = 10'000;
  const auto wave = [](int i) { return 100 + 5 * std::sin(i * 0.21) + 2 * std::sin(i * 0.053) + 0.3 * std::cos(i * 1.7); };
  std::vector<Candle> candles;
  for (int i = 0; i < kBars; ++i) candles.push_back(bar(kTen.subtract(minutes(kBars - 1 - i)), wave(i)));
  history->answer(candles);
  controller.chart()->layout({0, 0, 1068, 600});
  loop.runPending();
  const Indicator* rsi = controller.indicatorsHandler().getIndicatorById(1);
  ASSERT_NE(rsi, nullptr);
  ASSERT_GT(rsi->customSegments().size(), 20u) << "a history with many divergences";

  const auto check = [&](const std::string& step) {
    const chart::Chart& chart = *controller.chart();
    const chart::Graph* graph = nullptr;
    int tags = 0;
    for (const auto& panel : chart.panels()) {
      for (const auto& g : panel.graphs) {
        if (g.kind == chart::GraphKind::segments && g.id == "1_segments") graph = &g;
      }
      for (const auto& tag : panel.axisMarkers) {
        for (const char* curve : {"RSI", "SMA RSI"}) {
          if (tag->id != ChartIndicatorSeries::seriesKey(1, curve)) continue;
          ++tags;
          const std::optional<double> newest = rsi->getValue(0, curve);
          ASSERT_TRUE(newest.has_value()) << step << ", " << curve;
          EXPECT_EQ(tag->value, *newest) << step << ", " << curve;
        }
      }
    }
    ASSERT_NE(graph, nullptr) << step;
    EXPECT_EQ(graph->segments, chart::segmentsOf(rsi->customSegments(), chart.data().pointValues(), 60'000)) << step;
    EXPECT_GE(tags, 1) << step;
  };
  check("loaded");
  for (int i = kBars; i < kBars + 12; ++i) {
    const DateTime open = kTen.add(minutes(i - kBars + 1));
    // Ticks that swing the close across the bar, as a live bar does.
    for (const double swing : {0.0, 3.0, -4.0, 1.5}) {
      streaming->last->push(bar(open, wave(i) + swing));
      loop.runPending();
      check("bar " + std::to_string(i) + " swing " + std::to_string(swing));
    }
  }
  EXPECT_EQ(controller.feed().length(), static_cast<std::size_t>(kBars));
}

TEST(ChartController, OlderHistoryLoadsNearTheOldestBarKeepsTheViewAndStopsWhenNothingOlderComes) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(999)), 1000));
  auto& viewport = f.controller->chart()->pointViewport();
  viewport.setRange({50.5, 150.5});
  EXPECT_TRUE(f.history->requests.empty());
  viewport.setRange({50.0, 150.0});
  ASSERT_EQ(f.history->requests.size(), 1u);
  EXPECT_TRUE(f.history->requests.front().to->isAtSameMomentAs(kTen.subtract(minutes(999))));
  EXPECT_TRUE(f.controller->isFetchingOlder());
  viewport.setRange({40.0, 140.0});  // a second scroll while the page is out asks nothing more
  EXPECT_EQ(f.history->requests.size(), 1u);
  f.history->answer(bars(kTen.subtract(minutes(1999)), 1000));
  EXPECT_EQ(f.controller->feed().length(), 2000u);
  // The same bars stay in view, shifted by the thousand inserted in front.
  EXPECT_DOUBLE_EQ(viewport.range()->start, 1040);
  EXPECT_DOUBLE_EQ(viewport.range()->end, 1140);
  EXPECT_EQ(f.controller->chart()->data().rowCount(), 2000u);
  f.loop.runPending();
  EXPECT_TRUE(f.history->requests.empty());  // no longer near the oldest bar
  // A service that ignores `to` and echoes the newest bars: nothing older, pagination ends.
  viewport.setRange({0, 100});
  ASSERT_EQ(f.history->requests.size(), 1u);
  f.history->answer(bars(kTen.subtract(minutes(999)), 1000));
  EXPECT_TRUE(f.controller->historyExhausted());
  EXPECT_EQ(f.controller->feed().length(), 2000u);
  f.loop.runPending();
  viewport.setRange({0, 90});
  EXPECT_TRUE(f.history->requests.empty());
}

TEST(ChartController, PaginationOfAFullFeedStopsAtItsCapacity) {
  Fixture f(Resolution::MINUTE, SupportedBroker::igGroup);
  f.load(bars(kTen.subtract(minutes(9999)), 10'000));
  f.controller->chart()->pointViewport().setRange({0, 100});
  ASSERT_EQ(f.history->requests.size(), 1u);
  f.history->answer(bars(kTen.subtract(minutes(10999)), 1000));
  EXPECT_TRUE(f.controller->historyExhausted());
  EXPECT_EQ(f.controller->feed().length(), 10'000u);
}

TEST(ChartController, ViewportCommandsShowTheNewestFiftyBarsOrCentreOnABar) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(499)), 500));
  f.controller->resetSize();
  auto& viewport = f.controller->chart()->pointViewport();
  EXPECT_EQ(*viewport.range(), (chart::PointRange{450, 500}));
  f.controller->jumpToTime(kTen.subtract(minutes(499)).add(minutes(10)).toLocal());  // the same instant, local
  EXPECT_EQ(*viewport.range(), (chart::PointRange{0, 50}));  // near the start: keeps the width from 0
  f.controller->jumpToTime(kTen.add(seconds(30)));  // not a bar time
  EXPECT_EQ(*viewport.range(), (chart::PointRange{0, 50}));
  f.controller->jumpToTime(kTen.subtract(minutes(249)));
  EXPECT_EQ(*viewport.range(), (chart::PointRange{225, 275}));
}

TEST(ChartController, DrawingsKeepOneSnapshotPerEditAtMostFiftyAndFollowPrependedBars) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(999)), 1000));
  chart::Annotation line{"", chart::AnnotationKind::trendLine, "panel_main", {{900, 101}, {950, 102}}, {}};
  for (int i = 0; i < 51; ++i) f.controller->addAnnotation(line);
  EXPECT_EQ(f.controller->undoDepth(), 50u);  // the oldest of 51 snapshots is dropped
  // Ids are unique, also for a drawing that arrives with one already taken.
  line.id = f.controller->annotations()[0].id;
  f.controller->addAnnotation(line);
  std::set<std::string> ids;
  for (const auto& a : f.controller->annotations()) ids.insert(a.id);
  EXPECT_EQ(ids.size(), 52u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.controller->undo());
  ASSERT_TRUE(f.controller->canRedo());
  // A page of older bars: the drawings and every snapshot undo or redo brings back move with their bars.
  f.controller->chart()->pointViewport().setRange({0, 100});
  f.history->answer(bars(kTen.subtract(minutes(1999)), 1000));
  EXPECT_DOUBLE_EQ(f.controller->annotations()[0].anchors[0].point, 1900);
  ASSERT_TRUE(f.controller->redo());
  EXPECT_DOUBLE_EQ(f.controller->annotations().back().anchors[1].point, 1950);
  ASSERT_TRUE(f.controller->undo());
  ASSERT_TRUE(f.controller->undo());
  EXPECT_DOUBLE_EQ(f.controller->annotations().back().anchors[0].point, 1900);
  // Removing a drawing that is not there is no edit.
  const std::size_t depth = f.controller->undoDepth();
  f.controller->removeAnnotation("nope");
  EXPECT_EQ(f.controller->undoDepth(), depth);
}

TEST(ChartController, DrawingsLoadOnTheirBarsAndSaveOnceAfterHalfASecondOfQuiet) {
  Fixture f;
  // Stored from a chart whose rows were different: the bar time puts the line back on its bar.
  const DateTime barTime = kTen.subtract(minutes(20));
  f.drawings->stored = {
      Json{{"type", "trendLine"}, {"id", "TrendLine_1"}, {"start_point", 3.25}, {"start_price", 100},
           {"start_timestamp", barTime.toIso8601String()}, {"end_point", 9}, {"end_price", 101}, {"end_timestamp", nullptr}},
      Json("broken"),
  };
  f.load(bars(kTen.subtract(minutes(99)), 100));
  ASSERT_EQ(f.controller->annotations().size(), 1u);
  EXPECT_DOUBLE_EQ(f.controller->annotations()[0].anchors[0].point, 79.25);  // row of 09:40, fraction kept
  EXPECT_DOUBLE_EQ(f.controller->annotations()[0].anchors[1].point, 9);
  // Ten drags within 500 ms: one save, 500 ms after the last.
  for (int i = 0; i < 10; ++i) {
    if (i > 0) f.loop.advance(milliseconds(40));
    f.controller->beginAnnotationEdit();
    f.controller->editableAnnotations()[0].anchors[1].point += 1;
    f.controller->finishAnnotationEdit();
  }
  EXPECT_TRUE(f.drawings->saves.empty());
  f.loop.advance(milliseconds(499));
  EXPECT_TRUE(f.drawings->saves.empty());
  f.loop.advance(milliseconds(1));
  ASSERT_EQ(f.drawings->saves.size(), 1u);
  EXPECT_EQ(f.drawings->epics[0], "BTCUSDT/1MINUTE");
  const Json& saved = f.drawings->saves[0][0];
  EXPECT_DOUBLE_EQ(saved["end_point"].get<double>(), 19);
  // An anchor without a time is stored with its bar's time.
  EXPECT_EQ(saved["end_timestamp"], kTen.subtract(minutes(80)).toIso8601String());
  // An edit 100 ms before the chart goes is still saved, with the list as it was.
  f.controller->addAnnotation(chart::Annotation{"", chart::AnnotationKind::horizontalLine, "panel_main", {{0, 105}}, {}});
  f.loop.advance(milliseconds(400));
  f.controller->dispose();
  ASSERT_EQ(f.drawings->saves.size(), 2u);
  EXPECT_EQ(f.drawings->saves[1].size(), 2u);
  f.loop.advance(seconds(1));
  EXPECT_EQ(f.drawings->saves.size(), 2u);
}

TEST(ChartController, AnotherWindowsDrawingsReplaceTheseOnTheirBarsAndAreNotSavedAgain) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(99)), 100));
  f.controller->addAnnotation(chart::Annotation{"", chart::AnnotationKind::horizontalLine, "panel_main", {{10, 105}}, {}});
  f.loop.advance(milliseconds(500));
  ASSERT_EQ(f.drawings->saves.size(), 1u);
  ASSERT_TRUE(f.controller->canUndo());
  // Drawn in a sub-window at 09:40 on a chart of other rows: here it sits on the bar of 09:40.
  const DateTime barTime = kTen.subtract(minutes(20));
  f.controller->applySyncedDrawings({Json{{"type", "trendLine"}, {"id", "TrendLine_7"}, {"start_point", 2}, {"start_price", 100},
                                          {"start_timestamp", barTime.toIso8601String()}, {"end_point", 9},
                                          {"end_price", 101}, {"end_timestamp", nullptr}}});
  ASSERT_EQ(f.controller->annotations().size(), 1u);
  EXPECT_EQ(f.controller->annotations()[0].id, "TrendLine_7");
  EXPECT_DOUBLE_EQ(f.controller->annotations()[0].anchors[0].point, 79);
  // Not this window's step to undo, and saved already by the window that drew it.
  EXPECT_FALSE(f.controller->canUndo());
  f.loop.advance(seconds(1));
  EXPECT_EQ(f.drawings->saves.size(), 1u);
}

TEST(ChartController, ALineDrawnBeforeTheStoredOnesArriveIsKeptAndSavedWithThem) {
  Fixture f;
  f.drawings->holdLoad = true;
  f.drawings->stored = {Json{{"type", "horizontalLine"}, {"id", "HorizontalLine_1"}, {"point", 5}, {"price", 104}}};
  f.load(bars(kTen.subtract(minutes(99)), 100));
  ASSERT_TRUE(f.drawings->held);
  f.controller->addAnnotation(chart::Annotation{"", chart::AnnotationKind::trendLine, "panel_main", {{10, 100}, {20, 101}}, {}});
  const std::string drawn = f.controller->annotations()[0].id;
  f.drawings->answerHeld();
  std::vector<std::string> ids;
  for (const auto& a : f.controller->annotations()) ids.push_back(a.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"HorizontalLine_1", drawn}));
  f.loop.advance(milliseconds(500));
  ASSERT_FALSE(f.drawings->saves.empty());
  EXPECT_EQ(f.drawings->saves.back().size(), 2u) << "the stored line and the new one, not an empty list";
}

}  // namespace
}  // namespace zedevid
