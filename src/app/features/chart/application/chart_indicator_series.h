#pragma once

// The indicator curves of one chart as data-source columns and graphs. Every curve is addressed by
// its series key, the indicator id, "_" and the curve title; the same key names its column, its
// graph and its axis marker. Overlays draw on the main panel, oscillators each get a panel of their
// own ("panel_<id>") with their levels kept in view. Everything is rebuilt from the handler's
// indicators with each chart assembly; a live bar only rewrites rows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/chart/domain/chart_model.h"
#include "domain/engine/indicators_handler.h"

namespace zedevid {

class ChartIndicatorSeries {
 public:
  struct Curve {
    const Indicator* indicator = nullptr;
    std::string name;
    std::string key;
    std::optional<double> constant;  // a styled horizontal level
    std::int64_t offset = 0;
    std::uint32_t argb = 0xFFFFFFFF;
    // The curve's newest value on its panel's axis; none for a styled level.
    std::shared_ptr<chart::ValueAxisMarker> marker;
    // The title's one curve in the indicator's history, found once for every row written while
    // that history stays unchanged (none: read by title).
    mutable const PlotHistory* history = nullptr;
    mutable std::uint64_t historyChanges = 0;
    mutable std::uint32_t curveId = UINT32_MAX;
    // What the id was found in: ids stand while the history and its curves do.
    mutable std::uint64_t historyIdentity = 0;
    mutable std::size_t historyCurves = 0;
    // Its column, when its values can be read straight from it.
    mutable PlotHistory::ColumnView column;
  };

  // Reads the curves of every indicator of `handler`, in its order.
  void prepare(IndicatorsHandler& handler);
  void clear() { curves_.clear(); maxOffset_ = 0; minOffset_ = 0; }

  const std::vector<Curve>& curves() const { return curves_; }
  int maxOffset() const { return maxOffset_; }
  int minOffset() const { return minOffset_; }

  // The series properties that follow the five candle columns.
  void appendSeriesProperties(std::vector<chart::SeriesProperty>& series, int pricePrecision) const;
  // The curves' values at feed index `feedIndex` (newest first; negative for placeholder bars).
  void appendValues(std::vector<double>& values, std::int64_t feedIndex, std::int64_t feedLength) const;
  // The overlays' graphs on the main panel and one panel per oscillator; the last panel carries the
  // time axis.
  void addGraphs(chart::Chart& chart, IndicatorsHandler& handler, int pricePrecision) const;

  // The candle colours of the first visible indicator whose "Color Bars" input is on, taken bar by
  // bar from its "Bar Color" plot; none when no indicator colours bars.
  std::function<std::optional<chart::CandleStyle>(std::int64_t point)> candleColouring(
      IndicatorsHandler& handler, const chart::ChartDataSource& data) const;

  // Moves every curve's axis tag to its newest value (hidden where there is none, for a hidden
  // indicator, a level or a shape).
  void updateMarkers() const;

  // The series key of a curve.
  static std::string seriesKey(std::int64_t id, std::string_view curve);

 private:
  // Brings the curve's id and column up to `history` as it stands now.
  static void follow(const Curve& c, const PlotHistory& history);
  // The curve's value at candle `m` of the indicator (inside `history`, followed); NaN for none.
  static double read(const Curve& c, const PlotHistory& history, std::int64_t m);
  // A shape curve's marks on `panel`; false when the curve draws no shapes there.
  bool addShapeGraph(chart::Panel& panel, const chart::ChartDataSource& data, const Curve& c, bool mainPanel) const;

  std::vector<Curve> curves_;
  int maxOffset_ = 0;
  int minOffset_ = 0;
};

}  // namespace zedevid
