#pragma once

// The walkthrough's four step views: a text column (category badge, title, description, three
// features, and for the cockpit and the community steps a footnote) beside an illustration drawn
// with QPainter from fixed sample data. In the desktop class (from 1024 wide) the two stand side by
// side and the illustrations show their status pill; narrower, the illustration goes below. The
// only control is the community illustration's clone button, which shows a preview message for
// two seconds and changes nothing.

#include <QPainterPath>
#include <QWidget>

#include "app/core/widgets/screen.h"
#include "app/features/walkthrough/application/walkthrough_controller.h"

class QPushButton;

namespace zedevid {

class EventLoop;

// The equity curve of the backtest illustration over a w by h area: eight fixed points joined by
// Bézier segments that leave and reach each point level; `closed` runs it back along the bottom.
// Empty for an area that is not positive and finite.
QPainterPath walkthroughEquityCurve(double w, double h, bool closed);

class WalkthroughIllustration : public QWidget {
 public:
  WalkthroughIllustration(WalkthroughStep step, const ScreenContext& context, bool desktop, EventLoop* loop,
                          QWidget* parent);
  QSize sizeHint() const override;
  // Whether the header's status pill is drawn (desktop only).
  bool showsPill() const { return desktop_; }
  QPushButton* cloneButton() const { return clone_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showPreview();

  WalkthroughStep step_;
  ScreenContext context_;
  bool desktop_;
  EventLoop* loop_;
  QPushButton* clone_ = nullptr;
};

class WalkthroughStepView : public QWidget {
 public:
  WalkthroughStepView(WalkthroughStep step, const ScreenContext& context, bool desktop, EventLoop* loop, QWidget* parent);
  WalkthroughIllustration* illustration() const { return illustration_; }
  // Side by side (desktop) or stacked.
  bool sideBySide() const { return sideBySide_; }

 private:
  WalkthroughIllustration* illustration_;
  bool sideBySide_;
};

}  // namespace zedevid
