#pragma once

// The guided tours on screen. The overlay covers its host (the routed application) while a tour
// step is shown: it dims everything but a lit window with rounded corners around the step's
// target, draws a glow and a border around it, and shows the card with the step's texts and the
// Previous, Next and Skip controls beside it; a tour's first step fades in over 250 ms. It takes
// every press, so the screen below cannot be operated while a step shows; the card's buttons and
// the keys (Escape skips, Right arrow and Enter go on, Left arrow goes back) drive the tour.
//
// Screens mark the widgets a step may point at with the property "tourTarget" (the step's target
// id); the newest visible widget under that id is the target. A target that is missing, hidden or
// not laid out leaves the whole host dimmed and the card centred. The target is measured when the
// step changes, again on the loop's next turn and 150 and 320 ms after it (the other screens switch
// their tab or branch on the same change, and a target inside a scroll area is scrolled into view
// first), always on the loop's clock; and whenever the target itself moves or changes size.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/guided_tour/presentation/guided_tour_target_registry.h"
#include "domain/core/subscription.h"

class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;

namespace zedevid {

// The newest shown widget under `root` marked with `targetId`; none when there is no such widget.
QWidget* findTourTarget(QWidget* root, const std::string& targetId);

class GuidedTourOverlay : public QWidget {
 public:
  GuidedTourOverlay(ProviderContainer& container, QWidget* host);
  ~GuidedTourOverlay() override;
  void applyContext(const ScreenContext& context);
  // The window's target registry; without one the host is searched for marked widgets.
  void setTargets(GuidedTourTargetRegistry* targets) { targets_ = targets; }

  // The lit window as drawn now, in the overlay's (the host's) coordinates; none without a target.
  std::optional<QRectF> spotlight() const { return spotlight_; }
  QFrame* card() const { return card_; }
  // The fade's opacity: from 0 to 1 over 250 ms when a tour's first step shows.
  double fade() const { return fade_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QWidget* lookUp(const std::string& targetId);
  void onState(const GuidedTourState* before, const GuidedTourState& now);
  void track();
  void measure();
  void scrollTargetIntoView();
  // Follows the target's own moves and size changes between the timed measures.
  void watch(QWidget* target);
  void renderCard();
  void placeCard();
  void styleCard();
  void startFade();
  void setFade(double opacity);

  static constexpr Duration kFade = milliseconds(250);

  ProviderContainer& container_;
  QWidget* host_;
  QPointer<GuidedTourTargetRegistry> targets_;
  EventLoop* loop_ = nullptr;
  ScreenContext context_;
  Subscription subscription_;
  std::optional<GuidedTourStep> step_;
  int stepIndex_ = 0;
  int totalSteps_ = 0;
  std::optional<QRectF> target_;
  QPointer<QWidget> watched_;
  std::optional<QRectF> spotlight_;
  // Measures of an earlier step that are still waiting on the clock see another generation.
  int generation_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  double fade_ = 1;
  int fadeGeneration_ = 0;
  QGraphicsOpacityEffect* cardOpacity_ = nullptr;
  QFrame* card_;
  QLabel* icon_;
  QLabel* counter_;
  QPushButton* close_;
  QLabel* title_;
  QLabel* description_;
  QPushButton* skip_;
  QPushButton* previous_;
  QPushButton* next_;
};

}  // namespace zedevid
