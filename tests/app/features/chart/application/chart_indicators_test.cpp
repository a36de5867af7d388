// The chart's indicators: each curve becomes a column and a graph, oscillators get a panel with
// their levels, a live bar rewrites the newest values, and an edited indicator reassembles the chart
// with its new colour while every other curve keeps its own.

#include <gtest/gtest.h>

#include <cmath>

#include "app/features/chart/chart_fakes.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {
namespace {

using namespace chart_testing;

IndicatorSettings seriesSettingsOf(std::int64_t id, IndicatorName name) {
  return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
}

const chart::Graph* seriesGraphById(const chart::Chart& chart, std::string_view id) {
  for (const auto& p : chart.panels()) {
    for (const auto& g : p.graphs) {
      if (g.id == id) return &g;
    }
  }
  return nullptr;
}

TEST(ChartIndicators, OverlaysDrawOnTheMainPanelOscillatorsInTheirOwnAndLiveBarsRewriteTheNewestValues) {
  Fixture f;
  f.controller->updateIndicators({seriesSettingsOf(1, IndicatorName::simpleMovingAverage), seriesSettingsOf(2, IndicatorName::relativeStrengthIndex)});
  f.load(bars(kTen.subtract(minutes(99)), 100));
  const auto& chart = *f.controller->chart();
  ASSERT_EQ(chart.panels().size(), 2u);
  EXPECT_EQ(chart.panels()[1].id, "panel_2");
  EXPECT_TRUE(chart.panels()[1].timeAxis);
  EXPECT_FALSE(chart.panels()[0].timeAxis);
  const auto* sma = seriesGraphById(chart, "1_SMA");
  ASSERT_NE(sma, nullptr) << "the SMA curve has no graph";
  EXPECT_EQ(sma->kind, chart::GraphKind::line);
  bool smaOnMain = false;
  for (const auto& g : chart.panels()[0].graphs) smaOnMain |= g.id == "1_SMA";
  EXPECT_TRUE(smaOnMain);
  const auto& d = chart.data();
  const auto smaColumn = d.seriesIndex("1_SMA");
  ASSERT_TRUE(smaColumn);
  // The default SMA is over 9 closes (or whatever its length is): compare with the mean taken here.
  const auto* indicator = f.controller->indicatorsHandler().getIndicatorById(1);
  ASSERT_NE(indicator, nullptr);
  const auto length = indicator->inputs().front().intValue();
  const auto newestRow = d.rowCount() - 1 - static_cast<std::size_t>(f.controller->indicatorSeries().maxOffset());
  double sum = 0;
  for (std::int64_t i = 0; i < length; ++i) sum += f.controller->feed()[i].close();
  EXPECT_NEAR(d.value(newestRow, *smaColumn), sum / static_cast<double>(length), 1e-9);
  // The RSI panel keeps its visible levels in view.
  bool hasLevels = false;
  for (const auto& g : chart.panels()[1].graphs) hasLevels |= g.kind == chart::GraphKind::hlines && !g.hlines.empty();
  EXPECT_TRUE(hasLevels);

  // A live replacement of the newest bar moves the newest SMA value by (new - old) / length.
  const Candle newest = f.controller->feed()[0];
  const double before = d.value(newestRow, *smaColumn);
  f.streaming->last->push(Candle(newest.openTime(), newest.closeTime(), newest.open(), newest.close() + 20, newest.low(),
                                 newest.close() + 10, 5));
  f.loop.runPending();
  const auto& live = f.controller->chart()->data();
  EXPECT_NEAR(live.value(newestRow, *live.seriesIndex("1_SMA")), before + 10.0 / static_cast<double>(length), 1e-9);
}

TEST(ChartIndicators, AnEditedIndicatorIsRedrawnWithItsNewColourAndARemovedOneLeavesNoColumn) {
  Fixture f;
  f.controller->updateIndicators({seriesSettingsOf(1, IndicatorName::simpleMovingAverage), seriesSettingsOf(2, IndicatorName::exponentialMovingAverage)});
  f.load(bars(kTen.subtract(minutes(99)), 100));
  const auto emaColour = seriesGraphById(*f.controller->chart(), "2_EMA")->stroke.argb;
  const int assemblies = f.controller->assemblyCount();
  // The colour inputs the kind adds to its own inputs style its curves.
  auto edited = seriesSettingsOf(1, IndicatorName::simpleMovingAverage);
  edited.inputIndicators = f.controller->indicatorsHandler().getIndicatorById(1)->inputs();
  for (auto& input : edited.inputIndicators) {
    if (input.type() == InputType::color) input.updateValue(SharedColor(0xFF123456));
  }
  f.controller->indicatorsHandler().updateIndicatorSettings(edited);
  EXPECT_EQ(f.controller->assemblyCount(), assemblies + 1);
  EXPECT_EQ(seriesGraphById(*f.controller->chart(), "1_SMA")->stroke.argb, 0xFF123456u);
  EXPECT_EQ(seriesGraphById(*f.controller->chart(), "2_EMA")->stroke.argb, emaColour);

  f.controller->updateIndicators({seriesSettingsOf(2, IndicatorName::exponentialMovingAverage)});
  EXPECT_FALSE(f.controller->chart()->data().seriesIndex("1_SMA"));
  EXPECT_TRUE(f.controller->chart()->data().seriesIndex("2_EMA"));
}

const chart::ValueAxisMarker* seriesTagById(const chart::Panel& panel, std::string_view id) {
  for (const auto& tag : panel.axisMarkers) {
    if (tag->id == id) return tag.get();
  }
  return nullptr;
}

TEST(ChartIndicators, EveryCurveShowsItsNewestValueOnItsPanelsAxisAndLevelsStandAtTheirOwn) {
  Fixture f;
  f.controller->updateIndicators({seriesSettingsOf(1, IndicatorName::simpleMovingAverage), seriesSettingsOf(2, IndicatorName::relativeStrengthIndex)});
  f.load(bars(kTen.subtract(minutes(99)), 100));
  const auto& chart = *f.controller->chart();
  const Indicator& sma = *f.controller->indicatorsHandler().getIndicatorById(1);
  const auto* smaTag = seriesTagById(chart.panels()[0], "1_SMA");
  ASSERT_NE(smaTag, nullptr) << "the SMA's tag is on the price axis";
  EXPECT_EQ(smaTag->value, *sma.getValue(0, "SMA"));
  EXPECT_EQ(smaTag->background, seriesGraphById(chart, "1_SMA")->stroke.argb);
  EXPECT_FALSE(smaTag->isStatic);
  EXPECT_EQ(seriesTagById(chart.panels()[1], "1_SMA"), nullptr);
  const auto* rsiTag = seriesTagById(chart.panels()[1], "2_RSI");
  ASSERT_NE(rsiTag, nullptr) << "the RSI's tag is on its own panel";
  EXPECT_EQ(rsiTag->value, *f.controller->indicatorsHandler().getIndicatorById(2)->getValue(0, "RSI"));
  EXPECT_EQ(rsiTag->background, seriesGraphById(chart, "2_RSI")->stroke.argb) << "in the colour its line is drawn in";
  // The visible levels stand at their values, text in their own colour on no background.
  std::vector<double> levels;
  for (const auto& tag : chart.panels()[1].axisMarkers) {
    if (!tag->isStatic) continue;
    EXPECT_EQ(tag->background >> 24, 0u) << tag->id;
    levels.push_back(tag->value);
  }
  std::vector<double> drawn;
  for (const auto& g : chart.panels()[1].graphs) {
    for (const auto& line : g.hlines) drawn.push_back(line.level);
  }
  EXPECT_EQ(levels, drawn);
  EXPECT_FALSE(levels.empty());

  // A live bar moves the tag with the curve's newest value.
  const Candle newest = f.controller->feed()[0];
  const double before = smaTag->value;
  f.streaming->last->push(Candle(newest.openTime(), newest.closeTime(), newest.open(), newest.close() + 20, newest.low(),
                                 newest.close() + 10, 5));
  f.loop.runPending();
  EXPECT_NEAR(smaTag->value, before + 10.0 / static_cast<double>(sma.inputs().front().intValue()), 1e-9);

  // A hidden indicator shows no value.
  auto hidden = seriesSettingsOf(1, IndicatorName::simpleMovingAverage);
  hidden.isVisible = false;
  f.controller->updateIndicators({hidden, seriesSettingsOf(2, IndicatorName::relativeStrengthIndex)});
  f.loop.runPending();
  const auto* gone = seriesTagById(f.controller->chart()->panels()[0], "1_SMA");
  EXPECT_TRUE(gone == nullptr || std::isnan(gone->value));
}

}  // namespace
}  // namespace zedevid
