/*
 * Factory functions create widgets already set up with an object name and, for buttons, a "kind"
 * property that style sheets can select on. The busy ring is a small widget turned by an endless
 * animation, whose angle each repaint reads. addBusyRing() joins a ring to a button through a
 * placer that follows the button's events; ring and placer are both children of the button and are
 * deleted with it.
 */
#include "app/core/widgets/role_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/measured_label.h"

namespace zedevid {

QLabel* roleLabel(TextStyle style, const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  applyTextStyle(label, style);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

QLabel* roleLabel(TextStyle style, const char* name, QWidget* parent) {
  return roleLabel(style, QString::fromLatin1(name), parent);
}

// Takes the same steps as roleLabel(), so a change to one usually belongs in the other.
QLabel* measuredRoleLabel(TextStyle style, const char* name, QWidget* parent) {
  auto* label = new MeasuredLabel(parent);
  applyTextStyle(label, style);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  return label;
}

QPushButton* primaryButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  // Style sheets evaluate properties when the widget is polished. Setting this at creation makes
  // the rule apply without polishing again.
  button->setProperty("kind", QStringLiteral("primary"));
  button->setMinimumHeight(56);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QPushButton* linkButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setProperty("kind", QStringLiteral("link"));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QScrollArea* sidewaysScrollArea(const char* name, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QString::fromLatin1(name));
  area->setFrameShape(QFrame::NoFrame);
  // Lets the row grow to the width of the area; the sideways bar appears only when the row's
  // minimum is wider.
  area->setWidgetResizable(true);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return area;
}

// Returns the inner layout, to which the caller adds its widgets. The page must not have a layout
// yet, as Qt refuses a second one.
QVBoxLayout* centredColumn(QWidget* page, int maxWidth, bool fill) {
  auto* outer = new QVBoxLayout(page);
  outer->setAlignment(fill ? Qt::AlignHCenter : Qt::AlignHCenter | Qt::AlignTop);
  auto* column = new QWidget(page);
  column->setMaximumWidth(maxWidth);
  // With fill, a maxWidth of 900 gives a minimum of 560, and 480 gives 480, so the minimum never
  // exceeds the maximum there.
  column->setMinimumWidth(fill ? std::min(maxWidth, 560) : 320);
  outer->addWidget(column, fill ? 1 : 0);
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(10);
  return layout;
}

// ---- The busy ring

BusyRing::BusyRing(QColor color, QWidget* parent, int size) : QWidget(parent), color_(color) {
  setObjectName(QStringLiteral("busyRing"));
  setFixedSize(size, size);
  // The ring lies on top of a button, and clicks must go through to it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  spin_ = new QVariantAnimation(this);
  spin_->setStartValue(0);
  spin_->setEndValue(360);
  spin_->setDuration(900);
  // A count of -1 repeats the turn until stop() is called.
  spin_->setLoopCount(-1);
  connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    angle_ = v.toInt();
    update();
  });
  hide();
}

// Shows and turns the ring, or hides and stops it, so a hidden ring causes no repaints. Calling it
// again with true leaves the running turn undisturbed.
void BusyRing::setSpinning(bool on) {
  setVisible(on);
  if (on) {
    raise();
    if (spin_->state() != QAbstractAnimation::Running) spin_->start();
  } else {
    spin_->stop();
  }
}

bool BusyRing::spinning() const { return spin_->state() == QAbstractAnimation::Running; }

void BusyRing::setColor(QColor color) {
  color_ = color;
  update();
}

void BusyRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = width() >= 16 ? 2.0 : 1.5;
  p.setPen(QPen(color_, w, Qt::SolidLine, Qt::RoundCap));
  // Moved in by the pen width so the stroke is not cut at the edge: a 16 pixel ring has a pen of 2
  // and a 12 by 12 box.
  const QRectF box = QRectF(rect()).adjusted(w, w, -w, -w);
  // Qt counts arcs in sixteenths of a degree, anticlockwise when positive. The negative start
  // turns the ring clockwise, and the span of 270 degrees leaves a quarter open.
  p.drawArc(box, -angle_ * 16, 270 * 16);
}

namespace {

// Keeps a ring placed on its button as the button changes size or text.
class RingPlacer : public QObject {
 public:
  RingPlacer(QPushButton* button, BusyRing* ring, RingPlace place) : QObject(button), button_(button), ring_(ring), place_(place) {
    button->installEventFilter(this);
    placeRing();
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) placeRing();
    // The placer only watches; the button must still handle the event.
    return false;
  }
  void placeRing() {
    const QRect r = button_->rect();
    int x = (r.width() - ring_->width()) / 2;
    if (place_ == RingPlace::icon) {
      // Where the style draws the icon: left of the centred text.
      QStyleOptionButton option;
      option.initFrom(button_);
      option.text = button_->text();
      option.iconSize = button_->iconSize();
      const int textWidth = button_->fontMetrics().horizontalAdvance(button_->text());
      const int content = option.iconSize.width() + 4 + textWidth;
      // For a button 200 wide, an icon and ring of 16 and a text of 80, content is 100 and x is
      // 50. The minimum of 4 keeps the ring inside when the text is too wide.
      x = std::max(4, (r.width() - content) / 2 + (option.iconSize.width() - ring_->width()) / 2);
    }
    ring_->move(x, (r.height() - ring_->height()) / 2);
  }

 private:
  QPushButton* button_;
  BusyRing* ring_;
  RingPlace place_;
};

}  // namespace

// The ring comes back hidden and starts with setSpinning(). Its colour is read from the palette
// once, so a later palette needs setColor().
BusyRing* addBusyRing(QPushButton* button, RingPlace place) {
  auto* ring = new BusyRing(button->palette().color(QPalette::ButtonText), button, 16);
  new RingPlacer(button, ring, place);
  return ring;
}

}  // namespace zedevid
