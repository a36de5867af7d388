/*
 * Keeps a panel over the lower part of area_, with a height of current_ times the area's height.
 * Handle taps and buttons lead to toggleMaximize() or minimize(), which take the next size and
 * flag from the shared sheet functions and pass the size to animateTo(). Each animation step
 * writes current_ and calls place(), which turns the share into pixels. An event filter supplies
 * the handle's taps and the area's moves and resizes, while reset() sets the size without
 * animating.
 */
#include "app/features/workspace/presentation/workspace_draggable_sheet.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/workspace/domain/workspace_texts.h"

namespace zedevid {

namespace {

namespace wsc = workspace_texts;

// The grab handle: a rounded bar 44 wide and 4.5 high, 8 above and 4 below it.
class SheetHandle : public QWidget {
 public:
  explicit SheetHandle(QWidget* parent) : QWidget(parent) {
    // 8 above, 4.5 for the bar and 4 below make 16.5, rounded up to whole pixels.
    setFixedHeight(17);
    setCursor(Qt::PointingHandCursor);
  }
  QColor color{128, 128, 128};

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Centred across the width: at 360 wide the bar starts at 158. The radius is half the bar's
    // height, which makes the ends fully round.
    p.drawRoundedRect(QRectF((width() - 44) / 2.0, 8, 44, 4.5), 2.25, 2.25);
  }
};

QPushButton* sheetButton(const char* name, const QString& glyph, QWidget* parent) {
  auto* b = new QPushButton(glyph, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFlat(true);
  b->setFixedSize(32, 32);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

WorkspaceDraggableSheet::WorkspaceDraggableSheet(const char* objectName, QString icon, SheetSizes sizes,
                                                 std::function<void()> onClose, QWidget* area, QWidget* parent)
    : QWidget(parent), sizes_(std::move(sizes)), onClose_(std::move(onClose)), area_(area) {
  setObjectName(QString::fromLatin1(objectName));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  handle_ = new SheetHandle(this);
  handle_->setObjectName(QStringLiteral("sheetHandle"));
  // A plain widget has no clicked signal, so its taps are picked up in eventFilter().
  handle_->installEventFilter(this);
  column->addWidget(handle_);
  auto* header = new QHBoxLayout();
  header->setContentsMargins(16, 0, 8, 4);
  header->setSpacing(4);
  icon_ = new QLabel(icon, this);
  header->addWidget(icon_);
  title_ = roleLabel(TextStyle::titleSmall, "sheetTitle", this);
  title_->setMinimumWidth(0);
  // Ignoring the size hint lets a long title shrink to the space left over, instead of widening
  // the header and pushing the buttons out.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(title_, 1);
  minimize_ = sheetButton("sheetMinimize", QStringLiteral("—"), this);
  maximize_ = sheetButton("sheetMaximize", QStringLiteral("□"), this);
  close_ = sheetButton("sheetClose", QStringLiteral("✕"), this);
  header->addWidget(minimize_);
  header->addWidget(maximize_);
  header->addWidget(close_);
  column->addLayout(header);
  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("sheetSeparator"));
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  column->addWidget(line);
  body_ = new QVBoxLayout();
  body_->setContentsMargins(0, 0, 0, 0);
  // The stretch gives the body all height left under the handle, header and separator.
  column->addLayout(body_, 1);

  animation_ = new QVariantAnimation(this);
  animation_->setDuration(250);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    current_ = value.toDouble();
    place();
  });
  connect(minimize_, &QPushButton::clicked, this, [this] { minimize(); });
  connect(maximize_, &QPushButton::clicked, this, [this] { toggleMaximize(); });
  connect(close_, &QPushButton::clicked, this, [this] {
    // The sheet does not hide itself; whoever supplied onClose_ decides what closing does.
    if (onClose_) onClose_();
  });
  area_->installEventFilter(this);
  // Has to follow the creation of the animation and the buttons, since reset() uses them all. The
  // sheet then stays hidden until its owner shows it.
  reset();
  hide();
}

void WorkspaceDraggableSheet::setTitle(const QString& title) {
  // The text is cut to the label's width at the time of the call. The floor of 120 covers a label
  // that has not been laid out yet, and the tooltip keeps the full title.
  title_->setText(title_->fontMetrics().elidedText(title, Qt::ElideRight, std::max(title_->width(), 120)));
  title_->setToolTip(title);
}

void WorkspaceDraggableSheet::setContent(QWidget* content) {
  if (content_ == content) return;
  content_ = content;
  if (content == nullptr) return;
  // Its owner decides whether it shows.
  content->setParent(this);
  body_->addWidget(content, 1);
}

void WorkspaceDraggableSheet::reset() {
  // A running animation would overwrite current_ at its next step, so it is stopped before the
  // sizes are set.
  animation_->stop();
  maximized_ = false;
  target_ = sizes_.initialSize;
  current_ = sizes_.initialSize;
  applyContext(context_);
  place();
}

void WorkspaceDraggableSheet::toggleMaximize() {
  const SheetTarget next = toggleMaximizeSheetAction(maximized_, sizes_.snapSizes, sizes_.maxSize);
  maximized_ = next.isMaximized;
  // Applies the stored context again so that the button's glyph and tooltip match the new flag at
  // once, before the height has moved.
  applyContext(context_);
  animateTo(next.size);
}

void WorkspaceDraggableSheet::minimize() {
  const SheetTarget next = minimizeSheetAction(sizes_.minSize);
  maximized_ = next.isMaximized;
  applyContext(context_);
  animateTo(next.size);
}

void WorkspaceDraggableSheet::animateTo(double size) {
  target_ = size;
  animation_->stop();
  // Starting from the present size and not from the old target avoids a jump when a tap interrupts
  // a running animation: stopped at 0.6 on the way to 0.9, the sheet moves on from 0.6.
  animation_->setStartValue(current_);
  animation_->setEndValue(size);
  animation_->start();
}

void WorkspaceDraggableSheet::place() {
  if (area_ == nullptr || parentWidget() == nullptr) return;
  // mapTo requires the sheet's parent to be an ancestor of the area.
  const QRect r(area_->mapTo(parentWidget(), QPoint(0, 0)), area_->size());
  const int h = static_cast<int>(std::lround(r.height() * current_));
  // QRect::bottom() is the last row inside the rectangle, hence the 1. For an area at y 0 with
  // height 601 and a share of 0.5, h rounds to 301, bottom is 600 and y becomes 300, so the sheet
  // ends exactly on row 600.
  setGeometry(r.x(), r.bottom() + 1 - h, r.width(), h);
}

bool WorkspaceDraggableSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == handle_ && event->type() == QEvent::MouseButtonRelease) {
    // Releases of other buttons are swallowed without effect.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) toggleMaximize();
    return true;
  }
  // The area's events are only observed: they go on to the base filter, so the area still handles
  // them itself.
  if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) place();
  return QWidget::eventFilter(watched, event);
}

void WorkspaceDraggableSheet::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  minimize_->setToolTip(qs(wsc::kMinimize.str(l)));
  // Whatever the sheet holds, the restore tooltip names the report.
  maximize_->setToolTip(qs((maximized_ ? wsc::kRestoreReport : wsc::kMaximize).str(l)));
  maximize_->setText(maximized_ ? QStringLiteral("❐") : QStringLiteral("□"));
  close_->setToolTip(qs(wsc::kPanelClose.str(l)));
  // Without a style the colours stay as they are, while texts and glyphs above are still updated.
  if (context.style != nullptr) {
    const AppThemeStyle& s = *context.style;
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(s.surfaceContainer));
    setPalette(p);
    // The cast holds because the constructor assigns a SheetHandle and nothing replaces it.
    static_cast<SheetHandle*>(handle_)->color = toQColor(s.outlineVariant);
    const QString buttons = QStringLiteral(
                                "QPushButton { color: %1; background: transparent; border: none; border-radius: 6px; padding: 0; font-size: 15px; }"
                                " QPushButton:hover { background: %2; }")
                                .arg(toQColor(s.onSurfaceVariant).name(), toQColor(s.surfaceContainerHigh).name());
    for (auto* b : {minimize_, maximize_, close_}) b->setStyleSheet(buttons);
  }
}

}  // namespace zedevid
