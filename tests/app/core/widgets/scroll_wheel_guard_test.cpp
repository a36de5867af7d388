// The wheel over a value control scrolls the page unless the control has the keyboard focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

#include "app/core/widgets/scroll_wheel_guard.h"

namespace zedevid {
namespace {

// One notch down, as a mouse wheel sends it.
void turnWheelGuardDown(QWidget* widget) {
  const QPointF centre = QPointF(widget->rect().center());
  QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &wheel);
}

struct WheelGuardPage {
  QScrollArea area;
  QWidget* page = new QWidget;
  QComboBox* combo = new QComboBox(page);
  QSpinBox* spin = new QSpinBox(page);
  QSlider* slider = new QSlider(Qt::Horizontal, page);

  WheelGuardPage() {
    installScrollWheelGuard();
    auto* column = new QVBoxLayout(page);
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    spin->setRange(0, 100);
    slider->setRange(0, 100);
    for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin), static_cast<QWidget*>(slider)}) {
      column->addWidget(w);
    }
    column->addSpacing(3000);
    area.setWidget(page);
    area.setWidgetResizable(true);
    area.resize(400, 300);
    area.show();
    area.activateWindow();
    QCoreApplication::processEvents();
  }
  int scrolled() const { return area.verticalScrollBar()->value(); }
};

TEST(ScrollWheelGuard, TheWheelOverAnUnfocusedControlScrollsThePageAndLeavesTheValue) {
  WheelGuardPage p;
  struct Case {
    const char* kind;
    QWidget* widget;
    std::function<int()> value;
  };
  const Case cases[] = {
      {"drop-down", p.combo, [&] { return p.combo->currentIndex(); }},
      {"number box", p.spin, [&] { return p.spin->value(); }},
      {"slider", p.slider, [&] { return p.slider->value(); }},
  };
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  for (const Case& c : cases) {
    // The wheel never gives these controls the focus.
    EXPECT_EQ(c.widget->focusPolicy(), Qt::StrongFocus) << c.kind;
    const int before = c.value(), top = p.scrolled();
    turnWheelGuardDown(c.widget);
    EXPECT_EQ(c.value(), before) << c.kind;
    EXPECT_GT(p.scrolled(), top) << c.kind;
  }
  // The page's own scroll bar still scrolls.
  const int top = p.scrolled();
  turnWheelGuardDown(p.area.verticalScrollBar());
  EXPECT_GT(p.scrolled(), top);
}

// A focused number box takes the wheel; a focused drop-down (as after a choice) still does not.
TEST(ScrollWheelGuard, AFocusedNumberBoxTakesTheWheelAFocusedDropDownNot) {
  WheelGuardPage p;
  p.spin->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(p.spin->hasFocus());
  int top = p.scrolled();
  turnWheelGuardDown(p.spin);
  EXPECT_EQ(p.spin->value(), 0);  // down from the bottom of its range stays there
  p.spin->setValue(50);
  turnWheelGuardDown(p.spin);
  EXPECT_EQ(p.spin->value(), 49);
  EXPECT_EQ(p.scrolled(), top);

  p.combo->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(p.combo->hasFocus());
  top = p.scrolled();
  turnWheelGuardDown(p.combo);
  EXPECT_EQ(p.combo->currentIndex(), 0);
  EXPECT_GT(p.scrolled(), top);
}

}  // namespace
}  // namespace zedevid
