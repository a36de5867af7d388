#pragma once

// Scrolling a page never changes a value: a wheel turned over a drop-down, or over a number box or
// a slider that does not have the keyboard focus, scrolls the page around it instead. Such controls
// take the focus on a click or Tab only, never from the wheel. One filter on the application.

#include <QObject>

namespace zedevid {

class ScrollWheelGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the guard on the application once; later calls do nothing.
void installScrollWheelGuard();

}  // namespace zedevid
