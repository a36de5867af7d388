// What the indicator kinds declare besides their curves reaches the chart: the areas between two
// curves (bands, clouds whose colour follows the curve on top), the candle colours of a kind that
// colours bars, and, with eight indicators on one chart, the price axis shows each curve at most
// once, the last price exactly at its value and no two tags over each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/features/chart/chart_fakes.h"
#include "app/features/chart/domain/chart_renderer.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {
namespace {

using namespace chart_testing;

// The id comes back as the prefix of the graph ids and series keys the tests look up: id 1 with
// the curve "upper" gives "1_upper".
IndicatorSettings graphsSettingsOf(std::int64_t id, IndicatorName name) {
  return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
}

// The result points into the panel's own list, so it must not be used once that list has changed.
// Null means the panel has no such graph, which some tests expect.
const chart::Graph* graphsById(const chart::Panel& panel, std::string_view id) {
  for (const auto& g : panel.graphs) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

// Draws nothing: the placement of the axis tags is what the paint answers.
class GraphsNullRenderer final : public chart::ChartRenderer {
 public:
  void fillRect(const chart::Rect&, std::uint32_t) override {}
  void strokeRect(const chart::Rect&, const chart::StrokeStyle&) override {}
  void line(chart::Point2, chart::Point2, const chart::StrokeStyle&) override {}
  void polyline(std::span<const chart::Point2>, const chart::StrokeStyle&) override {}
  void fillPolygon(std::span<const chart::Point2>, std::uint32_t) override {}
  void text(chart::Point2, std::string_view, const chart::TextStyle&) override {}
  void setClip(std::optional<chart::Rect>) override {}
};

// Candles that wander up and down, so that curves cross and bands widen and narrow.
std::vector<Candle> graphsWavingBars(int count) {
  std::vector<Candle> out;
  // Counted back so that the newest bar opens exactly at kTen: 300 bars start 299 minutes before
  // it.
  const DateTime start = kTen.subtract(minutes(count - 1));
  double close = 100;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    // A slow wave of about 57 bars carries a fast one of about 7. The close stays between 92.5 and
    // 107.5, and each bar opens at the close before it, so there are no price gaps.
    close = 100 + 6 * std::sin(i * 0.11) + 1.5 * std::sin(i * 0.9);
    const DateTime t = start.add(minutes(i));
    // The 0.4 margin keeps the high above and the low below the body even on a flat bar: bar 0
    // opens and closes at 100 and gets 100.4 and 99.6. The volume cycles from 10 to 16.
    out.emplace_back(t, t.add(minutes(1)), open, std::max(open, close) + 0.4, std::min(open, close) - 0.4, close, 10 + i % 7);
  }
  return out;
}

TEST(ChartIndicatorGraphs, BandsAndCloudsAreAreasBetweenTheirCurvesColouredByTheCurveOnTop) {
  Fixture f;
  f.controller->updateIndicators({graphsSettingsOf(1, IndicatorName::bollingerBands), graphsSettingsOf(2, IndicatorName::ichimoku),
                                  graphsSettingsOf(3, IndicatorName::superTrend)});
  // The indicators are set before the bars are loaded, and the chart is read only after both.
  f.load(graphsWavingBars(300));
  const auto& chart = *f.controller->chart();
  const chart::Panel& main = chart.panels()[0];
  struct Case {
    const char* id;
    std::vector<std::string> between;
    bool twoColours;  // the colour changes with the curve on top
  };
  const Case cases[] = {
      {"1_Background", {"1_upper", "1_lower"}, false},
      {"2_Cloud Fill", {"2_leadingSpanA", "2_leadingSpanB"}, true},
      {"3_UpTrend Highlighter", {"3_midPricePlot", "3_Up Trend"}, false},
      {"3_DownTrend Highlighter", {"3_midPricePlot", "3_Down Trend"}, false},
  };
  for (const Case& c : cases) {
    const chart::Graph* g = graphsById(main, c.id);
    ASSERT_NE(g, nullptr) << c.id << " has no area on the price panel";
    EXPECT_EQ(g->kind, chart::GraphKind::area) << c.id;
    EXPECT_EQ(g->seriesKeys, c.between) << c.id;
    // A key without a column in the chart's data would leave the area with no values to lie
    // between.
    for (const auto& key : g->seriesKeys) EXPECT_TRUE(chart.data().seriesIndex(key)) << key;
    // The top eight bits of an ARGB colour are its alpha; zero there would be fully transparent.
    EXPECT_NE(g->fill >> 24, 0u) << c.id << " is painted in a colour that shows";
    // An area of one colour carries it in both fields, so comparing them tells whether the colour
    // depends on the curve on top.
    EXPECT_EQ(g->fill != g->fillBelow, c.twoColours) << c.id;
    EXPECT_LT(g->layer, graphsById(main, "candles")->layer) << c.id << " lies under the candles";
  }
  // The cloud's colours are the kind's: its top colour where span A leads, the bottom one below.
  const Indicator& ichimoku = *f.controller->indicatorsHandler().getIndicatorById(2);
  const Fill& cloud = ichimoku.styledFills().front();
  EXPECT_EQ(graphsById(main, "2_Cloud Fill")->fill, cloud.topColor->value);
  EXPECT_EQ(graphsById(main, "2_Cloud Fill")->fillBelow, cloud.bottomColor->value);
  // The waves put span A above span B on some bars and below it on others, so both colours show.
  const auto a = *chart.data().seriesIndex("2_leadingSpanA");
  const auto b = *chart.data().seriesIndex("2_leadingSpanB");
  int above = 0, below = 0;
  for (std::size_t r = 0; r < chart.data().rowCount(); ++r) {
    const double x = chart.data().value(r, a), y = chart.data().value(r, b);
    // A row where either span has no value must be skipped: every comparison with NaN is false, so
    // it would be counted as below. Equal spans count as above.
    if (std::isnan(x) || std::isnan(y)) continue;
    (x >= y ? above : below)++;
  }
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
  // Hidden indicators keep their areas, hidden.
  auto list = f.controller->indicatorList();
  // The list is a local copy, so the change takes effect only through updateIndicators. Entry 0 is
  // the Bollinger bands with id 1. The chart is then asked for again instead of going through the
  // earlier reference.
  list[0].isVisible = false;
  f.controller->updateIndicators(list);
  ASSERT_NE(graphsById(f.controller->chart()->panels()[0], "1_Background"), nullptr);
  EXPECT_FALSE(graphsById(f.controller->chart()->panels()[0], "1_Background")->visible);
}

TEST(ChartIndicatorGraphs, AnOscillatorsAreasLieOnItsOwnPanelAndItsGradientsFade) {
  Fixture f;
  f.controller->updateIndicators({graphsSettingsOf(1, IndicatorName::relativeStrengthIndex)});
  f.load(graphsWavingBars(200));
  const auto& chart = *f.controller->chart();
  // The price panel and one panel for the oscillator; the cases below look for the areas on the
  // second and make sure the first has none.
  ASSERT_EQ(chart.panels().size(), 2u);
  struct Case {
    const char* id;
    std::vector<std::string> between;
    bool gradient;
  };
  const Case cases[] = {
      {"1_Overbought Gradient Fill", {"1_RSI", "1_RSI Upper Band"}, true},
      {"1_Oversold Gradient Fill", {"1_RSI", "1_RSI Lower Band"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(graphsById(chart.panels()[0], c.id), nullptr) << c.id << " is not on the price panel";
    const chart::Graph* g = graphsById(chart.panels()[1], c.id);
    ASSERT_NE(g, nullptr) << c.id;
    EXPECT_EQ(g->seriesKeys, c.between) << c.id;
    EXPECT_EQ(g->gradient, c.gradient) << c.id;
  }
}

TEST(ChartIndicatorGraphs, DotsAreMarksAtTheirValueInEachBarsColourNotAJoinedLine) {
  Fixture f;
  f.controller->updateIndicators({graphsSettingsOf(1, IndicatorName::parabolicSar)});
  f.load(graphsWavingBars(200));
  const auto& chart = *f.controller->chart();
  const chart::Graph* sar = graphsById(chart.panels()[0], "1_SAR");
  ASSERT_NE(sar, nullptr);
  EXPECT_EQ(sar->kind, chart::GraphKind::shapes);
  // The loop below calls shapeAt for every row, so the test stops here if it is not set.
  ASSERT_TRUE(sar->shapeAt);
  const Indicator& indicator = *f.controller->indicatorsHandler().getIndicatorById(1);
  const auto column = *chart.data().seriesIndex("1_SAR");
  const auto n = static_cast<std::int64_t>(f.controller->feed().length());
  std::set<std::uint32_t> colours;
  // Rows run from the oldest bar to the newest, while the indicator counts back from the newest.
  // With 200 bars, row 0 is index 199 and row 199 is index 0, before getMappedIndex turns that
  // into the indicator's own index. shapeAt takes a point index instead, which is the row plus
  // firstPointIndex.
  for (std::int64_t row = 0; row < n; ++row) {
    const auto mark = sar->shapeAt(chart.data().firstPointIndex() + row);
    const Plot* plot = indicator.findPlot("SAR", indicator.getMappedIndex(n - 1 - row));
    const double value = chart.data().value(static_cast<std::size_t>(row), column);
    // A bar with no plot or no value must give no mark at all, rather than one at a NaN height.
    if (plot == nullptr || std::isnan(value)) {
      EXPECT_FALSE(mark) << row;
      continue;
    }
    ASSERT_TRUE(mark) << row;
    EXPECT_EQ(mark->type, chart::ShapeType::circle);
    EXPECT_EQ(mark->value, value) << row;
    EXPECT_EQ(mark->argb, plot->color()->value) << row;
    colours.insert(mark->argb);
  }
  // Exactly two over the whole history: one alone would mean the waves never turned the indicator,
  // or that the marks ignore the bar's colour.
  EXPECT_EQ(colours.size(), 2u) << "rising and falling dots";
}

TEST(ChartIndicatorGraphs, AKindThatColoursBarsGivesEachCandleItsBarColourAndNoneWhenSwitchedOff) {
  Fixture f;
  f.controller->updateIndicators({graphsSettingsOf(1, IndicatorName::rangeFilter)});
  // Past the filter's warm-up, which draws nothing.
  f.load(graphsWavingBars(600));
  const auto& chart = *f.controller->chart();
  const chart::Graph* candles = graphsById(chart.panels()[0], "candles");
  ASSERT_NE(candles, nullptr);
  ASSERT_TRUE(candles->candleStyle) << "the range filter colours bars by default";
  const Indicator& filter = *f.controller->indicatorsHandler().getIndicatorById(1);
  const auto n = static_cast<std::int64_t>(f.controller->feed().length());
  std::set<std::uint32_t> seen;
  for (std::int64_t row = 0; row < n; ++row) {
    // The same reversal as for the dots: the newest row, n - 1, is index 0.
    const Plot* plot = filter.findPlot("Bar Color", filter.getMappedIndex(n - 1 - row));
    const auto style = candles->candleStyle(chart.data().firstPointIndex() + row);
    const auto colour = plot != nullptr ? plot->color() : std::nullopt;
    // No plot, no colour and a fully transparent colour all come to the same: no style for that
    // candle. The range filter's first bars take this path.
    if (!colour || (colour->value >> 24) == 0) {
      EXPECT_FALSE(style) << row;
      continue;
    }
    ASSERT_TRUE(style) << row;
    EXPECT_EQ(style->fill, colour->value) << row;
    EXPECT_EQ(style->stroke, colour->value) << row;
    seen.insert(style->fill);
  }
  EXPECT_GE(seen.size(), 2u) << "rising and falling filters colour bars differently";
  // With 600 bars the last row is 599, so this asks for row 605.
  EXPECT_FALSE(candles->candleStyle(chart.data().firstPointIndex() + n + 5)) << "past the rows there is no bar";

  auto settings = graphsSettingsOf(1, IndicatorName::rangeFilter);
  // The inputs are taken over from the running indicator, so that "Color Bars" is the only one
  // that differs. They are copied before updateIndicators, and the filter reference is not used
  // after it.
  settings.inputIndicators = filter.inputs();
  for (auto& input : settings.inputIndicators) {
    if (input.title() == "Color Bars") input.updateValue(false);
  }
  f.controller->updateIndicators({settings});
  // Switched off, the style callback itself is unset, rather than set and answering nothing for
  // each bar. The candles graph is looked up afresh, since the pointer from before the update may
  // be stale.
  EXPECT_FALSE(graphsById(f.controller->chart()->panels()[0], "candles")->candleStyle);
}

TEST(ChartIndicatorGraphs, EightIndicatorsPutEachCurveOnTheAxisOnceAroundAnExactLastPrice) {
  Fixture f;
  f.controller->updateIndicators({graphsSettingsOf(1, IndicatorName::bollingerBands), graphsSettingsOf(2, IndicatorName::ichimoku),
                                  graphsSettingsOf(3, IndicatorName::superTrend),
                                  graphsSettingsOf(4, IndicatorName::exponentialMovingAverage),
                                  graphsSettingsOf(5, IndicatorName::relativeStrengthIndex), graphsSettingsOf(6, IndicatorName::macd),
                                  graphsSettingsOf(7, IndicatorName::atr), graphsSettingsOf(8, IndicatorName::volumeOscillator)});
  f.load(graphsWavingBars(400));
  auto& chart = *f.controller->chart();
  // A short chart, where the price tags crowd.
  for (const double height : {720.0, 400.0}) {
    // Tags are placed from the panel areas and value ranges of this height, so layout and
    // autoScale both come before the paint, and again for each height.
    chart.layout({0, 0, 1440, height});
    chart.autoScale();
    // The placement can be checked without drawing because text widths come from the measurer and
    // the placed tags from the result, not from the renderer.
    GraphsNullRenderer renderer;
    const chart::FixedWidthTextMeasurer measurer;
    const auto result = chart::paintChart(chart, renderer, measurer);
    ASSERT_EQ(result.tagsByPanel.size(), chart.panels().size());
    for (std::size_t p = 0; p < chart.panels().size(); ++p) {
      const auto& tags = result.tagsByPanel[p];
      std::map<std::string, int> perId;
      for (const auto& t : tags) ++perId[t.id];
      for (const auto& [id, count] : perId) EXPECT_EQ(count, 1) << id << " on panel " << p << " at " << height;
      const chart::Panel& panel = chart.panels()[p];
      for (std::size_t i = 0; i < tags.size(); ++i) {
        EXPECT_GE(tags[i].box.top, panel.area.top - 1e-9) << tags[i].id;
        EXPECT_LE(tags[i].box.bottom(), panel.area.bottom() + 1e-9) << tags[i].id;
        // Every pair on the panel is compared, in either vertical order. Boxes that only touch are
        // apart: one from 100 to 116 and one from 116 to 132 pass, and 1e-9 absorbs rounding.
        for (std::size_t j = i + 1; j < tags.size(); ++j) {
          const bool apart = tags[i].box.bottom() <= tags[j].box.top + 1e-9 || tags[j].box.bottom() <= tags[i].box.top + 1e-9;
          EXPECT_TRUE(apart) << tags[i].id << " and " << tags[j].id << " overlap on panel " << p << " at " << height;
        }
      }
    }
    // The last price stands exactly at the newest close.
    const chart::Panel& main = chart.panels()[0];
    const auto& tags = result.tagsByPanel[0];
    // The tag is found by its marker's id, because its place in the list is not fixed.
    const auto last = std::find_if(tags.begin(), tags.end(), [&](const chart::PlacedTag& t) { return t.id == main.overlayAxisMarker->id; });
    ASSERT_NE(last, tags.end()) << "the last price has a tag";
    // Index 0 of the feed is the newest bar. Its close is mapped through the panel's current value
    // range onto the graph area, independently of the tag placement.
    const double y = chart::valueToY(f.controller->feed()[0].close(), *main.valueViewport.range(), main.graphArea.top,
                                     main.graphArea.height);
    // The middle of the box has to meet the price, not its top: a box 16 high for a price at y 100
    // starts at 92. Where tags crowd, it is therefore the others that must give way.
    EXPECT_NEAR(last->box.top + last->box.height / 2, y, 1e-9) << height;
    // Every curve drawn on the price panel with a value stands there when the axis has room.
    if (height == 720.0) {
      // Static markers and those without a finite value are not counted. The tags also include the
      // last price's own, so the count is a lower bound and not an exact match.
      std::size_t curves = 0;
      for (const auto& marker : main.axisMarkers) curves += std::isfinite(marker->value) && !marker->isStatic ? 1 : 0;
      EXPECT_GE(tags.size(), curves) << "no curve lost its tag on a tall chart";
    }
  }
}

}  // namespace
}  // namespace zedevid
