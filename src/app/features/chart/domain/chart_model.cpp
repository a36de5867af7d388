/*
 * Holds the chart's rows, visible ranges and panel layout, and answers what lies under the
 * pointer. Row writes go through ChartDataSource, which logs a revision and then announces the
 * change, at once or on resume. Chart::layout gives each panel its rectangles and hands the graph
 * width to the shared point viewport; autoScale then needs those heights and a visible row range
 * to fit each panel's values. Pointer lookups and anchorToScreen read the same rectangles and
 * ranges, so they answer for the last layout and scale.
 */
#include "app/features/chart/domain/chart_model.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zedevid::chart {

// ---- ChartDataSource ----

std::uint64_t ChartDataSource::Identity::next() {
  // One counter for all stores, atomic so that stores made on different threads still get
  // different numbers. The first is 1, so 0 is never handed out at the start.
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

ChartDataSource::ChartDataSource(std::vector<SeriesProperty> series, std::optional<std::size_t> capacity)
    : series_(std::move(series)), capacity_(capacity) {}

std::optional<std::size_t> ChartDataSource::seriesIndex(std::string_view key) const {
  for (std::size_t i = 0; i < series_.size(); ++i) {
    if (series_[i].key == key) return i;
  }
  return std::nullopt;
}

// `slot` counts from the start of storage, dropped rows included, so callers add head_ to a row
// number. A row with too few values is filled up with NaN, and surplus values are left out.
void ChartDataSource::writeRow(std::size_t slot, const DataRow& row) {
  times_[slot] = row.pointValue;
  const std::size_t n = series_.size();
  double* out = values_.data() + slot * n;
  for (std::size_t i = 0; i < n; ++i) out[i] = i < row.values.size() ? row.values[i] : kNaN;
}

void ChartDataSource::setRows(const std::vector<DataRow>& rows) {
  head_ = 0;
  std::size_t skip = 0;
  // Over capacity, only the newest rows are kept: 10 rows into a store of 8 skip the first 2.
  if (capacity_ && rows.size() > *capacity_) skip = rows.size() - *capacity_;
  times_.assign(rows.size() - skip, 0);
  values_.assign((rows.size() - skip) * series_.size(), kNaN);
  for (std::size_t r = skip; r < rows.size(); ++r) writeRow(r - skip, rows[r]);
  // Point numbering starts over, so point indices taken before this call no longer name the same
  // bars.
  firstPoint_ = 0;
  record(std::nullopt);
  changed();
}

// Drops a row by moving head_, without touching the data. firstPoint_ moves along, so a point
// index keeps naming the same bar: in a store of 3, after a fourth append, row 0 is point 1.
void ChartDataSource::dropOldest() {
  ++head_;
  ++firstPoint_;
  // Compact once the dropped rows make up half of the storage, so appends stay amortised O(1).
  if (head_ > 1024 && head_ * 2 > times_.size()) {
    // Row numbers count from head_, so erasing the dropped front and zeroing head_ changes no row
    // or point number. With a capacity of 500 this first happens at 1025 dropped rows, when
    // storage holds 1525.
    times_.erase(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(head_));
    values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(head_ * series_.size()));
    head_ = 0;
  }
}

void ChartDataSource::appendRow(const DataRow& row) {
  // Both arrays must grow before writeRow, which writes into existing slots only.
  times_.push_back(0);
  values_.resize(values_.size() + series_.size());
  writeRow(times_.size() - 1, row);
  if (capacity_ && rowCount() > *capacity_) dropOldest();
  record(std::nullopt);
  changed();
}

void ChartDataSource::updateRows(const std::map<std::size_t, DataRow>& rows) {
  bool any = false;
  bool sameTimes = true;
  RowSpan span;
  for (const auto& [r, row] : rows) {
    if (r >= rowCount()) continue;
    // Compared before writeRow overwrites the stored time. One changed time makes the whole update
    // count as more than a rewrite in place.
    sameTimes = sameTimes && times_[head_ + r] == row.pointValue;
    writeRow(head_ + r, row);
    // The span covers everything between the first and last row written: updating rows 2 and 5
    // reports 2 .. 5, rows 3 and 4 included.
    if (span.empty()) span.from = r;
    span.to = r;  // the map runs in ascending rows
    any = true;
  }
  if (!any) return;
  record(sameTimes ? std::optional<RowSpan>(span) : std::nullopt);
  changed();
}

void ChartDataSource::record(std::optional<RowSpan> rows) {
  // A canvas asks about the few changes since its last frame; older ones count as unknown.
  constexpr std::size_t kKept = 64;
  if (revisions_.size() == kKept) revisions_.erase(revisions_.begin());
  revisions_.push_back(Revision{++revision_, rows});
}

std::optional<ChartDataSource::RowSpan> ChartDataSource::rowsRewrittenSince(std::uint64_t revision) const {
  RowSpan out;
  // A present but empty span means nothing changed, unlike an absent one, which tells the caller
  // that the rows alone cannot describe the change.
  if (revision >= revision_) return out;
  // The log must reach back to the very next revision: if its oldest entry is 10, a caller at 9
  // can be answered and one at 8 cannot.
  if (revisions_.empty() || revisions_.front().number > revision + 1) return std::nullopt;
  for (const Revision& r : revisions_) {
    if (r.number <= revision) continue;
    if (!r.rows) return std::nullopt;
    if (r.rows->empty()) continue;
    if (out.empty()) {
      out = *r.rows;
    } else {
      out.from = std::min(out.from, r.rows->from);
      out.to = std::max(out.to, r.rows->to);
    }
  }
  return out;
}

ValueRange ChartDataSource::minMax(std::span<const std::size_t> series, std::int64_t fromRow, std::int64_t toRow) const {
  // Starts inside out so that the first number replaces both ends. If none is found the infinities
  // remain, and getScale tests for them.
  ValueRange out{kUnbounded, -kUnbounded};
  if (rowCount() == 0) return out;
  // Clamped while still signed; a negative row would turn into a huge index in the cast below.
  fromRow = std::max<std::int64_t>(fromRow, 0);
  toRow = std::min<std::int64_t>(toRow, static_cast<std::int64_t>(rowCount()) - 1);
  const std::size_t n = series_.size();
  for (std::int64_t r = fromRow; r <= toRow; ++r) {
    const double* row = values_.data() + (head_ + static_cast<std::size_t>(r)) * n;
    for (const std::size_t s : series) {
      const double v = row[s];
      if (std::isnan(v)) continue;
      if (v < out.min) out.min = v;
      if (v > out.max) out.max = v;
    }
  }
  return out;
}

void ChartDataSource::changed() {
  // Suspensions nest, so only the resume that brings the count back to 0 announces, once for all
  // the changes held back.
  if (suspended_ > 0) {
    pendingChange_ = true;
    return;
  }
  changed_.emit(true);
}

void ChartDataSource::resumeNotifications() {
  if (suspended_ > 0) --suspended_;
  if (suspended_ == 0 && pendingChange_) {
    // Cleared before the announcement, so a change that a listener makes under a new suspension is
    // remembered and not wiped afterwards.
    pendingChange_ = false;
    changed_.emit(true);
  }
}

// ---- Viewports ----

void PointViewport::setRange(PointRange range, bool notify) {
  // While the graph width is 0, clampRange cannot work out a narrowest range, so only the order of
  // the ends and the largest end point are enforced.
  range_ = clampRange(range, graphWidth_, maxBarWidth_, largestEndPoint_);
  if (notify) changed_.emit(*range_);
}

void PointViewport::shiftBy(double bars, bool notify) {
  if (!range_) return;
  range_ = PointRange{range_->start + bars, range_->end + bars};
  if (notify) changed_.emit(*range_);
}

std::optional<ValueRange> MarginAutoScale::getScale(const ChartDataSource& data, const PointRange& visible,
                                                    double panelHeight) const {
  std::vector<std::size_t> series;
  for (const auto& key : keys_) {
    // Keys that the store does not have are skipped; the scale uses those that remain.
    if (auto i = data.seriesIndex(key)) series.push_back(*i);
  }
  if (series.empty() || !(visible.end >= visible.start)) return std::nullopt;
  // Rounded outwards so that bars cut by an edge count too: 2.4 .. 7.2 reads rows 2 to 8.
  ValueRange r = data.minMax(series, static_cast<std::int64_t>(std::floor(visible.start)),
                             static_cast<std::int64_t>(std::ceil(visible.end)));
  if (r.min == kUnbounded || r.max == -kUnbounded) return std::nullopt;
  // Levels come after the check for an empty result, since they would otherwise replace the
  // infinities it looks for.
  for (const double level : levels_) {
    r.min = std::min(r.min, level);
    r.max = std::max(r.max, level);
  }
  // The margins are pixels turned into values. A 400-pixel panel with margins of 0.1 leaves 320
  // pixels for the data; for 100 .. 132 each pixel is worth 0.1, so the range becomes 96 .. 136.
  // The start margin widens the bottom, the end margin the top.
  const double s = marginStart_ * panelHeight;
  const double e = marginEnd_ * panelHeight;
  double h = panelHeight - s - e;
  // Margins that use up the panel would leave zero or negative height, dividing by zero or turning
  // the range over.
  if (h <= 1) h = 1;
  const double u = (r.max - r.min) / h;
  return ValueRange{r.min - s * u, r.max + e * u};
}

void ValueViewport::applyAutoScale(const ChartDataSource& data, const PointRange& visible, double panelHeight) {
  if (!autoScale_ || !strategy_) return;
  if (auto r = strategy_->getScale(data, visible, panelHeight)) range_ = *r;
}

// 100 .. 200 by 2 becomes 50 .. 250. Auto-scale has to go off, or the next applyAutoScale would
// replace the stretched range.
void ValueViewport::stretch(double factor) {
  if (!range_ || !(factor > 0)) return;
  const double mid = (range_->min + range_->max) / 2;
  const double half = (range_->max - range_->min) / 2 * factor;
  range_ = ValueRange{mid - half, mid + half};
  autoScale_ = false;
}

int anchorCount(AnnotationKind kind) {
  switch (kind) {
    case AnnotationKind::horizontalLine:
      return 1;
    default:
      return 2;
  }
}

// ---- Chart ----

Chart::Chart(std::shared_ptr<ChartDataSource> data, std::shared_ptr<AnnotationList> annotations)
    : data_(std::move(data)), annotations_(annotations ? std::move(annotations) : std::make_shared<AnnotationList>()) {}

// The pointer leads into the panel vector, so adding or removing panels can invalidate it.
Panel* Chart::panel(std::string_view id) {
  for (auto& p : panels_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const Panel* Chart::panel(std::string_view id) const {
  for (const auto& p : panels_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Fixed heights come off first and the weights share the rest. In a height of 434 with a time axis
// under the second of two panels, 400 pixels remain; weights 3 and 1 give 300 and 100, the second
// panel starts at 304 and its axis at 404.
void Chart::layout(const Rect& area) {
  area_ = area;
  laidOut_ = true;
  double total = 0;
  // Negative weights count as 0 here and below, so the shares still add up to the usable height.
  for (const auto& p : panels_) total += std::max(p.weight, 0.0);
  const bool anyTimeAxis = std::any_of(panels_.begin(), panels_.end(), [](const Panel& p) { return p.timeAxis; });
  const double dividers = panels_.empty() ? 0 : kDividerHeight * static_cast<double>(panels_.size() - 1);
  const double usable = std::max(0.0, area.height - (anyTimeAxis ? kTimeAxisHeight : 0) - dividers);
  double y = area.top;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    Panel& p = panels_[i];
    if (i > 0) y += kDividerHeight;
    const double h = total > 0 ? usable * std::max(p.weight, 0.0) / total : 0;
    p.area = Rect{area.left, y, area.width, h};
    p.graphArea = Rect{area.left, y, std::max(0.0, area.width - p.valueAxisWidth), h};
    y += h;
    if (p.timeAxis) y += kTimeAxisHeight;
  }
  // Panels share one point range, so the first panel's graph width stands for all. It is only
  // stored here; the current range is not clamped again until the next setRange.
  if (!panels_.empty()) pointViewport_.setGraphWidth(panels_.front().graphArea.width);
}

void Chart::autoScale() {
  if (!pointViewport_.range()) return;
  // Margins are fractions of this height, so a layout has to come before the scaling.
  for (auto& p : panels_) p.valueViewport.applyAutoScale(*data_, *pointViewport_.range(), p.graphArea.height);
}

void Chart::resetAutoScale() {
  pointViewport_.setAutoScale(true);
  for (auto& p : panels_) p.valueViewport.setAutoScale(true);
  autoScale();
}

std::optional<std::size_t> Chart::dividerAt(double y) const {
  // Starts at 1 because the first panel has no divider above it. The grip reaches 2 pixels beyond
  // the divider on both sides: for a panel top of 304 it is 298 .. 306.
  for (std::size_t i = 1; i < panels_.size(); ++i) {
    const double top = panels_[i].area.top;
    if (y >= top - kDividerHeight - 2 && y <= top + 2) return i;
  }
  return std::nullopt;
}

void Chart::dragDivider(std::size_t index, double dy) {
  if (index == 0 || index >= panels_.size()) return;
  Panel& above = panels_[index - 1];
  Panel& below = panels_[index];
  const double sumH = above.area.height + below.area.height;
  const double sumW = above.weight + below.weight;
  // Two panels of 20 pixels need more than 40 to move in, and below 40 the clamp's bounds would
  // cross.
  if (sumH <= 40 || sumW <= 0) return;
  const double newAbove = std::clamp(above.area.height + dy, 20.0, sumH - 20.0);
  // The two weights keep their sum, so other panels keep their share. Heights 300 and 100 with
  // weights 3 and 1, dragged by 50, become weights 3.5 and 0.5.
  above.weight = sumW * newAbove / sumH;
  below.weight = sumW - above.weight;
  dividerMoved_ = true;
  // Laid out again at once, since the next drag step starts from the new heights.
  layout(area_);
}

void Chart::finishDividerDrag() {
  // Set only by a drag that dragDivider accepted, so a mere press on a divider reports nothing.
  if (!dividerMoved_) return;
  dividerMoved_ = false;
  if (onPanelsResized_) {
    std::vector<double> weights;
    for (const auto& p : panels_) weights.push_back(p.weight);
    onPanelsResized_(weights);
  }
}

// The bottom edge is excluded, and dividers and the time axis belong to no panel, so a y on them
// gives no answer.
std::optional<std::size_t> Chart::panelAt(double y) const {
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (y >= panels_[i].area.top && y < panels_[i].area.bottom()) return i;
  }
  return std::nullopt;
}

std::optional<Chart::Hover> Chart::hoverAt(double x, double y) const {
  const auto i = panelAt(y);
  if (!i || !pointViewport_.range()) return std::nullopt;
  const Panel& p = panels_[*i];
  // The panel's area includes its value axis, which is ruled out here.
  if (!p.graphArea.contains(x, y)) return std::nullopt;
  Hover h;
  h.panel = *i;
  h.point = xToPoint(x, *pointViewport_.range(), p.graphArea.left, p.graphArea.width);
  const auto& vr = p.valueViewport.range();
  // Before the panel has a value range, the point is still given and the value is NaN, which
  // callers have to expect.
  h.value = vr ? yToValue(y, *vr, p.graphArea.top, p.graphArea.height) : kNaN;
  return h;
}

// Absent when the panel is unknown or either range is not set. The position is not cut to the
// graph area, so an anchor scrolled out of view lands outside it.
std::optional<std::pair<double, double>> Chart::anchorToScreen(const Annotation& a, const AnchorPoint& q) const {
  const Panel* p = panel(a.panelId);
  if (p == nullptr || !pointViewport_.range() || !p->valueViewport.range()) return std::nullopt;
  return std::make_pair(pointToX(q.point, *pointViewport_.range(), p->graphArea.left, p->graphArea.width),
                        valueToY(q.value, *p->valueViewport.range(), p->graphArea.top, p->graphArea.height));
}

std::optional<std::size_t> Chart::annotationAt(double x, double y) const {
  // Walks from the last drawing to the first. The test comes before the decrement, so the unsigned
  // k ends at 0 without wrapping and an empty list is skipped.
  for (std::size_t k = annotations_->size(); k-- > 0;) {
    const Annotation& a = (*annotations_)[k];
    if (a.anchors.empty()) continue;
    const Panel* p = panel(a.panelId);
    if (p == nullptr) continue;
    const auto first = anchorToScreen(a, a.anchors[0]);
    if (!first) continue;
    // Only the height matters here, anywhere across the graph's width. A drawing with just one
    // anchor so far is found the same way.
    if (a.kind == AnnotationKind::horizontalLine || a.anchors.size() < 2) {
      if (std::abs(y - first->second) <= kHitTolerance && x >= p->graphArea.left && x <= p->graphArea.right()) return k;
      continue;
    }
    const auto second = anchorToScreen(a, a.anchors[1]);
    if (!second) continue;
    const auto [ax, ay] = *first;
    const auto [bx, by] = *second;
    if (a.kind == AnnotationKind::rectangle || a.kind == AnnotationKind::measure) {
      // Tests the four edges only, so a pointer well inside the box passes through to drawings
      // further down the list.
      const bool hit = hitsSegment(x, y, ax, ay, bx, ay) || hitsSegment(x, y, bx, ay, bx, by) ||
                       hitsSegment(x, y, bx, by, ax, by) || hitsSegment(x, y, ax, by, ax, ay);
      if (hit) return k;
      continue;
    }
    // The remaining kinds are found by the straight line between their first two anchors.
    if (hitsSegment(x, y, ax, ay, bx, by)) return k;
  }
  return std::nullopt;
}

}  // namespace zedevid::chart
