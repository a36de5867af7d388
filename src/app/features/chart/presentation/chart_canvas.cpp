#include "app/features/chart/presentation/chart_canvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "app/core/widgets/qt_text.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/presentation/chart_texts.h"
#include "app/features/market_data/domain/live_source.h"

namespace zedevid {

namespace {

QColor colourOf(std::uint32_t argb) {
  return QColor(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF),
                static_cast<int>(argb >> 24));
}

QFont chartFont(const chart::TextStyle& style) {
  QFont font;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.size * 1.2))));
  font.setBold(style.bold);
  return font;
}

}  // namespace

// ---- Renderer ----

struct QPainterChartRenderer::Cache {
  // Pens by colour, width and dash pattern: a paint of 2,000 bars uses a handful of pens.
  std::map<std::tuple<std::uint32_t, double, std::vector<double>>, QPen> pens;
  std::unordered_map<std::uint32_t, QBrush> brushes;
  struct Font {
    QFont font;
    double ascent = 0;
  };
  std::map<std::pair<int, bool>, Font> fonts;
  // A 32-bit image under the painter: opaque rect batches are written into its rows (see fillRects).
  QImage* image = nullptr;
  std::optional<chart::Rect> clip;
  // The clip the painter came with (a part of the frame painted again): every clip stays inside it.
  std::optional<QRectF> base;
  // The device's extent in the painter's coordinates: strokes and texts wholly outside it are
  // skipped before the engine lays them out (a part of the frame painted alone walks the whole chart).
  QRectF device;
  bool outside(double left, double top, double right, double bottom, double margin) const {
    return right + margin < device.left() || left - margin > device.right() || bottom + margin < device.top() ||
           top - margin > device.bottom();
  }
  // Opaque one-pixel columns not yet stored, in the order they were painted (see fillRects).
  struct Span {
    int x;
    int top;
    int bottom;
    std::uint32_t argb;
  };
  std::vector<Span> spans;
  std::vector<int> firstOfColumn;
  std::vector<int> nextOfColumn;
  std::vector<Span> byColumn;
  std::vector<std::pair<int, int>> covered;
};

namespace {

// The device pixels the raster engine fills for a rect without antialiasing: its edges rounded.
QRect deviceRect(const QTransform& t, const chart::Rect& r) {
  const QRectF m = t.mapRect(QRectF(r.left, r.top, r.width, r.height));
  const int x0 = qRound(m.left()), y0 = qRound(m.top());
  return QRect(QPoint(x0, y0), QPoint(qRound(m.right()) - 1, qRound(m.bottom()) - 1));
}

}  // namespace

QPainterChartRenderer::QPainterChartRenderer(QPainter& painter) : painter_(painter), cache_(std::make_unique<Cache>()) {
  QPaintDevice* device = painter.device();
  if (device != nullptr && device->devType() == QInternal::Image) {
    auto* image = static_cast<QImage*>(device);
    const auto f = image->format();
    if (f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 || f == QImage::Format_RGB32) cache_->image = image;
  }
  const QRectF pixels = device != nullptr ? QRectF(0, 0, device->width(), device->height()) : QRectF(-1e9, -1e9, 2e9, 2e9);
  cache_->device = painter.deviceTransform().inverted().mapRect(pixels);
  if (painter.hasClipping()) {
    cache_->base = painter.clipBoundingRect();
    cache_->device &= *cache_->base;
  }
}
QPainterChartRenderer::~QPainterChartRenderer() { storeColumns(); }

void QPainterChartRenderer::storeColumns() {
  // Zoomed out, the candles' column and the columns of every curve overlap on most pixels: each
  // pixel column is stored from its last span back to its first, and a span stores only the rows
  // no later span covers, so every pixel is written once with the colour painted last.
  auto& spans = cache_->spans;
  if (spans.empty()) return;
  QImage& image = *cache_->image;
  const int width = image.width();
  // The spans by column, each column's in the order they came (a counting sort).
  auto& first = cache_->firstOfColumn;
  first.assign(static_cast<std::size_t>(width) + 1, 0);
  for (const auto& s : spans) ++first[static_cast<std::size_t>(s.x) + 1];
  for (int x = 0; x < width; ++x) first[static_cast<std::size_t>(x) + 1] += first[static_cast<std::size_t>(x)];
  auto& next = cache_->nextOfColumn;
  next.assign(first.begin(), first.end());
  auto& sorted = cache_->byColumn;
  sorted.resize(spans.size());
  for (const auto& s : spans) sorted[static_cast<std::size_t>(next[static_cast<std::size_t>(s.x)]++)] = s;
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  auto& covered = cache_->covered;  // disjoint, ascending rows already stored in this column
  auto store = [&](int x, int top, int bottom, std::uint32_t argb) {
    uchar* at = bits + top * stride + static_cast<qsizetype>(x) * 4;
    for (int y = top; y <= bottom; ++y, at += stride) *reinterpret_cast<std::uint32_t*>(at) = argb;
  };
  for (int x = 0; x < width; ++x) {
    const int from = first[static_cast<std::size_t>(x)], to = first[static_cast<std::size_t>(x) + 1];
    if (from == to) continue;
    covered.clear();
    for (int i = to - 1; i >= from; --i) {
      const auto& s = sorted[static_cast<std::size_t>(i)];
      int cursor = s.top;
      for (const auto& [a, b] : covered) {
        if (b < cursor) continue;
        if (a > s.bottom) break;
        if (a > cursor) store(x, cursor, a - 1, s.argb);
        cursor = b + 1;
        if (cursor > s.bottom) break;
      }
      if (cursor <= s.bottom) store(x, cursor, s.bottom, s.argb);
      // Joined to what it touches, so the list stays a few runs long.
      auto it = std::lower_bound(covered.begin(), covered.end(), s.top - 1,
                                 [](const std::pair<int, int>& r, int row) { return r.second < row; });
      int top = s.top, bottom = s.bottom;
      auto end = it;
      while (end != covered.end() && end->first <= bottom + 1) {
        top = std::min(top, end->first);
        bottom = std::max(bottom, end->second);
        ++end;
      }
      it = covered.erase(it, end);
      covered.insert(it, {top, bottom});
    }
  }
  spans.clear();
}

void QPainterChartRenderer::usePen(const chart::StrokeStyle& stroke) {
  auto key = std::make_tuple(stroke.argb, stroke.width, stroke.dash);
  auto it = cache_->pens.find(key);
  if (it == cache_->pens.end()) {
    QPen pen(colourOf(stroke.argb));
    pen.setWidthF(stroke.width);
    pen.setCapStyle(Qt::FlatCap);
    if (!stroke.dash.empty()) {
      QList<qreal> pattern;
      for (const double d : stroke.dash) pattern.push_back(d / std::max(stroke.width, 1.0));
      pen.setDashPattern(pattern);
    }
    it = cache_->pens.emplace(std::move(key), pen).first;
  }
  painter_.setPen(it->second);
  painter_.setBrush(Qt::NoBrush);
}

const QBrush& QPainterChartRenderer::brush(std::uint32_t argb) {
  auto it = cache_->brushes.find(argb);
  if (it == cache_->brushes.end()) it = cache_->brushes.emplace(argb, QBrush(colourOf(argb))).first;
  return it->second;
}

void QPainterChartRenderer::fillRect(const chart::Rect& r, std::uint32_t argb) {
  storeColumns();
  painter_.fillRect(QRectF(r.left, r.top, r.width, r.height), brush(argb));
}

void QPainterChartRenderer::fillRects(std::span<const chart::Rect> rects, std::uint32_t argb) {
  // The batches are mostly one pixel wide (wicks, zoomed-out bars and curve columns), which the
  // raster engine fills one scanline call per pixel. Painting an image, an opaque colour over the
  // default composition is what the engine would store anyway, so it is written straight into the
  // rows: the same pixels for a tenth of the time.
  const QTransform t = painter_.deviceTransform();
  if (cache_->image != nullptr && (argb >> 24) == 0xFF && painter_.compositionMode() == QPainter::CompositionMode_SourceOver &&
      painter_.opacity() == 1.0 && t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0) {
    QImage& image = *cache_->image;
    QRect bounds = image.rect();
    if (cache_->clip) bounds &= deviceRect(t, *cache_->clip);
    if (cache_->base) bounds &= deviceRect(t, chart::Rect{cache_->base->x(), cache_->base->y(), cache_->base->width(), cache_->base->height()});
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const chart::Rect& r : rects) {
      const QRect d = deviceRect(t, r) & bounds;
      if (d.isEmpty()) continue;
      if (d.width() == 1) {
        // A column: kept until something else is painted, when the columns are stored together.
        cache_->spans.push_back(Cache::Span{d.left(), d.top(), d.bottom(), argb});
        continue;
      }
      storeColumns();
      for (int y = d.top(); y <= d.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        std::fill(line + d.left(), line + d.right() + 1, argb);
      }
    }
    return;
  }
  storeColumns();
  const QBrush& b = brush(argb);
  for (const chart::Rect& r : rects) painter_.fillRect(QRectF(r.left, r.top, r.width, r.height), b);
}

void QPainterChartRenderer::strokeRect(const chart::Rect& r, const chart::StrokeStyle& stroke) {
  storeColumns();
  usePen(stroke);
  painter_.drawRect(QRectF(r.left, r.top, r.width, r.height));
}

void QPainterChartRenderer::line(chart::Point2 a, chart::Point2 b, const chart::StrokeStyle& stroke) {
  if (cache_->outside(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), stroke.width + 2)) return;
  storeColumns();
  usePen(stroke);
  painter_.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

void QPainterChartRenderer::polyline(std::span<const chart::Point2> points, const chart::StrokeStyle& stroke) {
  storeColumns();
  usePen(stroke);
  if (points.size() < 2) return;
  // The raster engine strokes a wide polyline by filling its whole outline, at a cost that grows much
  // faster than the number of points (a second for ten 2,000-point curves); a solid line is drawn as
  // its segments, which the engine rasterises one by one. A dashed line stays one polyline, so that
  // its dashes run on.
  const double margin = stroke.width + 2;
  if (stroke.dash.empty()) {
    QVarLengthArray<QLineF, 512> segments;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const auto& a = points[i - 1];
      const auto& b = points[i];
      if (cache_->outside(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), margin)) continue;
      segments.push_back(QLineF(a.x, a.y, b.x, b.y));
    }
    if (!segments.isEmpty()) painter_.drawLines(segments.data(), static_cast<int>(segments.size()));
    return;
  }
  QVarLengthArray<QPointF, 512> qt;
  for (const auto& p : points) qt.push_back(QPointF(p.x, p.y));
  painter_.drawPolyline(qt.data(), static_cast<int>(qt.size()));
}

void QPainterChartRenderer::fillPolygon(std::span<const chart::Point2> points, std::uint32_t argb) {
  storeColumns();
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(colourOf(argb));
  QVarLengthArray<QPointF, 8> qt;
  for (const auto& p : points) qt.push_back(QPointF(p.x, p.y));
  painter_.drawPolygon(qt.data(), static_cast<int>(qt.size()));
}

void QPainterChartRenderer::fillPolygonGradient(std::span<const chart::Point2> points, std::uint32_t topArgb,
                                                std::uint32_t bottomArgb, double top, double bottom) {
  storeColumns();
  QLinearGradient gradient(QPointF(0, top), QPointF(0, bottom));
  gradient.setColorAt(0, colourOf(topArgb));
  gradient.setColorAt(1, colourOf(bottomArgb));
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(gradient);
  QVarLengthArray<QPointF, 8> qt;
  for (const auto& p : points) qt.push_back(QPointF(p.x, p.y));
  painter_.drawPolygon(qt.data(), static_cast<int>(qt.size()));
}

void QPainterChartRenderer::text(chart::Point2 topLeft, std::string_view text, const chart::TextStyle& style) {
  // A text is no wider than one and a half pixel sizes per byte of its UTF-8.
  const double px = std::max(1.0, std::round(style.size * 1.2));
  const double wide = (static_cast<double>(text.size()) + 1) * px * 1.5;
  if (cache_->outside(topLeft.x, topLeft.y, topLeft.x + wide, topLeft.y + px * 2, px)) return;
  storeColumns();
  const auto key = std::make_pair(static_cast<int>(std::lround(style.size * 10)), style.bold);
  auto it = cache_->fonts.find(key);
  if (it == cache_->fonts.end()) {
    const QFont font = chartFont(style);
    it = cache_->fonts.emplace(key, Cache::Font{font, QFontMetricsF(font).ascent()}).first;
  }
  painter_.setFont(it->second.font);
  painter_.setPen(colourOf(style.argb));
  painter_.drawText(QPointF(topLeft.x, topLeft.y + it->second.ascent),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QPainterChartRenderer::setClip(std::optional<chart::Rect> clip) {
  cache_->clip = clip;
  if (!clip) {
    if (cache_->base) {
      painter_.setClipRect(*cache_->base);
    } else {
      painter_.setClipping(false);
    }
    return;
  }
  QRectF rect(clip->left, clip->top, clip->width, clip->height);
  if (cache_->base) rect &= *cache_->base;
  painter_.setClipRect(rect);
}

// ---- Measurer ----

struct QtTextMeasurer::Cache {
  std::map<std::pair<int, bool>, QFontMetricsF> metrics;
  // Widths of the texts measured lately: a paint measures the same time labels again, and each
  // measure lays the text out.
  std::unordered_map<std::string, double> widths;
  const QFontMetricsF& of(const chart::TextStyle& style) {
    const auto key = std::make_pair(static_cast<int>(std::lround(style.size * 10)), style.bold);
    auto it = metrics.find(key);
    if (it == metrics.end()) it = metrics.emplace(key, QFontMetricsF(chartFont(style))).first;
    return it->second;
  }
};

QtTextMeasurer::QtTextMeasurer() : cache_(std::make_unique<Cache>()) {}
QtTextMeasurer::~QtTextMeasurer() = default;

double QtTextMeasurer::width(std::string_view text, const chart::TextStyle& style) const {
  std::string key(text);
  key += '\x1f';
  key += std::to_string(std::lround(style.size * 10));
  key += style.bold ? 'b' : 'r';
  if (const auto it = cache_->widths.find(key); it != cache_->widths.end()) return it->second;
  if (cache_->widths.size() >= 4096) cache_->widths.clear();
  const double w = cache_->of(style).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  cache_->widths.emplace(std::move(key), w);
  return w;
}

double QtTextMeasurer::height(const chart::TextStyle& style) const { return cache_->of(style).height(); }

// ---- Canvas ----

ChartCanvas::ChartCanvas(std::shared_ptr<ChartController> controller, QWidget* parent, Subscription keepAlive)
    : Screen(parent), controller_(std::move(controller)), keepAlive_(std::move(keepAlive)) {
  setObjectName(QStringLiteral("chartCanvas"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 240);
  setAttribute(Qt::WA_OpaquePaintEvent);
  chartChanged_ = controller_->onChartChanged().listen([this](bool) { followChart(); });
  followChart();
}

ChartCanvas::~ChartCanvas() = default;

void ChartCanvas::setLanguage(Language language) {
  language_ = language;
  controller_->setLanguage(language);
  invalidate();
}

void ChartCanvas::followChart() {
  repaints_.close();
  if (const auto& chart = controller_->chart()) {
    repaints_ = chart->onRepaint().listen([this](bool whole) { chartRepainted(whole); });
    layoutChart();
  }
  invalidate();
}

void ChartCanvas::layoutChart() {
  const auto& chart = controller_->chart();
  if (!chart) return;
  const bool first = !chart->isLaidOut() || chart->area().width <= 0 || chart->area() == chart::Rect{0, 0, 500, 500};
  chart->layout(chart::Rect{0, 0, static_cast<double>(width()), static_cast<double>(height())});
  if (first && chart->data().rowCount() > 0 && chart->pointViewport().range()) {
    // The first real size: newest bars at ten pixels each, five empty slots on the right.
    const double end = chart->pointViewport().range()->end;
    chart->pointViewport().setRange({std::max(0.0, end - chart->panels().front().graphArea.width / 10), end}, false);
  }
  chart->autoScale();
}

chart::PaintResult ChartCanvas::paintInto(QPainter& painter, const chart::Chart& chart) {
  QPainterChartRenderer renderer(painter);
  static thread_local QtTextMeasurer measurer;
  return chart::paintChart(chart, renderer, measurer);
}

void ChartCanvas::invalidate() {
  whole_ = true;
  update();
}

void ChartCanvas::chartRepainted(bool whole) {
  if (whole) return invalidate();
  const auto stale = staleAreas();
  if (!stale) return invalidate();
  if (!stale->isEmpty()) update(*stale);
}

namespace {

QSize framePixels(const QWidget& widget) {
  const qreal dpr = widget.devicePixelRatioF();
  return QSize(static_cast<int>(std::ceil(widget.width() * dpr)), static_cast<int>(std::ceil(widget.height() * dpr)));
}

// Few rects to paint: neighbours merge while their bounding rect wastes little (each rect costs one
// walk over the rows in view).
std::vector<QRect> mergedAreas(const QRegion& region) {
  std::vector<QRect> rects(region.begin(), region.end());
  auto size = [](const QRect& r) { return static_cast<double>(r.width()) * r.height(); };
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
        const QRect both = rects[i] | rects[j];
        if (size(both) <= 1.5 * (size(rects[i]) + size(rects[j]))) {
          rects[i] = both;
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
      }
    }
  }
  return rects;
}

}  // namespace

std::optional<QRegion> ChartCanvas::staleAreas() {
  const auto& chart = controller_->chart();
  const qreal dpr = devicePixelRatioF();
  // Parts of the frame are painted at whole device pixels only.
  if (whole_ || !shown_ || !chart || shown_->chart != chart.get() || dpr != std::round(dpr) ||
      frame_.devicePixelRatio() != dpr || frame_.size() != framePixels(*this) || shown_->language != language_ || shown_->dataState != controller_->dataState() ||
      shown_->empty != controller_->feed().isEmpty() || shown_->live != controller_->hasLiveFeed()) {
    return std::nullopt;
  }
  chart->autoScale();
  const auto areas = chart::areasToRepaint(shown_->look, *chart);
  if (!areas) return std::nullopt;
  QRegion out;
  for (const chart::Rect& r : *areas) out += QRectF(r.left, r.top, r.width, r.height).toAlignedRect() & rect();
  return out;
}

void ChartCanvas::paintEvent(QPaintEvent* event) {
  // The chart is painted into a frame kept between paints, then shown in one copy: painting an
  // image lets the renderer write its rect batches straight into the rows. A live candle paints
  // again only the parts of the frame it changes.
  if (const auto stale = staleAreas()) {
    for (const QRect& area : mergedAreas(*stale)) paintFrameArea(area);
    repainted_ = *stale;
  } else {
    if (frame_.size() != framePixels(*this)) frame_ = QImage(framePixels(*this), QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(&frame_);
    paintFrame(painter);
    repainted_ = QRegion(rect());
  }
  whole_ = false;
  shown_.reset();
  if (const auto& chart = controller_->chart()) {
    shown_ = Shown{chart.get(), chart::paintedChartOf(*chart), language_, controller_->dataState(),
                   controller_->feed().isEmpty(), controller_->hasLiveFeed()};
  }
  const qreal dpr = frame_.devicePixelRatio();
  QPainter painter(this);
  // In bands of at most 64 rows: the raster engine hands a taller copy to its thread pool, whose
  // hand-over costs the window thread more than the copy itself.
  constexpr int kBand = 64;
  for (const QRect& r : event->region()) {
    for (int top = r.top(); top <= r.bottom(); top += kBand) {
      const QRect band(r.left(), top, r.width(), std::min(kBand, r.bottom() + 1 - top));
      painter.drawImage(QRectF(band), frame_, QRectF(band.x() * dpr, band.y() * dpr, band.width() * dpr, band.height() * dpr));
    }
  }
  // What changed outside the part asked for reaches the screen at the next paint.
  const QRegion outside = repainted_ - event->region();
  if (!outside.isEmpty()) update(outside);
}

void ChartCanvas::paintFrameArea(const QRect& area) {
  // The whole chart painted again with a clip on `area`: the engine clips strokes against the
  // whole frame as a paint of all of it does, so the pixels inside are the same, while what falls
  // outside costs only its geometry.
  QPainter painter(&frame_);
  painter.setClipRect(area);
  paintFrame(painter);
}

void ChartCanvas::paintFrame(QPainter& painter) {
  const auto& chart = controller_->chart();
  const chart::ChartTheme theme;
  const QRectF area(0, 0, width(), height());
  if (!chart) {
    painter.fillRect(area, colourOf(theme.background));
    painter.setPen(colourOf(theme.axisText));
    painter.drawText(area, Qt::AlignCenter, qs(chart_texts::kLoading.in(language_)));
    return;
  }
  chart->autoScale();
  const bool clipped = painter.hasClipping();
  const QRectF part = painter.clipBoundingRect();
  paintInto(painter, *chart);
  if (clipped) {
    painter.setClipRect(part);
  } else {
    painter.setClipping(false);
  }
  painter.setPen(colourOf(theme.axisText));
  // A market no live source serves says which market and why, never a bare "no data".
  const auto& params = controller_->params();
  const std::optional<std::string> noSource = noLiveSourceText(params.broker, params.epic, language_);
  if (controller_->dataState() == ChartController::DataState::noData && controller_->feed().isEmpty()) {
    QString text = qs(chart_texts::kNoData.in(language_));
    if (noSource) text += QStringLiteral("\n") + qs(*noSource);
    painter.drawText(area.adjusted(24, 0, -24, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
  }
  if (!controller_->hasLiveFeed()) {
    painter.drawText(QRectF(12, 8, width() - 100, noSource ? 40 : 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     noSource ? qs(*noSource) : qs(chart_texts::kNoLiveData.in(language_)));
  }
}

void ChartCanvas::resizeEvent(QResizeEvent*) { layoutChart(); }

std::optional<chart::AnchorPoint> ChartCanvas::anchorAt(double x, double y, std::string* panelId) const {
  const auto& chart = controller_->chart();
  if (!chart) return std::nullopt;
  const auto hover = chart->hoverAt(x, y);
  if (!hover || std::isnan(hover->value)) return std::nullopt;
  if (panelId) *panelId = chart->panels()[hover->panel].id;
  return chart::AnchorPoint{hover->point, hover->value};
}

void ChartCanvas::mousePressEvent(QMouseEvent* event) {
  const auto& chart = controller_->chart();
  if (!chart || event->button() != Qt::LeftButton) return;
  setFocus();
  const QPointF at = event->position();
  pressAt_ = lastAt_ = at;
  if (const auto divider = chart->dividerAt(at.y())) {
    drag_ = Drag::divider;
    dividerIndex_ = *divider;
    return;
  }
  if (tool_ != Tool::none) {
    std::string panelId;
    const auto anchor = anchorAt(at.x(), at.y(), &panelId);
    if (!anchor) return;
    static constexpr chart::AnnotationKind kinds[] = {chart::AnnotationKind::trendLine, chart::AnnotationKind::trendLine,
                                                      chart::AnnotationKind::horizontalLine, chart::AnnotationKind::rectangle,
                                                      chart::AnnotationKind::fibonacciRetracement, chart::AnnotationKind::measure,
                                                      chart::AnnotationKind::regressionChannel};
    const auto kind = kinds[static_cast<int>(tool_)];
    if (chart::anchorCount(kind) == 1) {
      controller_->addAnnotation(chart::Annotation{"", kind, panelId, {*anchor}, {}});
      endTool();
      return;
    }
    if (!pendingDrawing_) {
      pendingDrawing_ = chart::Annotation{"", kind, panelId, {*anchor, *anchor}, {}};
      drag_ = Drag::drawing;
      return;
    }
    pendingDrawing_->anchors[1] = *anchor;
    controller_->addAnnotation(*pendingDrawing_);
    pendingDrawing_.reset();
    endTool();
    drag_ = Drag::none;
    return;
  }
  if (const auto hit = chart->annotationAt(at.x(), at.y())) {
    chart->setSelectedAnnotation(chart->annotations()[*hit].id);
    drag_ = Drag::annotation;
    draggedAnnotation_ = hit;
    dragStartAnchor_ = anchorAt(at.x(), at.y(), nullptr);
    dragOriginalAnchors_ = chart->annotations()[*hit].anchors;
    controller_->beginAnnotationEdit();
    invalidate();
    return;
  }
  chart->setSelectedAnnotation(std::nullopt);
  drag_ = Drag::pan;
  invalidate();
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event) {
  const auto& chart = controller_->chart();
  if (!chart) return;
  const QPointF at = event->position();
  chart->crosshair = std::make_pair(at.x(), at.y());
  switch (drag_) {
    case Drag::pan: {
      auto& viewport = chart->pointViewport();
      if (viewport.range()) {
        viewport.setRange(chart::panByPixels(*viewport.range(), at.x() - lastAt_.x(), viewport.graphWidth()));
        chart->autoScale();
      }
      break;
    }
    case Drag::divider:
      chart->dragDivider(dividerIndex_, at.y() - lastAt_.y());
      break;
    case Drag::annotation:
      if (draggedAnnotation_ && dragStartAnchor_ && *draggedAnnotation_ < chart->annotations().size()) {
        if (const auto now = anchorAt(at.x(), at.y(), nullptr)) {
          auto& anchors = chart->annotations()[*draggedAnnotation_].anchors;
          for (std::size_t i = 0; i < anchors.size() && i < dragOriginalAnchors_.size(); ++i) {
            anchors[i].point = dragOriginalAnchors_[i].point + now->point - dragStartAnchor_->point;
            anchors[i].value = dragOriginalAnchors_[i].value + now->value - dragStartAnchor_->value;
          }
        }
      }
      break;
    case Drag::drawing:
    case Drag::none:
      if (pendingDrawing_) {
        if (const auto now = anchorAt(at.x(), at.y(), nullptr)) pendingDrawing_->anchors[1] = *now;
      }
      break;
  }
  lastAt_ = at;
  invalidate();
}

void ChartCanvas::mouseReleaseEvent(QMouseEvent* event) {
  const auto& chart = controller_->chart();
  if (!chart || event->button() != Qt::LeftButton) return;
  if (drag_ == Drag::divider) chart->finishDividerDrag();
  if (drag_ == Drag::drawing && pendingDrawing_) {
    // A press-drag-release draws at once; a click leaves the second anchor to the next click.
    const QPointF d = event->position() - pressAt_;
    if (std::hypot(d.x(), d.y()) > 4) {
      if (const auto end = anchorAt(event->position().x(), event->position().y(), nullptr)) pendingDrawing_->anchors[1] = *end;
      controller_->addAnnotation(*pendingDrawing_);
      pendingDrawing_.reset();
      endTool();
    }
  }
  drag_ = Drag::none;
  draggedAnnotation_.reset();
  invalidate();
}

void ChartCanvas::wheelEvent(QWheelEvent* event) {
  const auto& chart = controller_->chart();
  if (!chart || !chart->pointViewport().range() || chart->panels().empty()) return;
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  const auto& g = chart->panels().front().graphArea;
  auto& viewport = chart->pointViewport();
  const double anchor = chart::xToPoint(event->position().x(), *viewport.range(), g.left, g.width);
  viewport.setRange(chart::zoomAround(*viewport.range(), anchor, std::pow(0.9, steps)));
  chart->autoScale();
  invalidate();
  event->accept();
}

void ChartCanvas::keyPressEvent(QKeyEvent* event) {
  const auto& chart = controller_->chart();
  if (!chart) return Screen::keyPressEvent(event);
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
  if (event->key() == Qt::Key_Z && ctrl) {
    shift ? controller_->redo() : controller_->undo();
    invalidate();
    return;
  }
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && chart->selectedAnnotation()) {
    controller_->removeAnnotation(*chart->selectedAnnotation());
    chart->setSelectedAnnotation(std::nullopt);
    invalidate();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    pendingDrawing_.reset();
    endTool();
    invalidate();
    return;
  }
  Screen::keyPressEvent(event);
}

void ChartCanvas::endTool() {
  if (tool_ == Tool::none) return;
  tool_ = Tool::none;
  if (toolEnded_) toolEnded_();
}

namespace {
constexpr std::pair<ChartCanvas::Tool, const char*> kToolNames[] = {
    {ChartCanvas::Tool::trendLine, "trendLine"},
    {ChartCanvas::Tool::horizontalLine, "horizontalLine"},
    {ChartCanvas::Tool::rectangle, "rectangle"},
    {ChartCanvas::Tool::fibonacciRetracement, "fibonacciRetracement"},
    {ChartCanvas::Tool::measure, "measure"},
    {ChartCanvas::Tool::regressionChannel, "regressionChannel"},
};
}  // namespace

std::optional<std::string> drawingToolName(ChartCanvas::Tool tool) {
  for (const auto& [kind, name] : kToolNames) {
    if (kind == tool) return std::string(name);
  }
  return std::nullopt;
}

ChartCanvas::Tool drawingToolFromName(const std::optional<std::string>& name) {
  if (!name) return ChartCanvas::Tool::none;
  for (const auto& [kind, text] : kToolNames) {
    if (*name == text) return kind;
  }
  return ChartCanvas::Tool::none;
}

ChartCanvas* createChartCanvas(ProviderContainer& container, const ChartParams& params, QWidget* parent) {
  Subscription keepAlive = container.listen(chartControllerProvider(params),
                                            [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
  auto controller = container.read(chartControllerProvider(params));
  return new ChartCanvas(std::move(controller), parent, std::move(keepAlive));
}

void ChartCanvas::leaveEvent(QEvent*) {
  if (const auto& chart = controller_->chart()) chart->crosshair.reset();
  invalidate();
}

}  // namespace zedevid
