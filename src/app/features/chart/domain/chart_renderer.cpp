#include "app/features/chart/domain/chart_renderer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>

namespace zedevid::chart {

double FixedWidthTextMeasurer::width(std::string_view text, const TextStyle& style) const {
  std::size_t codePoints = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++codePoints;
  }
  return static_cast<double>(codePoints) * style.size * 0.6;
}

std::string formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::max(decimals, 0));
  std::string text(buffer, result.ptr);
  if (text == "-0" || text.rfind("-0.", 0) == 0) {
    if (text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  }
  return text;
}

std::vector<double> stackTags(std::span<const double> wanted, double h, double top, double bottom) {
  std::vector<std::size_t> order(wanted.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
  std::vector<double> placed(wanted.size());
  double floor = top + h / 2;
  for (const std::size_t i : order) {
    const double y = std::max(wanted[i], floor);
    placed[i] = y;
    floor = y + h;
  }
  // Past the bottom: push the run back up, keeping the spacing.
  double ceiling = bottom - h / 2;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (placed[*it] <= ceiling) break;
    placed[*it] = ceiling;
    ceiling -= h;
  }
  return placed;
}

std::vector<std::optional<double>> placeTags(std::span<const double> wanted, double h, double top, double bottom,
                                             std::optional<std::size_t> pinned) {
  std::vector<std::optional<double>> placed(wanted.size());
  if (wanted.empty() || h <= 0) return placed;
  // Stacks the tags `members` between `from` and `to`; those that do not fit, farthest from `anchor`
  // first, are left out.
  auto stackBetween = [&](std::vector<std::size_t> members, double from, double to, double anchor) {
    const auto room = static_cast<std::size_t>(std::max(0.0, std::floor((to - from) / h + 1e-9)));
    if (members.size() > room) {
      std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(wanted[a] - anchor) < std::abs(wanted[b] - anchor);
      });
      members.resize(room);
    }
    // Tags beyond the axis end all clamp to its edge: they keep the order of their values there.
    std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
    std::vector<double> at;
    for (const std::size_t i : members) at.push_back(std::clamp(wanted[i], from + h / 2, to - h / 2));
    const auto centres = stackTags(at, h, from, to);
    for (std::size_t k = 0; k < members.size(); ++k) placed[members[k]] = centres[k];
  };
  if (!pinned || *pinned >= wanted.size()) {
    std::vector<std::size_t> all(wanted.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    stackBetween(std::move(all), top, bottom, (top + bottom) / 2);
    return placed;
  }
  // The pinned tag stays at its value (only kept inside the axis); the others make way on its side.
  const double centre = std::clamp(wanted[*pinned], top + h / 2, bottom - h / 2);
  placed[*pinned] = centre;
  std::vector<std::size_t> above, below;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (i == *pinned) continue;
    (wanted[i] < wanted[*pinned] ? above : below).push_back(i);
  }
  stackBetween(std::move(above), top, centre - h / 2, centre);
  stackBetween(std::move(below), centre + h / 2, bottom, centre);
  return placed;
}

namespace {

struct View {
  const Chart& chart;
  const Panel& panel;
  PointRange points;
  ValueRange values;
  std::int64_t fromRow;
  std::int64_t toRow;
  double x(double point) const { return pointToX(point, points, panel.graphArea.left, panel.graphArea.width); }
  double y(double value) const { return valueToY(value, values, panel.graphArea.top, panel.graphArea.height); }
  double barPx() const { return barWidth(points, panel.graphArea.width); }
};

std::uint32_t withAlpha(std::uint32_t argb, std::uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha << 24); }

void paintGrid(const View& v, ChartRenderer& r, std::uint32_t colour) {
  const StrokeStyle s{colour, 1.0, {}};
  const Rect& g = v.panel.graphArea;
  for (const double tick : niceTicks(v.values.min, v.values.max, std::max(1, static_cast<int>(g.height / 50)))) {
    const double y = std::round(v.y(tick)) + 0.5;
    r.line({g.left, y}, {g.right(), y}, s);
  }
  const double step = std::max(1.0, niceStep(v.points.width(), std::max(1, static_cast<int>(g.width / 100))));
  for (double p = std::ceil(v.points.start / step) * step; p <= v.points.end; p += step) {
    const double x = std::round(v.x(p)) + 0.5;
    r.line({x, g.top}, {x, g.bottom()}, s);
  }
}

// The pixels a non-antialiased stroke of `width` covers in pixel column `column` between ys `a`
// and `b`: those whose centres lie inside it, as the raster engine fills such a stroke; at least one.
// Far-off ends are pulled in to just outside `area`, which the clip cuts anyway.
Rect columnSpan(double column, double a, double b, double width, const Rect& area) {
  const double half = std::max(width, 1.0) / 2;
  const double lowest = area.top - half - 2, highest = area.bottom() + half + 2;
  const double top = std::clamp(std::min(a, b), lowest, highest);
  const double bottom = std::clamp(std::max(a, b), lowest, highest);
  const double y0 = std::ceil(top - half - 0.5);
  const double y1 = std::max(std::ceil(bottom + half - 0.5), y0 + 1);
  const double x0 = std::ceil(column - half);
  const double x1 = std::max(std::ceil(column + half), x0 + 1);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Rects gathered by colour and handed to the renderer one batch per colour. Its storage outlives a
// paint, so frames after the first allocate nothing.
class RectBatches {
 public:
  void add(std::uint32_t argb, const Rect& rect) {
    if (last_ < used_ && batches_[last_].argb == argb) {
      batches_[last_].rects.push_back(rect);
      return;
    }
    for (last_ = 0; last_ < used_ && batches_[last_].argb != argb; ++last_) {
    }
    if (last_ == used_) {
      if (used_ == batches_.size()) batches_.emplace_back();
      batches_[used_].argb = argb;
      batches_[used_].rects.clear();
      ++used_;
    }
    batches_[last_].rects.push_back(rect);
  }
  void flush(ChartRenderer& r) {
    for (std::size_t i = 0; i < used_; ++i) r.fillRects(batches_[i].rects, batches_[i].argb);
    used_ = 0;
    last_ = 0;
  }

 private:
  struct Batch {
    std::uint32_t argb = 0;
    std::vector<Rect> rects;
  };
  std::vector<Batch> batches_;
  std::size_t used_ = 0;
  std::size_t last_ = 0;
};

// One curve's values in one pixel column when bars are under a pixel wide.
struct ColumnEnvelope {
  double column = 0;  // the pixel column's left edge
  double first = 0;
  double last = 0;
  double low = 0;
  double high = 0;
  bool joined = false;  // the line runs on from the previous column (no gap between)
};

// The zoomed-out curves of a panel, reduced per pixel column in one pass over the rows in view.
struct CurveColumns {
  std::vector<std::size_t> series;
  std::vector<std::vector<ColumnEnvelope>> columns;  // by position in `series`
  std::vector<char> gap;
  std::vector<const double*> rows;  // the values of one column's rows, while reducing
  const std::vector<ColumnEnvelope>* of(std::size_t seriesIndex) const {
    for (std::size_t i = 0; i < series.size(); ++i) {
      if (series[i] == seriesIndex) return &columns[i];
    }
    return nullptr;
  }
};

// What a panel's pixel columns are reduced from: the rows (their store and its revision) and where
// the view puts them.
struct ColumnsKey {
  std::uint64_t source = 0;
  std::uint64_t revision = 0;
  double start = 0;
  double end = 0;
  double left = 0;
  double width = 0;
  std::int64_t fromRow = 0;
  std::int64_t toRow = -1;
  bool operator==(const ColumnsKey&) const = default;
};

// A zoomed-out panel's columns, kept while its rows and view stay: a paint again (the crosshair
// moving, each part of a partial repaint) reads 50,000 rows no more.
struct PanelColumns {
  ColumnsKey key;
  std::uint64_t lastUse = 0;
  bool reduced = false;
  CurveColumns curves;
  struct Candles {
    std::array<std::size_t, 4> series{};
    std::vector<BarBucket> buckets;
  };
  std::vector<Candles> candles;
};

// Buffers reused from one paint to the next (paints run on one thread at a time).
struct Scratch {
  RectBatches wicks;
  RectBatches bodies;
  std::vector<Rect> rects;
  // A few panels' columns, the least recently used taken for another.
  std::array<PanelColumns, 4> columns;
  std::uint64_t uses = 0;
  PanelColumns* current = nullptr;  // the panel being painted, when zoomed out
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

// A line graph the column reduction draws: solid, one colour (per-bar line styles and dashes need
// the bars one by one).
std::optional<std::size_t> reducibleSeries(const ChartDataSource& d, const Graph& g) {
  if (!g.visible || g.kind != GraphKind::line || g.lineStyle || !g.stroke.dash.empty() || g.seriesKeys.empty()) {
    return std::nullopt;
  }
  return d.seriesIndex(g.seriesKeys[0]);
}

// The lowest and highest of rows[from .. to - 1][key], rows[from] holding a value. Out of line and
// as selects: inlined, the compiler kept the two in memory, a store and a load on every row's
// chain; and a random walk sets a new extreme often and at random, which a branch mispredicts. A
// missing value (NaN) is below and above nothing, so it changes neither.
struct Extremes {
  double low;
  double high;
};
[[gnu::noinline]] Extremes extremesOf(const double* const* rows, std::size_t from, std::size_t to, std::size_t key) {
  double low = rows[from][key];
  double high = low;
  for (std::size_t k = from + 1; k < to; ++k) {
    const double value = rows[k][key];
    low = value < low ? value : low;
    high = value > high ? value : high;
  }
  return {low, high};
}

// Rows rows[0 .. count - 1], the first at `firstRow`, as one bar: the first open, highest high,
// lowest low and last close, rows with a missing price left out; none when every row misses one.
// Out of line for the reason `extremesOf` is.
[[gnu::noinline]] std::optional<BarBucket> bucketOf(const double* const* rows, std::size_t count,
                                                   const std::array<std::size_t, 4>& k, std::int64_t firstRow) {
  auto missing = [&](std::size_t j) {
    const double* values = rows[j];
    return std::isnan(values[k[0]]) || std::isnan(values[k[1]]) || std::isnan(values[k[2]]) || std::isnan(values[k[3]]);
  };
  std::size_t j = 0;
  while (j < count && missing(j)) ++j;
  if (j == count) return std::nullopt;
  const std::size_t firstAt = j;
  double high = rows[j][k[1]];
  double low = rows[j][k[2]];
  std::size_t lastAt = j;
  for (++j; j < count; ++j) {
    if (missing(j)) [[unlikely]] continue;
    const double h = rows[j][k[1]];
    const double l = rows[j][k[2]];
    high = h > high ? h : high;
    low = l < low ? l : low;
    lastAt = j;
  }
  const auto at = [firstRow](std::size_t i) { return firstRow + static_cast<std::int64_t>(i); };
  return BarBucket{at(firstAt), at(lastAt), rows[firstAt][k[0]], high, low, rows[lastAt][k[3]]};
}

// The curves of `panel.curves.series` and the bars of each `panel.candles` reduced per pixel column,
// in one pass over the rows in view.
void reducePanel(const View& v, PanelColumns& panel) {
  const ChartDataSource& d = v.chart.data();
  CurveColumns& out = panel.curves;
  for (auto& c : panel.candles) c.buckets.clear();
  const std::size_t n = out.series.size();
  if (out.columns.size() < n) out.columns.resize(n);
  const auto expected = static_cast<std::size_t>(v.panel.graphArea.width) + 4;
  for (std::size_t i = 0; i < n; ++i) {
    out.columns[i].clear();
    out.columns[i].reserve(expected);
  }
  out.gap.assign(n, 0);
  // A column's rows at a time, each curve's envelope in locals: the rows of one column are few and
  // stay in cache while every curve is read from them.
  auto& rows = out.rows;
  const auto columnOf = [&v](std::int64_t row) { return std::floor(v.x(static_cast<double>(row))); };
  // A row's x never falls as the row grows, so a column's rows end where a guess from the rows per
  // column, stepped back and on, meets the first row of another column: a few xs a column instead
  // of one a row.
  const double perColumn = v.points.width() / v.panel.graphArea.width;
  const std::int64_t guess = perColumn >= 2.0 && perColumn < 1e6 ? static_cast<std::int64_t>(perColumn) : 1;
  std::int64_t row = v.fromRow;
  double column = columnOf(row);
  while (row <= v.toRow) {
    std::int64_t end = std::min(row + guess, v.toRow + 1);
    while (end > row + 1 && columnOf(end - 1) != column) --end;
    while (end <= v.toRow && columnOf(end) == column) ++end;
    const double next = end <= v.toRow ? columnOf(end) : column;
    rows.clear();
    for (; row < end; ++row) rows.push_back(d.row(static_cast<std::size_t>(row)).data());
    const double* const* r = rows.data();
    const std::size_t count = rows.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t key = out.series[i];
      auto& cols = out.columns[i];
      // The column's first value; the missing ones before it make a gap.
      std::size_t j = 0;
      while (j < count && std::isnan(r[j][key])) ++j;
      if (j == count) {
        out.gap[i] = 1;
        continue;
      }
      const bool joined = j == 0 && out.gap[i] == 0 && !cols.empty() && cols.back().column == column - 1;
      const Extremes e = extremesOf(r, j, count, key);
      std::size_t lastAt = count - 1;
      while (std::isnan(r[lastAt][key])) --lastAt;
      cols.push_back(ColumnEnvelope{column, r[j][key], r[lastAt][key], e.low, e.high, joined});
      out.gap[i] = lastAt + 1 == count ? 0 : 1;
    }
    // The column's bars as one bucket: its first open, highest high, lowest low and last close,
    // rows with a missing price left out.
    const std::int64_t firstRow = row - static_cast<std::int64_t>(count);
    for (auto& candles : panel.candles) {
      if (const auto b = bucketOf(r, count, candles.series, firstRow)) candles.buckets.push_back(*b);
    }
    column = next;
  }
}

// The panel's reduced columns for this view, reduced again only when its rows or view changed.
PanelColumns& columnsFor(const View& v, std::span<const Graph* const> graphs) {
  Scratch& s = scratch();
  const ColumnsKey key{v.chart.data().identity(), v.chart.data().revision(), v.points.start, v.points.end,
                       v.panel.graphArea.left, v.panel.graphArea.width, v.fromRow, v.toRow};
  PanelColumns* entry = &s.columns[0];
  for (PanelColumns& c : s.columns) {
    if (c.key == key && c.lastUse > 0) {
      entry = &c;
      break;
    }
    if (c.lastUse < entry->lastUse) entry = &c;
  }
  const bool same = entry->key == key && entry->lastUse > 0;
  entry->key = key;
  entry->lastUse = ++s.uses;
  // The curves and bars asked for may change with the graphs shown, the rows not.
  const ChartDataSource& d = v.chart.data();
  std::vector<std::size_t> curves;
  std::vector<std::array<std::size_t, 4>> bars;
  for (const Graph* g : graphs) {
    if (const auto idx = reducibleSeries(d, *g); idx && std::find(curves.begin(), curves.end(), *idx) == curves.end()) {
      curves.push_back(*idx);
    }
    if (g->kind != GraphKind::candles || g->seriesKeys.size() < 4) continue;
    std::array<std::size_t, 4> k{};
    bool all = true;
    for (std::size_t i = 0; i < 4 && all; ++i) {
      const auto idx = d.seriesIndex(g->seriesKeys[i]);
      all = idx.has_value();
      if (all) k[i] = *idx;
    }
    if (all && std::find(bars.begin(), bars.end(), k) == bars.end()) bars.push_back(k);
  }
  bool kept = same && entry->reduced && entry->curves.series == curves && entry->candles.size() == bars.size();
  for (std::size_t i = 0; kept && i < bars.size(); ++i) kept = entry->candles[i].series == bars[i];
  if (!kept) {
    entry->curves.series = std::move(curves);
    entry->candles.resize(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) entry->candles[i].series = bars[i];
    reducePanel(v, *entry);
    entry->reduced = true;
  }
  return *entry;
}

// A reduced curve: each column from its lowest to its highest value, stretched to halfway towards
// its neighbours' ends, which is what the one-pixel segments between columns would cover.
void paintCurveColumns(const View& v, const Graph& graph, const std::vector<ColumnEnvelope>& cols, ChartRenderer& r) {
  auto& rects = scratch().rects;
  rects.clear();
  const double w = std::max(1.0, graph.stroke.width);
  for (std::size_t j = 0; j < cols.size(); ++j) {
    const ColumnEnvelope& e = cols[j];
    double top = std::min(v.y(e.high), v.y(e.low));
    double bottom = std::max(v.y(e.high), v.y(e.low));
    if (e.joined) {
      const double mid = (v.y(cols[j - 1].last) + v.y(e.first)) / 2;
      top = std::min(top, mid);
      bottom = std::max(bottom, mid);
    }
    if (j + 1 < cols.size() && cols[j + 1].joined) {
      const double mid = (v.y(e.last) + v.y(cols[j + 1].first)) / 2;
      top = std::min(top, mid);
      bottom = std::max(bottom, mid);
    }
    rects.push_back(columnSpan(e.column, top, bottom, w, v.panel.graphArea));
  }
  r.fillRects(rects, graph.stroke.argb);
}

std::size_t paintCandles(const View& v, const Graph& graph, ChartRenderer& r, const ChartTheme& theme) {
  const ChartDataSource& d = v.chart.data();
  if (graph.seriesKeys.size() < 4) return 0;
  std::size_t k[4];
  for (int i = 0; i < 4; ++i) {
    const auto idx = d.seriesIndex(graph.seriesKeys[static_cast<std::size_t>(i)]);
    if (!idx) return 0;
    k[i] = *idx;
  }
  const double px = v.barPx();
  const std::int64_t first = d.firstPointIndex();
  const Rect& g = v.panel.graphArea;
  Scratch& s = scratch();
  if (px < 1.0) {
    // Bars under a pixel merge per pixel column (first open, highest high, lowest low, last close),
    // so 50,000 bars cost one rect per column, in the colour of the bucket's direction or, when the
    // graph colours bars, of its newest bar.
    auto aggregate = [&] {
      return aggregateBars(v.fromRow, v.toRow, v.points, g.left, g.width,
                           [&](std::int64_t row, double& o, double& h, double& l, double& c) {
                             const auto values = d.row(static_cast<std::size_t>(row));
                             o = values[k[0]];
                             h = values[k[1]];
                             l = values[k[2]];
                             c = values[k[3]];
                           });
    };
    // Reduced with the panel's curves, in their pass over the rows.
    std::vector<BarBucket> fresh;
    const std::vector<BarBucket>* kept = nullptr;
    if (s.current != nullptr) {
      const std::array<std::size_t, 4> series{k[0], k[1], k[2], k[3]};
      const auto& candles = s.current->candles;
      const auto it = std::find_if(candles.begin(), candles.end(), [&](const PanelColumns::Candles& c) { return c.series == series; });
      if (it != candles.end()) kept = &it->buckets;
    }
    if (kept == nullptr) {
      fresh = aggregate();
      kept = &fresh;
    }
    const auto& buckets = *kept;
    for (const BarBucket& b : buckets) {
      std::uint32_t colour = b.close >= b.open ? theme.bullish : theme.bearish;
      if (graph.candleStyle) {
        if (const auto style = graph.candleStyle(first + b.lastRow)) colour = style->fill;
      }
      const double column = std::floor(v.x(static_cast<double>(b.firstRow)));
      s.wicks.add(colour, columnSpan(column, v.y(b.high), v.y(b.low), 1.0, g));
    }
    s.wicks.flush(r);
    return buckets.size();
  }
  std::size_t drawn = 0;
  const double body = std::max(1.0, std::floor(px * 0.7));
  for (std::int64_t row = v.fromRow; row <= v.toRow; ++row) {
    const auto values = d.row(static_cast<std::size_t>(row));
    const double o = values[k[0]], h = values[k[1]], l = values[k[2]], c = values[k[3]];
    if (std::isnan(o) || std::isnan(h) || std::isnan(l) || std::isnan(c)) continue;
    std::uint32_t fill = c >= o ? theme.bullish : theme.bearish;
    std::uint32_t stroke = fill;
    if (graph.candleStyle) {
      if (const auto style = graph.candleStyle(first + row)) {
        fill = style->fill;
        stroke = style->stroke;
      }
    }
    const double cx = std::round(v.x(static_cast<double>(row)));
    s.wicks.add(stroke, columnSpan(cx, v.y(h), v.y(l), 1.0, g));
    const double top = std::round(v.y(std::max(o, c)));
    const double bottom = std::max(std::round(v.y(std::min(o, c))), top + 1);
    s.bodies.add(fill, Rect{cx - std::floor(body / 2), top, body, bottom - top});
    ++drawn;
  }
  // Wicks first, bodies over them; bars never overlap, so batching keeps the picture.
  s.wicks.flush(r);
  s.bodies.flush(r);
  return drawn;
}

void paintLine(const View& v, const Graph& graph, ChartRenderer& r) {
  const ChartDataSource& d = v.chart.data();
  if (graph.seriesKeys.empty()) return;
  const auto idx = d.seriesIndex(graph.seriesKeys[0]);
  if (!idx) return;
  if (v.barPx() < 1.0 && reducibleSeries(d, graph) && scratch().current != nullptr) {
    if (const auto* cols = scratch().current->curves.of(*idx)) return paintCurveColumns(v, graph, *cols, r);
  }
  const std::int64_t first = d.firstPointIndex();
  std::vector<Point2> run;
  auto flush = [&] {
    if (run.size() >= 2) r.polyline(run, graph.stroke);
    run.clear();
  };
  const bool merge = v.barPx() < 1.0;
  double lastColumn = -1e300;
  for (std::int64_t row = v.fromRow; row <= v.toRow; ++row) {
    const double value = d.value(static_cast<std::size_t>(row), *idx);
    if (std::isnan(value)) {
      flush();
      continue;
    }
    const Point2 p{v.x(static_cast<double>(row)), v.y(value)};
    if (graph.lineStyle && !run.empty()) {
      if (const auto style = graph.lineStyle(first + row)) {
        r.line(run.back(), p, *style);
        run.assign(1, p);
        continue;
      }
    }
    if (merge && std::floor(p.x) == lastColumn && run.size() >= 2) {
      run.back() = p;  // the newest value of the column; the column's range is covered by its neighbours
      continue;
    }
    lastColumn = std::floor(p.x);
    run.push_back(p);
  }
  flush();
}

void paintArea(const View& v, const Graph& graph, ChartRenderer& r) {
  const ChartDataSource& d = v.chart.data();
  const std::int64_t first = d.firstPointIndex();
  const Rect& g = v.panel.graphArea;
  if (graph.backgroundColor) {
    // One rectangle per run of neighbouring bars of one colour; a bar without a colour ends the run.
    std::optional<std::uint32_t> runColour;
    double runStart = 0;
    double runEnd = 0;
    auto close = [&] {
      if (runColour) {
        const double left = std::floor(runStart);
        r.fillRect(Rect{left, g.top, std::max(1.0, std::ceil(runEnd) - left), g.height}, *runColour);
      }
      runColour.reset();
    };
    for (std::int64_t row = v.fromRow; row <= v.toRow; ++row) {
      const auto colour = graph.backgroundColor(first + row);
      if (!colour || (*colour >> 24) == 0) {
        close();
        continue;
      }
      const double left = v.x(static_cast<double>(row) - 0.5);
      const double right = v.x(static_cast<double>(row) + 0.5);
      if (runColour && *runColour == *colour) {
        runEnd = right;
        continue;
      }
      close();
      runColour = colour;
      runStart = left;
      runEnd = right;
    }
    close();
    return;
  }
  if (graph.seriesKeys.empty()) return;
  const auto upper = d.seriesIndex(graph.seriesKeys[0]);
  const auto lower = graph.seriesKeys.size() > 1 ? d.seriesIndex(graph.seriesKeys[1]) : std::nullopt;
  if (!upper) return;
  // A gradient area fades its top colour out towards the panel's bottom, and its bottom colour in.
  auto side = [&](std::span<const Point2> polygon, bool above) {
    if (!graph.gradient) return r.fillPolygon(polygon, above ? graph.fill : graph.fillBelow);
    if (above) return r.fillPolygonGradient(polygon, graph.fill, graph.fill & 0x00FFFFFFu, g.top, g.bottom());
    r.fillPolygonGradient(polygon, graph.fillBelow & 0x00FFFFFFu, graph.fillBelow, g.top, g.bottom());
  };
  for (std::int64_t row = v.fromRow; row < v.toRow; ++row) {
    const auto a = static_cast<std::size_t>(row);
    const double u0 = d.value(a, *upper), u1 = d.value(a + 1, *upper);
    const double l0 = lower ? d.value(a, *lower) : graph.baseValue, l1 = lower ? d.value(a + 1, *lower) : graph.baseValue;
    if (std::isnan(u0) || std::isnan(u1) || std::isnan(l0) || std::isnan(l1)) continue;
    const double x0 = v.x(static_cast<double>(row)), x1 = v.x(static_cast<double>(row + 1));
    const double d0 = u0 - l0, d1 = u1 - l1;
    if (graph.areaColor) {
      if (const auto colour = graph.areaColor(first + row)) {
        const Point2 quad[4] = {{x0, v.y(u0)}, {x1, v.y(u1)}, {x1, v.y(l1)}, {x0, v.y(l0)}};
        r.fillPolygon(quad, *colour);
        continue;
      }
    }
    if ((d0 > 0 && d1 < 0) || (d0 < 0 && d1 > 0)) {
      // The series cross between the bars: split there, each side in its own colour.
      const double t = d0 / (d0 - d1);
      const double xc = x0 + (x1 - x0) * t;
      const double yc = v.y(u0 + (u1 - u0) * t);
      const Point2 left[3] = {{x0, v.y(u0)}, {xc, yc}, {x0, v.y(l0)}};
      const Point2 right[3] = {{xc, yc}, {x1, v.y(u1)}, {x1, v.y(l1)}};
      side(left, d0 > 0);
      side(right, d1 > 0);
      continue;
    }
    // Equal curves count as the first on top.
    const Point2 quad[4] = {{x0, v.y(u0)}, {x1, v.y(u1)}, {x1, v.y(l1)}, {x0, v.y(l0)}};
    side(quad, d0 >= 0 && d1 >= 0);
  }
}

void paintHistogram(const View& v, const Graph& graph, ChartRenderer& r) {
  const ChartDataSource& d = v.chart.data();
  if (graph.seriesKeys.empty()) return;
  const auto idx = d.seriesIndex(graph.seriesKeys[0]);
  if (!idx) return;
  const std::int64_t first = d.firstPointIndex();
  const double w = std::max(1.0, v.barPx() * graph.barWidthFraction);
  const double base = v.y(graph.baseValue);
  for (std::int64_t row = v.fromRow; row <= v.toRow; ++row) {
    const double value = d.value(static_cast<std::size_t>(row), *idx);
    if (std::isnan(value)) continue;
    std::uint32_t colour = graph.fill != 0 ? graph.fill : graph.stroke.argb;
    if (graph.barColor) {
      if (const auto c = graph.barColor(first + row)) colour = *c;
    }
    const double y = v.y(value);
    const double x = v.x(static_cast<double>(row));
    r.fillRect(Rect{x - w / 2, std::min(y, base), w, std::max(1.0, std::abs(base - y))}, colour);
  }
}

void paintShape(const View& v, const ShapeAt& s, ChartRenderer& r, const TextMeasurer& m) {
  const double x = v.x(s.point);
  const double gap = 4;
  const double y = v.y(s.value) + (s.placement == ShapePlacement::belowBar   ? gap
                                   : s.placement == ShapePlacement::aboveBar ? -gap
                                                                             : 0.0);
  const double h = s.size / 2;
  const StrokeStyle stroke{s.argb, 2.0, {}};
  switch (s.type) {
    case ShapeType::arrowUp:
    case ShapeType::triangleUp: {
      const Point2 tri[3] = {{x, y}, {x - h, y + s.size}, {x + h, y + s.size}};
      r.fillPolygon(tri, s.argb);
      break;
    }
    case ShapeType::arrowDown:
    case ShapeType::triangleDown: {
      const Point2 tri[3] = {{x, y}, {x - h, y - s.size}, {x + h, y - s.size}};
      r.fillPolygon(tri, s.argb);
      break;
    }
    case ShapeType::plus:
      r.line({x - h, y}, {x + h, y}, stroke);
      r.line({x, y - h}, {x, y + h}, stroke);
      break;
    case ShapeType::cross:
      r.line({x - h, y - h}, {x + h, y + h}, stroke);
      r.line({x - h, y + h}, {x + h, y - h}, stroke);
      break;
    case ShapeType::circle: {
      Point2 ring[16];
      for (int i = 0; i < 16; ++i) {
        const double a = i * 3.14159265358979323846 / 8;
        ring[i] = {x + h * std::cos(a), y + h * std::sin(a)};
      }
      r.fillPolygon(ring, s.argb);
      break;
    }
    case ShapeType::diamond: {
      const Point2 rhombus[4] = {{x, y - h}, {x + h, y}, {x, y + h}, {x - h, y}};
      r.fillPolygon(rhombus, s.argb);
      break;
    }
    case ShapeType::label:
      break;
  }
  // Only a label shape shows its text; other shapes carry theirs for the legend and hit tests.
  if (!s.text.empty() && s.type == ShapeType::label) {
    const TextStyle ts{s.textArgb, 9, true};
    const double w = m.width(s.text, ts) + 6;
    const double th = m.height(ts) + 2;
    const bool below = s.type == ShapeType::arrowUp || s.type == ShapeType::triangleUp;
    const Rect box{x - w / 2, below ? y + s.size + 2 : y - s.size - 2 - th, w, th};
    r.fillRect(box, s.argb);
    r.text({box.left + 3, box.top + 1}, s.text, ts);
  }
}

void paintAnnotations(const View& v, ChartRenderer& r, const TextMeasurer& m) {
  const Chart& chart = v.chart;
  const Rect& g = v.panel.graphArea;
  for (const Annotation& a : chart.annotations()) {
    if (a.panelId != v.panel.id || a.anchors.empty()) continue;
    const bool selected = chart.selectedAnnotation() && *chart.selectedAnnotation() == a.id;
    StrokeStyle s = a.stroke;
    const Point2 p0{v.x(a.anchors[0].point), v.y(a.anchors[0].value)};
    const Point2 p1 = a.anchors.size() > 1 ? Point2{v.x(a.anchors[1].point), v.y(a.anchors[1].value)} : p0;
    switch (a.kind) {
      case AnnotationKind::horizontalLine:
        r.line({g.left, p0.y}, {g.right(), p0.y}, s);
        break;
      case AnnotationKind::trendLine:
      case AnnotationKind::regressionChannel:
        r.line(p0, p1, s);
        break;
      case AnnotationKind::rectangle:
      case AnnotationKind::measure: {
        const Rect box{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x), std::abs(p1.y - p0.y)};
        r.fillRect(box, withAlpha(s.argb, 0x33));
        r.strokeRect(box, s);
        if (a.kind == AnnotationKind::measure && a.anchors.size() > 1) {
          const double from = a.anchors[0].value;
          const double change = a.anchors[1].value - from;
          const std::string label = formatFixed(change, v.panel.valueViewport.precision()) +
                                    (from != 0 ? " (" + formatFixed(change / from * 100, 2) + "%)" : std::string());
          r.text({box.left + 4, box.top + 4}, label, TextStyle{0xFFFFFFFF, 10, true});
        }
        break;
      }
      case AnnotationKind::fibonacciRetracement: {
        static constexpr double kLevels[] = {0, 0.236, 0.382, 0.5, 0.618, 0.786, 1};
        for (const double level : kLevels) {
          const double value = a.anchors[0].value + (a.anchors.size() > 1 ? a.anchors[1].value - a.anchors[0].value : 0) * level;
          const double y = v.y(value);
          r.line({std::min(p0.x, p1.x), y}, {std::max(p0.x, p1.x), y}, s);
          const TextStyle ts{s.argb, 9, false};
          r.text({std::max(p0.x, p1.x) + 4, y - m.height(ts) / 2},
                 formatFixed(level, 3) + " (" + formatFixed(value, v.panel.valueViewport.precision()) + ")", ts);
        }
        break;
      }
    }
    if (selected) {
      for (const Point2& p : {p0, p1}) r.strokeRect(Rect{p.x - 4, p.y - 4, 8, 8}, StrokeStyle{chart.theme().selection, 1.0, {}});
    }
  }
}

std::vector<PlacedTag> paintValueAxis(const View& v, ChartRenderer& r, const TextMeasurer& m) {
  const Panel& p = v.panel;
  const ChartTheme& theme = v.chart.theme();
  const Rect axis{p.graphArea.right(), p.area.top, p.valueAxisWidth, p.area.height};
  r.fillRect(axis, theme.background);
  const TextStyle labelStyle{theme.axisText, 10, false};
  const int precision = p.valueViewport.precision();
  const double lh = m.height(labelStyle);
  // Tags: the curve and level markers (each once), then the overlay marker last so it is drawn on top.
  std::vector<const ValueAxisMarker*> markers;
  auto seen = [&](const ValueAxisMarker* marker) {
    return std::any_of(markers.begin(), markers.end(),
                       [&](const ValueAxisMarker* other) { return other == marker || other->id == marker->id; });
  };
  const ValueAxisMarker* pinned =
      p.overlayAxisMarker && std::isfinite(p.overlayAxisMarker->value) ? p.overlayAxisMarker.get() : nullptr;
  for (const auto& marker : p.axisMarkers) {
    if (marker && marker.get() != pinned && std::isfinite(marker->value) && !seen(marker.get())) markers.push_back(marker.get());
  }
  if (pinned != nullptr) markers.push_back(pinned);
  std::vector<double> wanted;
  double tagHeight = 0;
  for (const auto* marker : markers) {
    wanted.push_back(v.y(marker->value));
    tagHeight = std::max(tagHeight, m.height(TextStyle{marker->textArgb, marker->fontSize, marker->bold}) + 4);
  }
  const auto centres = placeTags(wanted, tagHeight, axis.top, axis.bottom(),
                                 pinned != nullptr ? std::optional<std::size_t>(markers.size() - 1) : std::nullopt);
  std::vector<PlacedTag> placed;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (!centres[i]) continue;
    const ValueAxisMarker& marker = *markers[i];
    const TextStyle ts{marker.textArgb, marker.fontSize, marker.bold};
    const std::string text = marker.text.value_or(formatFixed(marker.value, precision));
    const Rect box{axis.left + 1, *centres[i] - tagHeight / 2, axis.width - 2, tagHeight};
    if ((marker.background >> 24) != 0) r.fillRect(box, marker.background);
    r.text({box.left + 4, box.top + 2}, text, ts);
    placed.push_back({marker.id, box});
  }
  // Tick labels go where no tag stands, so a level's tag and the tick at the same value are not
  // written over each other.
  for (const double tick : niceTicks(v.values.min, v.values.max, std::max(1, static_cast<int>(p.graphArea.height / 50)))) {
    const double y = v.y(tick);
    if (y < axis.top + lh / 2 || y > axis.bottom() - lh / 2) continue;
    const bool covered = std::any_of(placed.begin(), placed.end(), [&](const PlacedTag& t) {
      return y - lh / 2 < t.box.bottom() && y + lh / 2 > t.box.top;
    });
    if (!covered) r.text({axis.left + 6, y - lh / 2}, formatFixed(tick, precision) + p.valueSuffix, labelStyle);
  }
  return placed;
}

void paintTimeAxis(const Chart& chart, const Panel& p, const PointRange& points, ChartRenderer& r, const TextMeasurer& m) {
  const ChartTheme& theme = chart.theme();
  const Rect axis{p.area.left, p.area.bottom(), p.area.width, Chart::kTimeAxisHeight};
  r.fillRect(axis, theme.background);
  r.line({axis.left, axis.top + 0.5}, {axis.right(), axis.top + 0.5}, StrokeStyle{theme.divider, 1.0, {}});
  const ChartDataSource& d = chart.data();
  if (d.rowCount() == 0 || !chart.timeLabelFormatter()) return;
  const TextStyle ts{theme.axisText, 10, false};
  const double step = std::max(1.0, niceStep(points.width(), std::max(1, static_cast<int>(p.graphArea.width / 100))));
  for (double pt = std::ceil(std::max(points.start, 0.0) / step) * step; pt <= points.end; pt += step) {
    const auto row = static_cast<std::size_t>(pt);
    if (row >= d.rowCount()) break;
    const std::string label = chart.timeLabelFormatter()(d.pointValue(row), false);
    const double x = pointToX(pt, points, p.graphArea.left, p.graphArea.width);
    const double w = m.width(label, ts);
    if (x - w / 2 < axis.left || x + w / 2 > p.graphArea.right()) continue;
    r.text({x - w / 2, axis.top + 8}, label, ts);
  }
}

}  // namespace

PaintResult paintChart(const Chart& chart, ChartRenderer& renderer, const TextMeasurer& measurer) {
  chart.runPreRender();
  PaintResult result;
  const ChartTheme& theme = chart.theme();
  renderer.setClip(std::nullopt);
  renderer.fillRect(chart.area(), theme.background);
  const auto& range = chart.pointViewport().range();
  const ChartDataSource& d = chart.data();
  for (std::size_t i = 0; i < chart.panels().size(); ++i) {
    const Panel& p = chart.panels()[i];
    if (i > 0) {
      renderer.fillRect(Rect{p.area.left, p.area.top - Chart::kDividerHeight, p.area.width, Chart::kDividerHeight},
                        theme.divider);
    }
    const auto& values = p.valueViewport.range();
    if (!range || !values || p.graphArea.width <= 0 || p.graphArea.height <= 0) {
      result.tagsByPanel.emplace_back();
      if (p.timeAxis && range) paintTimeAxis(chart, p, *range, renderer, measurer);
      continue;
    }
    const std::int64_t rows = static_cast<std::int64_t>(d.rowCount());
    const View v{chart,
                 p,
                 *range,
                 *values,
                 std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(range->start)) - 1),
                 std::min<std::int64_t>(rows - 1, static_cast<std::int64_t>(std::ceil(range->end)) + 1)};
    renderer.setClip(p.graphArea);
    std::vector<const Graph*> graphs;
    for (const Graph& g : p.graphs) {
      if (g.visible) graphs.push_back(&g);
    }
    std::stable_sort(graphs.begin(), graphs.end(), [](const Graph* a, const Graph* b) { return a->layer < b->layer; });
    scratch().current = v.fromRow <= v.toRow && v.barPx() < 1.0 ? &columnsFor(v, graphs) : nullptr;
    for (const Graph* g : graphs) {
      switch (g->kind) {
        case GraphKind::grid:
          paintGrid(v, renderer, theme.grid);
          break;
        case GraphKind::candles: {
          const std::size_t n = v.fromRow <= v.toRow ? paintCandles(v, *g, renderer, theme) : 0;
          if (i == 0) result.barsDrawn += n;
          break;
        }
        case GraphKind::line:
          if (v.fromRow <= v.toRow) paintLine(v, *g, renderer);
          break;
        case GraphKind::area:
          if (v.fromRow <= v.toRow) paintArea(v, *g, renderer);
          break;
        case GraphKind::histogram:
          if (v.fromRow <= v.toRow) paintHistogram(v, *g, renderer);
          break;
        case GraphKind::shapes:
          for (const ShapeAt& s : g->shapes) {
            if (s.point >= range->start - 1 && s.point <= range->end + 1) paintShape(v, s, renderer, measurer);
          }
          if (g->shapeAt && v.fromRow <= v.toRow) {
            const auto key = g->seriesKeys.empty() ? std::nullopt : d.seriesIndex(g->seriesKeys.front());
            for (std::int64_t row = v.fromRow; row <= v.toRow; ++row) {
              if (key && std::isnan(d.value(static_cast<std::size_t>(row), *key))) continue;
              if (auto s = g->shapeAt(d.firstPointIndex() + row)) {
                s->point = static_cast<double>(row);
                paintShape(v, *s, renderer, measurer);
              }
            }
          }
          break;
        case GraphKind::segments:
          for (const SegmentAt& s : g->segments) {
            renderer.line({v.x(s.point1), v.y(s.value1)}, {v.x(s.point2), v.y(s.value2)}, s.stroke);
          }
          break;
        case GraphKind::boxes:
          for (const BoxAt& b : g->boxes) {
            const Rect box{std::min(v.x(b.point1), v.x(b.point2)), std::min(v.y(b.value1), v.y(b.value2)),
                           std::abs(v.x(b.point2) - v.x(b.point1)), std::abs(v.y(b.value2) - v.y(b.value1))};
            if ((b.fill >> 24) != 0) renderer.fillRect(box, b.fill);
            renderer.strokeRect(box, b.border);
          }
          break;
        case GraphKind::hlines:
          for (const HLineConfig& h : g->hlines) {
            const double y = v.y(h.level);
            renderer.line({p.graphArea.left, y}, {p.graphArea.right(), y}, h.stroke);
          }
          break;
      }
    }
    for (const auto& marker : p.overlayMarkers) {
      if (!marker || !std::isfinite(marker->value)) continue;
      const double y = std::round(v.y(marker->value)) + 0.5;
      renderer.line({p.graphArea.left, y}, {p.graphArea.right(), y}, marker->stroke);
    }
    paintAnnotations(v, renderer, measurer);
    if (chart.crosshair && p.graphArea.contains(chart.crosshair->first, p.graphArea.top)) {
      const StrokeStyle cs{theme.crosshair, 1.0, {4, 4}};
      renderer.line({chart.crosshair->first, p.graphArea.top}, {chart.crosshair->first, p.graphArea.bottom()}, cs);
      if (p.graphArea.contains(chart.crosshair->first, chart.crosshair->second)) {
        renderer.line({p.graphArea.left, chart.crosshair->second}, {p.graphArea.right(), chart.crosshair->second}, cs);
      }
    }
    renderer.setClip(std::nullopt);
    result.tagsByPanel.push_back(paintValueAxis(v, renderer, measurer));
    if (chart.crosshair && p.graphArea.contains(chart.crosshair->first, chart.crosshair->second)) {
      const TextStyle ts{0xFFFFFFFF, 10, false};
      const std::string label = formatFixed(yToValue(chart.crosshair->second, *values, p.graphArea.top, p.graphArea.height),
                                            p.valueViewport.precision());
      const double h = measurer.height(ts) + 4;
      const Rect box{p.graphArea.right() + 1, chart.crosshair->second - h / 2, p.valueAxisWidth - 2, h};
      renderer.fillRect(box, 0xFF363A45);
      renderer.text({box.left + 4, box.top + 2}, label, ts);
    }
    if (p.timeAxis) {
      paintTimeAxis(chart, p, *range, renderer, measurer);
      if (chart.crosshair && chart.timeLabelFormatter()) {
        const double pt = std::round(xToPoint(chart.crosshair->first, *range, p.graphArea.left, p.graphArea.width));
        if (pt >= 0 && pt < static_cast<double>(d.rowCount()) && chart.crosshair->first >= p.graphArea.left &&
            chart.crosshair->first < p.graphArea.right()) {
          const TextStyle ts{0xFFFFFFFF, 10, false};
          const std::string label = chart.timeLabelFormatter()(d.pointValue(static_cast<std::size_t>(pt)), true);
          const double w = measurer.width(label, ts) + 8;
          const Rect box{chart.crosshair->first - w / 2, p.area.bottom() + 4, w, measurer.height(ts) + 6};
          renderer.fillRect(box, 0xFF363A45);
          renderer.text({box.left + 4, box.top + 3}, label, ts);
        }
      }
    }
  }
  return result;
}

}  // namespace zedevid::chart
