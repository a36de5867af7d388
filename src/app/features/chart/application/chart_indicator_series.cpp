#include "app/features/chart/application/chart_indicator_series.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "app/features/chart/domain/chart_formats.h"
#include "app/features/chart/domain/chart_geometry.h"
#include "domain/indicators/plot_history.h"

namespace zedevid {
namespace {

bool seriesOnPricePanel(const Indicator& indicator) {
  return indicator.position() == IndicatorPosition::overlayOnTheChart ||
         indicator.position() == IndicatorPosition::overlayAndBelowTheChart;
}

std::size_t seriesHistoryLength(const Indicator& indicator) {
  const auto& history = indicator.curvesDataByIndex();
  return history ? history->length() : 0;
}

// The newest plot of a curve that draws something (a value, or a fill).
const Plot* seriesFirstValidPlot(const Indicator& indicator, std::string_view curve) {
  const auto n = static_cast<std::int64_t>(seriesHistoryLength(indicator));
  const PlotHistory::CurveId id = n > 0 ? indicator.curveIdOf(curve) : PlotHistory::kNoCurve;
  if (id != PlotHistory::kNoCurve && indicator.curvesDataByIndex()->curveCountOf(curve) == 1) {
    // The title's one curve: candles without a value are passed over on the history's columns, not
    // by building each candle's plot (a curve empty over most of 50,000 candles cost a frame).
    const PlotHistory& history = *indicator.curvesDataByIndex();
    bool kindSeen = false;
    for (std::int64_t j = 0; j < n; ++j) {
      if (!history.has(j, id)) continue;
      if (history.value(j, id).has_value()) return indicator.findPlot(curve, j);
      // A fill draws without a value; a curve keeps its kind from candle to candle.
      if (!kindSeen) {
        kindSeen = true;
        const Plot* plot = indicator.findPlot(curve, j);
        if (plot != nullptr && plot->is<Fill>()) return plot;
      }
    }
    return nullptr;
  }
  for (std::int64_t j = 0; j < n; ++j) {
    const Plot* plot = indicator.findPlot(curve, j);
    if (plot != nullptr && (plot->is<Fill>() || plot->value().has_value())) return plot;
  }
  return nullptr;
}

std::vector<double> seriesDashOf(HLineStyle style) {
  switch (style) {
    case HLineStyle::dashed: return {4, 4};
    case HLineStyle::dotted: return {2, 2};
    case HLineStyle::solid: break;
  }
  return {};
}

// The graph of one plotted curve, none for a curve that draws nothing on its own.
std::optional<chart::Graph> seriesCurveGraph(const Indicator& indicator, const ChartIndicatorSeries::Curve& curve,
                                       bool mainPanel) {
  const Plot* plot = seriesFirstValidPlot(indicator, curve.name);
  if (plot == nullptr || !plot->isVisible()) return std::nullopt;
  if (indicator.position() == IndicatorPosition::overlayAndBelowTheChart) {
    const bool main = plot->target() == PlotTarget::mainChart;
    if (main != mainPanel) return std::nullopt;
  }
  chart::Graph g;
  g.id = curve.key;
  g.seriesKeys = {curve.key};
  g.visible = indicator.isVisible();
  g.stroke = chart::StrokeStyle{curve.argb, 1.0, {}};
  if (const auto* line = plot->as<PlotLine>()) {
    g.stroke.argb = line->color.value;
    g.stroke.width = std::clamp(line->strokeWidth, 0.5, 6.0);
    if (line->dashArray) g.stroke.dash.assign(line->dashArray->begin(), line->dashArray->end());
    if (line->style == PlotStyle::histogram) {
      g.kind = chart::GraphKind::histogram;
      g.barWidthFraction = line->barWidthRatio.value_or(0.8);
      g.fill = line->color.value;
    } else {
      g.kind = chart::GraphKind::line;
    }
    return g;
  }
  if (const auto* dot = plot->as<PlotDot>()) {
    g.kind = chart::GraphKind::line;
    g.stroke.argb = dot->color.value;
    return g;
  }
  // Shapes, boxes and fills are drawn by their own graphs, not as a curve.
  return std::nullopt;
}

}  // namespace

std::string ChartIndicatorSeries::seriesKey(std::int64_t id, std::string_view curve) {
  std::string key = std::to_string(id);
  key += '_';
  key += curve;
  return key;
}

void ChartIndicatorSeries::prepare(IndicatorsHandler& handler) {
  clear();
  for (Indicator* indicator : handler.view()) {
    if (indicator == nullptr) continue;
    std::vector<std::string> titles;
    std::set<std::string> seen;
    auto add = [&](const std::string& title) {
      if (title.empty() || !seen.insert(title).second) return;
      titles.push_back(title);
    };
    for (const std::string& title : indicator->availableCurveNames()) {
      if (title != "value") add(title);
    }
    if (seriesHistoryLength(*indicator) > 0) {
      for (const Plot& plot : (*indicator->curvesDataByIndex())[0]) {
        if (!plot.is<Fill>() && !plot.is<HLine>() && !plot.is<PlotBox>() && !plot.is<PlotSegment>()) {
          add(std::string(plot.title().view()));
        }
      }
    }
    for (const std::string& title : titles) {
      Curve c;
      c.indicator = indicator;
      c.name = title;
      c.key = seriesKey(indicator->id(), title);
      c.offset = indicator->getOffsetForCurve(title);
      c.argb = indicator->getDefaultCurveColor(title).value;
      c.marker = std::make_shared<chart::ValueAxisMarker>();
      c.marker->id = c.key;
      const Plot* newest = seriesHistoryLength(*indicator) > 0 ? indicator->findPlot(title, 0) : nullptr;
      if (newest != nullptr && (newest->is<HLine>() || newest->is<PlotShape>())) {
        c.marker->isStatic = true;
        c.marker->background = 0;
        c.marker->textArgb = c.argb;
      } else {
        // The colour the curve is drawn in, which a kind's inputs may have changed from its default.
        std::uint32_t argb = c.argb;
        if (const Plot* drawn = seriesFirstValidPlot(*indicator, title)) {
          if (const auto* line = drawn->as<PlotLine>()) argb = line->color.value;
          if (const auto* dot = drawn->as<PlotDot>()) argb = dot->color.value;
        }
        c.marker->background = argb;
        c.marker->textArgb = chart::tabTextColor(argb);
      }
      curves_.push_back(std::move(c));
    }
    for (const HLine& line : indicator->styledHlines()) {
      const std::string title(line.title.view());
      if (title.empty() || !seen.insert(title).second) continue;
      Curve c;
      c.indicator = indicator;
      c.name = title;
      c.key = seriesKey(indicator->id(), title);
      c.constant = line.value;
      c.argb = line.color.value;
      curves_.push_back(std::move(c));
    }
  }
  for (const Curve& c : curves_) {
    maxOffset_ = std::max<int>(maxOffset_, static_cast<int>(c.offset));
    minOffset_ = std::min<int>(minOffset_, static_cast<int>(c.offset));
  }
}

void ChartIndicatorSeries::appendSeriesProperties(std::vector<chart::SeriesProperty>& series, int pricePrecision) const {
  for (const Curve& c : curves_) {
    const int precision = seriesOnPricePanel(*c.indicator) ? pricePrecision : c.indicator->precision();
    series.push_back({c.key, c.name, precision});
  }
}

void ChartIndicatorSeries::appendValues(std::vector<double>& values, std::int64_t feedIndex, std::int64_t feedLength) const {
  // An indicator's curves follow one another and mostly share their candle: its mapping is asked once.
  const Indicator* mappedFor = nullptr;
  std::int64_t mappedAt = 0;
  std::int64_t mapped = 0;
  for (const Curve& c : curves_) {
    if (c.constant) {
      values.push_back(*c.constant);
      continue;
    }
    const std::int64_t at = feedIndex + c.offset;
    double v = chart::kNaN;
    if (at >= 0 && at < feedLength) {
      if (mappedFor != c.indicator || mappedAt != at) {
        mappedFor = c.indicator;
        mappedAt = at;
        mapped = c.indicator->getMappedIndex(at);
      }
      const std::int64_t m = mapped;
      const PlotHistory* history = c.indicator->curvesDataByIndex().get();
      if (history != nullptr && m >= 0 && m < static_cast<std::int64_t>(history->length())) {
        if (c.history != history || c.historyChanges != history->changeCount()) {
          // A title with one curve is read on it directly, as the indicator would after its lookup.
          const PlotHistory::CurveId id = c.indicator->curveIdOf(c.name);
          c.history = history;
          c.historyChanges = history->changeCount();
          c.curveId = id != PlotHistory::kNoCurve && history->curveCountOf(c.name) == 1 ? id : PlotHistory::kNoCurve;
          c.column = c.curveId != PlotHistory::kNoCurve ? history->columnView(c.curveId) : PlotHistory::ColumnView();
        }
        if (c.column.values != nullptr) {
          const std::int64_t slot = c.column.slotOf(m);
          if (c.column.inLayout[c.column.layoutOf[slot]] != 0) {
            const std::uint64_t bits = c.column.values[slot];
            if (bits != PlotHistory::bitsOf(std::nullopt)) v = std::bit_cast<double>(bits);
          }
        } else if (c.curveId != PlotHistory::kNoCurve) {
          if (history->has(m, c.curveId)) {
            if (const auto value = history->valueAsOf(m, c.curveId, 0)) v = *value;
          }
        } else if (const auto value = c.indicator->getValue(m, c.name)) {
          v = *value;
        }
      }
    }
    values.push_back(v);
  }
}

void ChartIndicatorSeries::updateMarkers() const {
  for (const Curve& c : curves_) {
    if (!c.marker) continue;
    // Shapes and levels were told apart at assembly: a live bar only reads the column.
    double value = chart::kNaN;
    if (!c.marker->isStatic && c.indicator->isVisible()) {
      if (const auto v = c.indicator->getValue(0, c.name)) value = *v;
    }
    c.marker->value = std::isfinite(value) ? value : chart::kNaN;
  }
}

void ChartIndicatorSeries::addGraphs(chart::Chart& chart, IndicatorsHandler& handler, int pricePrecision) const {
  if (chart.panels().empty()) return;
  for (const Curve& c : curves_) {
    if (c.constant || !seriesOnPricePanel(*c.indicator)) continue;
    if (auto g = seriesCurveGraph(*c.indicator, c, true)) {
      chart.panels()[0].graphs.push_back(std::move(*g));
      if (c.marker) chart.panels()[0].axisMarkers.push_back(c.marker);
    }
  }
  const auto& oscillators = handler.oscillators();
  for (std::size_t i = 0; i < oscillators.size(); ++i) {
    const Indicator& indicator = *oscillators[i];
    chart::Panel panel;
    panel.id = "panel_" + std::to_string(indicator.id());
    panel.weight = 0.3;
    const int precision = indicator.position() == IndicatorPosition::overlayAndBelowTheChart ? pricePrecision
                                                                                              : indicator.precision();
    panel.valueViewport.setPrecision(precision);
    panel.valueAxisWidth = chart.panels()[0].valueAxisWidth;
    panel.valueSuffix = std::string(indicator.valueSuffix());
    chart::Graph grid;
    grid.id = "grid_" + std::to_string(indicator.id());
    grid.kind = chart::GraphKind::grid;
    grid.layer = 0;
    panel.graphs.push_back(grid);
    std::vector<std::string> keys;
    std::vector<double> levels;
    chart::Graph hlines;
    hlines.id = std::to_string(indicator.id()) + "_hlines";
    hlines.kind = chart::GraphKind::hlines;
    hlines.visible = indicator.isVisible();
    for (const HLine& line : indicator.styledHlines()) {
      if (!line.isVisible) continue;
      levels.push_back(line.value);
      // The level's value stands on the axis in the line's colour.
      auto tag = std::make_shared<chart::ValueAxisMarker>();
      tag->id = hlines.id + "_" + std::to_string(hlines.hlines.size());
      tag->value = indicator.isVisible() ? line.value : chart::kNaN;
      tag->isStatic = true;
      tag->background = 0;
      tag->textArgb = line.color.value;
      panel.axisMarkers.push_back(std::move(tag));
      hlines.hlines.push_back(chart::HLineConfig{
          line.value, chart::StrokeStyle{line.color.value, static_cast<double>(line.linewidth), seriesDashOf(line.linestyle)},
          std::string(line.title.view())});
    }
    if (!hlines.hlines.empty()) panel.graphs.push_back(std::move(hlines));
    for (const Curve& c : curves_) {
      if (c.indicator != &indicator || c.constant) continue;
      auto g = seriesCurveGraph(indicator, c, false);
      if (!g) continue;
      keys.push_back(c.key);
      panel.graphs.push_back(std::move(*g));
      if (c.marker) panel.axisMarkers.push_back(c.marker);
    }
    panel.valueViewport.setStrategy(std::make_shared<chart::MarginAutoScale>(std::move(keys), 0.15, 0.15, std::move(levels)));
    chart.panels().push_back(std::move(panel));
  }
  if (chart.panels().size() > 1) {
    for (auto& p : chart.panels()) p.timeAxis = false;
    chart.panels().back().timeAxis = true;
  }
}

}  // namespace zedevid
