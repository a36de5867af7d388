/*
 * Places a main widget and a secondary pane by setting their geometry directly, in three
 * containers. A drag arrives from the grab strip as pixel deltas, goes through a sizing function
 * into the container's state or ratio, and place() turns that into rectangles. Resizes and the
 * showing or hiding of the pane, seen through an event filter, end in place() too. While the pane
 * is hidden, place() gives the main widget the whole area.
 */
#include "app/features/workspace/presentation/resizable_panels.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zedevid {

// A strip the whole of which takes the drag (the transparent parts too), with a 2-pixel line at
// its centre. Reports each movement along its axis and the end of the drag.
class PanelGrabStrip : public QWidget {
 public:
  // Either callback may be empty; both are tested before the call. The left panel passes no end
  // callback.
  PanelGrabStrip(Qt::Orientation movement, std::function<void(double)> moved, std::function<void()> ended, QWidget* parent)
      : QWidget(parent), movement_(movement), moved_(std::move(moved)), ended_(std::move(ended)) {
    setCursor(movement == Qt::Vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Mid);
    if (movement_ == Qt::Vertical) {
      // Two pixels around the middle: a strip 8 high gets its line at rows 3 and 4.
      painter.fillRect(QRect(0, height() / 2 - 1, width(), 2), line);
    } else {
      painter.fillRect(QRect(width() / 2 - 1, 0, 2, height()), line);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    // Global coordinates, because the strip itself moves during the drag: a local position would
    // shift with it and swallow part of the movement.
    last_ = along(event->globalPosition());
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    const double now = along(event->globalPosition());
    const double delta = now - last_;
    // Deltas count from the previous event, not from the press: positions 100, 104, 103 report +4
    // and then -1.
    last_ = now;
    // A move purely across the axis gives 0 and is not reported.
    if (delta != 0 && moved_) moved_(delta);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!dragging_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    // Runs on every left release that follows a press here, even if the pointer never moved.
    if (ended_) ended_();
  }

 private:
  double along(const QPointF& p) const { return movement_ == Qt::Vertical ? p.y() : p.x(); }

  Qt::Orientation movement_;
  std::function<void(double)> moved_;
  std::function<void()> ended_;
  bool dragging_ = false;
  double last_ = 0;
};

namespace {

// Rounds halves away from zero: 10.5 becomes 11.
int px(double v) { return static_cast<int>(std::lround(v)); }

// The ToParent events tell that the widget itself was shown or hidden. Hiding a window around it
// does not send them, so that leaves the layout and the size state alone.
bool isShowOrHide(const QEvent* event) {
  return event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent;
}

}  // namespace

ResizableBottomPanel::ResizableBottomPanel(QWidget* mainContent, const PanelBuilder& panelBuilder, double initialHeightRatio,
                                           std::function<void(double)> onHeightRatioChanged, QWidget* parent)
    : QWidget(parent), main_(mainContent), ratio_(initialHeightRatio), onHeightRatioChanged_(std::move(onHeightRatioChanged)) {
  setObjectName(QStringLiteral("resizableBottomPanel"));
  main_->setParent(this);
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("bottomPanelBody"));
  panel_->setAutoFillBackground(true);
  // The lambdas read state_, ratio_ and the height at the time of the drag. The strip is a
  // descendant of this widget, so it does not outlive the captured pointer.
  strip_ = new PanelGrabStrip(
      Qt::Vertical, [this](double delta) { replace(applyBottomPanelDeltaAction(state_, delta, ratio_, height())); },
      [this] {
        if (const auto ratio = bottomPanelDragEndRatio(state_, height()); ratio && onHeightRatioChanged_) onHeightRatioChanged_(*ratio);
      },
      panel_);
  strip_->setObjectName(QStringLiteral("bottomPanelGrabStrip"));
  // The restored height stays with the panel; only a drag end is reported.
  commands_.onMinimize = [this] { replace(minimizeBottomPanelAction(state_)); };
  commands_.onMaximize = [this] { replace(maximizeBottomPanelAction(state_)); };
  commands_.onRestore = [this] { replace(restoreBottomPanelAction(state_, ratio_, height())); };
  // The commands have to be filled before this call, since the builder receives them here. Without
  // a builder an empty widget stands in, so content_ is never left unset by that branch.
  content_ = panelBuilder ? panelBuilder(commands_, panel_) : new QWidget(panel_);
  content_->setParent(panel_);
  content_->installEventFilter(this);
}

bool ResizableBottomPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && isShowOrHide(event)) {
    // The state is reset directly and not through replace(), because place() has to run for each
    // show or hide, even when the state was already the default one.
    if (event->type() == QEvent::HideToParent && state_ != BottomPanelState{}) {
      state_ = BottomPanelState{};
      if (onStateChanged_) onStateChanged_(state_);
    }
    place();
  }
  // The event is only watched; the content still receives it.
  return QWidget::eventFilter(watched, event);
}

void ResizableBottomPanel::setInitialHeightRatio(double ratio) {
  // Only the ratio changes: what a drag or a command produced is held in state_.
  ratio_ = ratio;
  place();
}

// The callback is not called with the current state on registration; panelState() gives that.
void ResizableBottomPanel::setOnStateChanged(std::function<void(const BottomPanelState&)> changed) {
  onStateChanged_ = std::move(changed);
}

// Drags and commands all come through here. An equal state ends at once, and the geometry is
// already in place when the listener hears of the change.
void ResizableBottomPanel::replace(const BottomPanelState& next) {
  if (next == state_) return;
  state_ = next;
  place();
  if (onStateChanged_) onStateChanged_(state_);
}

void ResizableBottomPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ResizableBottomPanel::place() {
  // Asks whether the content would show if panel_ did. isVisible() would not do: panel_ is hidden
  // in this branch, so it would stay false and the panel could not come back.
  if (!content_->isVisibleTo(panel_)) {
    panel_->hide();
    main_->setGeometry(0, 0, width(), height());
    return;
  }
  panel_->show();
  const BottomPanelLayout layout = bottomPanelLayout(state_, ratio_, height());
  const int panelHeight = px(layout.panelHeight);
  main_->setGeometry(0, 0, width(), px(layout.mainHeight));
  // Anchored to the lower edge: a height of 600 and a panel of 200 put its top at 400.
  panel_->setGeometry(0, height() - panelHeight, width(), panelHeight);
  // Drawn over the main content, which a maximised panel covers.
  panel_->raise();
  // Without a strip the content starts at the very top of the panel.
  const int strip = layout.showsGrabStrip ? px(kPanelGrabStrip) : 0;
  strip_->setVisible(layout.showsGrabStrip);
  strip_->setGeometry(0, 0, width(), strip);
  content_->setGeometry(0, strip, width(), std::max(panelHeight - strip, 0));
}

ResizableLeftPanel::ResizableLeftPanel(QWidget* leftContent, QWidget* mainContent, QWidget* parent)
    : QWidget(parent), left_(leftContent), main_(mainContent) {
  setObjectName(QStringLiteral("resizableLeftPanel"));
  // A pane hidden on purpose stays hidden; the others show with this panel.
  left_->setParent(this);
  main_->setParent(this);
  // No end report: the left pane's share is not kept anywhere.
  strip_ = new PanelGrabStrip(
      Qt::Horizontal,
      [this](double delta) {
        ratio_ = applyLeftPanelDeltaAction(ratio_, delta, paneSharedWidth(width()));
        place();
      },
      nullptr, this);
  strip_->setObjectName(QStringLiteral("leftPanelGrabStrip"));
  left_->installEventFilter(this);
  // Needs strip_ and the new parents, so it comes last.
  place();
}

bool ResizableLeftPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == left_ && isShowOrHide(event)) {
    place();
    // The pane around this one reads its minimum again.
    updateGeometry();
  }
  return QWidget::eventFilter(watched, event);
}

// Qt sends LayoutRequest here when a child's size hints change. updateGeometry() passes the news
// to the parent, not back to this widget, so this does not loop.
bool ResizableLeftPanel::event(QEvent* event) {
  // The main content's minimum moved (a pane beside the chart came or went).
  if (event->type() == QEvent::LayoutRequest) {
    place();
    updateGeometry();
  }
  return QWidget::event(event);
}

QSize ResizableLeftPanel::minimumSizeHint() const {
  // The wider of what the main content asks for and what was set on it as a fixed minimum.
  const int main = std::max(main_->minimumSizeHint().width(), main_->minimumWidth());
  if (!left_->isVisibleTo(this)) return {main, 0};
  // The left pane counts only while shown, which is why showing or hiding it calls
  // updateGeometry().
  return {px(kLeftPanelMinWidth) + px(kPanelGrabStrip) + std::max(main, px(kLeftPanelMinMainWidth)), 0};
}

void ResizableLeftPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ResizableLeftPanel::place() {
  if (!left_->isVisibleTo(this)) {
    strip_->hide();
    main_->setGeometry(0, 0, width(), height());
    return;
  }
  // ratio_ is read and not written back, so the dragged share is still there when the window grows
  // again.
  const PaneWidths widths =
      leftPanelLayoutKeeping(ratio_, width(), std::max(main_->minimumSizeHint().width(), main_->minimumWidth()));
  const int left = px(widths.left);
  const int strip = px(kPanelGrabStrip);
  left_->setGeometry(0, 0, left, height());
  strip_->setGeometry(left, 0, strip, height());
  strip_->show();
  // The rest, so that rounding never pushes the main content past the edge.
  main_->setGeometry(left + strip, 0, std::max(width() - left - strip, 0), height());
}

// Three ratios with separate jobs: ratio_ is the current share, initialRatio_ the one taken at the
// next showing, and laidOutRatio_ the one place() last used, which a drag end reports.
ResizableSidePanel::ResizableSidePanel(QWidget* mainContent, QWidget* sideContent, double initialWidthRatio,
                                       std::function<void(double)> onWidthRatioChanged, QWidget* parent)
    : QWidget(parent),
      main_(mainContent),
      side_(sideContent),
      ratio_(initialWidthRatio),
      laidOutRatio_(initialWidthRatio),
      initialRatio_(initialWidthRatio),
      onWidthRatioChanged_(std::move(onWidthRatioChanged)) {
  setObjectName(QStringLiteral("resizableSidePanel"));
  main_->setParent(this);
  side_->setParent(this);
  strip_ = new PanelGrabStrip(
      Qt::Horizontal,
      [this](double delta) {
        ratio_ = applySidePanelDeltaAction(ratio_, delta, paneSharedWidth(width()));
        place();
      },
      [this] {
        if (onWidthRatioChanged_) onWidthRatioChanged_(laidOutRatio_);
      },
      this);
  strip_->setObjectName(QStringLiteral("sidePanelGrabStrip"));
  side_->installEventFilter(this);
  place();
}

bool ResizableSidePanel::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) place();
  return QWidget::event(event);
}

bool ResizableSidePanel::eventFilter(QObject* watched, QEvent* event) {
  // The reset has to come before place() on the next line, so that the pane appears at its
  // starting share.
  if (watched == side_ && event->type() == QEvent::ShowToParent) ratio_ = initialRatio_;
  if (watched == side_ && isShowOrHide(event)) place();
  return QWidget::eventFilter(watched, event);
}

void ResizableSidePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ResizableSidePanel::place() {
  if (!side_->isVisibleTo(this)) {
    strip_->hide();
    main_->setGeometry(0, 0, width(), height());
    return;
  }
  const PaneWidths widths =
      sidePanelLayoutKeeping(ratio_, width(), std::max(main_->minimumSizeHint().width(), main_->minimumWidth()));
  // Reached only with the pane shown, so a hidden pane does not change the value to report.
  laidOutRatio_ = ratio_;
  // The left width is the main content's here, as the side pane stands on the right.
  const int main = px(widths.left);
  const int strip = px(kPanelGrabStrip);
  main_->setGeometry(0, 0, main, height());
  strip_->setGeometry(main, 0, strip, height());
  strip_->show();
  // The side pane takes the rest: of 1000 pixels, a main of 700 and a strip of 8 leave it 292.
  side_->setGeometry(main + strip, 0, std::max(width() - main - strip, 0), height());
}

}  // namespace zedevid
