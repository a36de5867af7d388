#include "app/core/widgets/scroll_wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace zedevid {

namespace {

// A control whose value the wheel would change; scroll bars scroll, so they keep the wheel.
bool changesValueOnWheel(const QWidget* widget) {
  if (qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr) {
    return true;
  }
  return qobject_cast<const QAbstractSlider*>(widget) != nullptr && qobject_cast<const QScrollBar*>(widget) == nullptr;
}

QAbstractScrollArea* scrollAreaAround(QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    if (w->isWindow()) break;
  }
  return nullptr;
}

}  // namespace

bool ScrollWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Polish && changesValueOnWheel(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
    // The application would give the control the focus before the wheel reaches it.
    widget->setFocusPolicy(Qt::StrongFocus);
    return false;
  }
  if (event->type() != QEvent::Wheel || !changesValueOnWheel(widget)) return false;
  // A drop-down keeps the focus after a choice, and the next turn of the wheel over it would change
  // that choice again: it never takes the wheel. Number boxes and sliders do while focused.
  if (widget->hasFocus() && qobject_cast<QComboBox*>(widget) == nullptr) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  if (QAbstractScrollArea* area = scrollAreaAround(widget)) {
    QWidget* viewport = area->viewport();
    const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
    QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                          wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(viewport, &forwarded);
  }
  return true;
}

void installScrollWheelGuard() {
  static QPointer<ScrollWheelGuard> installed;
  auto* app = QCoreApplication::instance();
  if (app == nullptr || installed != nullptr) return;
  installed = new ScrollWheelGuard(app);
  app->installEventFilter(installed);
}

}  // namespace zedevid
