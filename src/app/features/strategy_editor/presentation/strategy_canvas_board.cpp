/*
 * Shows three reason columns side by side in a graphics scene and moves and scales them as one
 * surface. The columns are proxy widgets under a single content item, so one transform on that
 * item carries the dot grid and the columns together. Mouse and wheel events arrive through an
 * event filter on the view's viewport, become a new CanvasTransform through the geometry helpers
 * and end in setTransform. refresh fills the columns from the panel's engine and sizes the content
 * to the tallest, while resizeEvent records the width that reset and fit work from.
 */
#include "app/features/strategy_editor/presentation/strategy_canvas_board.h"

#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/core/widgets/qt_text.h"
#include "domain/core/enum_traits.h"
#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

using M = CanvasBoardMetrics;

constexpr Tr kCbToList{"Switch to List View", "Passer à la vue Liste", "Переключить на вид списка"};
constexpr Tr kCbZoomOut{"Zoom Out", "Zoom arrière", "Уменьшить масштаб"};
constexpr Tr kCbZoomIn{"Zoom In", "Zoom avant", "Увеличить масштаб"};
constexpr Tr kCbReset{"Reset to 100%", "Réinitialiser à 100 %", "Сбросить к 100%"};
constexpr Tr kCbFit{"Fit All Columns", "Ajuster toutes les colonnes", "Вместить все колонки"};
constexpr Tr kCbHint{"Pan background \u2022 Pinch/Scroll to zoom \u2022 Drag handle to move",
                     "Déplacer l'arrière-plan \u2022 Pincer/Défiler pour zoomer \u2022 Glisser la poignée pour déplacer",
                     "Перемещение фона \u2022 Масштаб жестом/колесом \u2022 Перетаскивание за маркер"};

QString cbT(const Tr& text, Language language) { return qs(text.str(language)); }

// A category other than buy and sell falls through to the close reasons.
const std::vector<const Reason*>& cbReasons(TradeController& engine, ReasonCategory c) {
  return c == ReasonCategory::buy ? engine.buyReasons() : c == ReasonCategory::sell ? engine.sellReasons() : engine.closeReasons();
}

}  // namespace

// The transformed content: the dot grid over its whole area, the columns as its children.
class CanvasContentItem : public QGraphicsItem {
 public:
  // In the item's own coordinates: pan and zoom live in the item's transform, so they leave this
  // rectangle as it is.
  QRectF boundingRect() const override { return {0, 0, width, height}; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    QPen pen(QColor(99, 102, 241, 64));
    pen.setWidthF(M::dotRadius * 2);
    // With a round cap each point is painted as a disc as wide as the pen; a square cap would give
    // small squares.
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    // One point-drawing call for every dot.
    if (dots_.isEmpty() || dotsFor_ != QSizeF(width, height)) {
      // Reached on the first paint and after a size change; a repaint for a pan or zoom reuses the
      // points.
      dots_.clear();
      for (double x = 0; x < width; x += M::dotSpacing) {
        for (double y = 0; y < height; y += M::dotSpacing) dots_.append(QPointF(x, y));
      }
      dotsFor_ = QSizeF(width, height);
    }
    painter->drawPoints(dots_.constData(), static_cast<int>(dots_.size()));
  }
  void setSize(double w, double h) {
    if (w == width && h == height) return;
    // Must run before the size changes, because the scene still has the item indexed under the old
    // rectangle.
    prepareGeometryChange();
    width = w;
    height = h;
  }
  double width = M::minContentWidth;
  double height = M::minContentHeight;

 private:
  QVector<QPointF> dots_;
  QSizeF dotsFor_;
};

// The final setTransform and renderHud reach into the content item, the control bar and the hint,
// so these have to exist by then.
StrategyCanvasBoard::StrategyCanvasBoard(StrategyBuilderPanel& panel, std::function<void(bool)> onViewModeChanged,
                                         QWidget* parent)
    : QWidget(parent), panel_(panel), onViewModeChanged_(std::move(onViewModeChanged)) {
  setObjectName(QStringLiteral("strategyCanvasBoard"));
  scene_ = new QGraphicsScene(this);
  view_ = new QGraphicsView(scene_, this);
  view_->setObjectName(QStringLiteral("canvasView"));
  view_->setFrameShape(QFrame::NoFrame);
  // The content item's transform does the panning, so the view itself must not scroll or align on
  // its own. With the scene rectangle kept equal to the board's size, view and scene coordinates
  // coincide, and mouse positions can go straight into the geometry helpers.
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view_->setTransformationAnchor(QGraphicsView::NoAnchor);
  view_->setRenderHint(QPainter::Antialiasing);
  // A graphics view gets its mouse and wheel events on the viewport, so a filter on the view would
  // miss them.
  view_->viewport()->installEventFilter(this);
  content_ = new CanvasContentItem;
  // The scene owns the content item from here on; the proxies go with it as its children, and each
  // proxy owns its column. The pointers in columns_ only observe.
  scene_->addItem(content_);
  int i = 0;
  for (ReasonCategory c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    // Built without a parent, since a proxy embeds only a top-level widget.
    auto* column = new ReasonColumn(panel_, c, nullptr);
    column->setObjectName(QStringLiteral("canvasColumn.") + qs(std::string(enumName(c))));
    column->setFixedWidth(static_cast<int>(M::columnWidth));
    column->setMinimumHeight(static_cast<int>(M::minColumnHeight));
    auto* proxy = new QGraphicsProxyWidget(content_);
    proxy->setWidget(column);
    proxy->setPos(M::insetX + i * (M::columnWidth + M::columnGap), M::insetY);
    columns_[c] = column;
    ++i;
  }

  hud_ = new QWidget(this);
  hud_->setObjectName(QStringLiteral("canvasHud"));
  hud_->setAttribute(Qt::WA_StyledBackground);
  hud_->setStyleSheet(QStringLiteral("#canvasHud { background: rgba(30,41,59,0.85); border: 1px solid rgba(148,163,184,0.6); "
                                     "border-radius: 16px; } QPushButton { border: none; padding: 2px 6px; }"));
  auto* row = new QHBoxLayout(hud_);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(4);
  // Adds the button to the row as it makes it, so the order of the calls is the order on screen;
  // the percentage label is added between two of them for that reason.
  auto button = [&](const char* name, const QString& glyph) {
    auto* b = new QPushButton(glyph, hud_);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
  };
  toggle_ = button("canvasViewToggle", QStringLiteral("\u2630"));
  zoomOut_ = button("canvasZoomOut", QStringLiteral("\u2212"));
  zoomLabel_ = new QLabel(hud_);
  zoomLabel_->setObjectName(QStringLiteral("canvasZoomLabel"));
  zoomLabel_->setAlignment(Qt::AlignCenter);
  zoomLabel_->setFixedWidth(56);
  row->addWidget(zoomLabel_);
  zoomIn_ = button("canvasZoomIn", QStringLiteral("+"));
  reset_ = button("canvasReset", QStringLiteral("1:1"));
  fit_ = button("canvasFit", QStringLiteral("\u2922"));
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("canvasHint"));
  hint_->setStyleSheet(QStringLiteral("background: rgba(30,41,59,0.8); border: 1px solid rgba(148,163,184,0.5); "
                                      "border-radius: 10px; padding: 5px 10px; color: #cbd5e1;"));
  connect(toggle_, &QPushButton::clicked, this, [this] {
    if (onViewModeChanged_) onViewModeChanged_(false);
  });
  connect(zoomIn_, &QPushButton::clicked, this, [this] { zoomIn(); });
  connect(zoomOut_, &QPushButton::clicked, this, [this] { zoomOut(); });
  connect(reset_, &QPushButton::clicked, this, [this] { resetZoom(); });
  connect(fit_, &QPushButton::clicked, this, [this] { fitAll(); });
  setTransform(transform_);
  renderHud();
}

StrategyCanvasBoard::~StrategyCanvasBoard() = default;

// Null for a category without a column; a returned column still belongs to its proxy.
ReasonColumn* StrategyCanvasBoard::column(ReasonCategory category) const {
  const auto it = columns_.find(category);
  return it == columns_.end() ? nullptr : it->second;
}

double StrategyCanvasBoard::contentWidth() const { return content_->width; }
double StrategyCanvasBoard::contentHeight() const { return content_->height; }

void StrategyCanvasBoard::refresh(bool editMode, Language language) {
  language_ = language;
  double tallest = M::minColumnHeight;
  for (auto& [c, column] : columns_) {
    column->refresh(cbReasons(panel_.engine(), c), editMode, language);
    // Resized after its refresh, so the height read next is that of the new content.
    column->adjustSize();
    tallest = std::max<double>(tallest, column->height());
  }
  // The width stays fixed as the columns do; the height leaves the inset above and below the
  // tallest column and shrinks back when the columns do.
  content_->setSize(M::minContentWidth, std::max(M::minContentHeight, tallest + 2 * M::insetY));
  renderHud();
}

// Applies the transform as given: the drag and wheel paths confine the pan before they call.
void StrategyCanvasBoard::setTransform(const CanvasTransform& transform) {
  transform_ = transform;
  // Maps a content point to scale * point + offset: with scale 0.5 and dx 20, content x 100 shows
  // at 70.
  content_->setTransform(QTransform(transform.scale, 0, 0, transform.scale, transform.dx, transform.dy));
  // The published scale depends on its former value too, so it can differ from the exact one. A
  // pure pan keeps the scale, and the control bar is redone only when the published value changes.
  const double next = canvasPublishedScale(published_, transform.scale);
  if (next != published_) {
    published_ = next;
    renderHud();
  }
}

void StrategyCanvasBoard::zoomIn() { setTransform(canvasZoomIn(transform_, published_)); }
void StrategyCanvasBoard::zoomOut() { setTransform(canvasZoomOut(transform_, published_)); }
void StrategyCanvasBoard::resetZoom() { setTransform(canvasResetZoom(lastWidth_)); }
void StrategyCanvasBoard::fitAll() { setTransform(canvasFitAll(lastWidth_)); }

void StrategyCanvasBoard::renderHud() {
  const Language l = language_;
  toggle_->setToolTip(cbT(kCbToList, l));
  zoomOut_->setToolTip(cbT(kCbZoomOut, l));
  zoomIn_->setToolTip(cbT(kCbZoomIn, l));
  reset_->setToolTip(cbT(kCbReset, l));
  fit_->setToolTip(cbT(kCbFit, l));
  zoomLabel_->setText(qs(canvasZoomLabel(published_)));
  hint_->setText(QStringLiteral("\u2725  ") + cbT(kCbHint, l));
  // Last, because new texts change the sizes the overlays are placed by.
  layoutOverlays();
}

void StrategyCanvasBoard::layoutOverlays() {
  hud_->adjustSize();
  // A board 400 high with a bar of 40 puts it at y 344; one too short for bar and margin keeps it
  // at 0 rather than above the top edge.
  hud_->move(16, std::max(0, height() - 16 - hud_->height()));
  hud_->raise();
  hint_->setVisible(canvasShowsHintChip(width()));
  hint_->adjustSize();
  hint_->setMaximumWidth(std::max(0, width() - 32));
  // Lowering the maximum width shrinks a wider chip at once, so this reads the final width: 700
  // wide with a chip of 300 gives x 384.
  hint_->move(std::max(16, width() - 16 - hint_->width()), 12);
  hint_->raise();
}

void StrategyCanvasBoard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
  scene_->setSceneRect(0, 0, width(), height());
  // Set before the fit below, which reads it.
  lastWidth_ = width();
  // Later resizes keep the transform as the trader left it.
  if (!didInitialFit_ && lastWidth_ > 0) {
    didInitialFit_ = true;
    fitAll();
  }
  layoutOverlays();
}

bool StrategyCanvasBoard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Only the background pans: a press on a column belongs to the column.
      QGraphicsItem* hit = view_->itemAt(e->position().toPoint());
      // Over a column the topmost item is its proxy, so the press falls through to the view, which
      // delivers it to the widget.
      if (e->button() == Qt::LeftButton && (hit == nullptr || hit == content_)) {
        panFrom_ = e->position();
        view_->viewport()->setCursor(Qt::ClosedHandCursor);
        return true;
      }
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!panFrom_) break;
      const QPointF delta = e->position() - *panFrom_;
      // The reference point follows the pointer, so every delta is one step: from (100, 100) to
      // (130, 90) adds 30 to dx and takes 10 from dy. After a drag past the limit, turning back
      // moves the content at once.
      panFrom_ = e->position();
      CanvasTransform next = transform_;
      next.dx += delta.x();
      next.dy += delta.y();
      setTransform(canvasConfinePan(next, width(), height(), contentWidth(), contentHeight()));
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!panFrom_) break;
      // No glide after the pan.
      panFrom_.reset();
      view_->viewport()->unsetCursor();
      return true;
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      // One notch of a common wheel is 120, so 240 zooms by zoomStep squared, -120 by its inverse,
      // and a touchpad's 30 by a quarter step.
      const double steps = e->angleDelta().y() / 120.0;
      if (steps == 0) return true;
      const QPointF at = e->position();
      // Zooms about the pointer first and confines after, since scaling about a point shifts the
      // offset as well.
      setTransform(canvasConfinePan(canvasZoomAt(transform_, std::pow(M::zoomStep, steps), at.x(), at.y()), width(),
                                    height(), contentWidth(), contentHeight()));
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zedevid
