#pragma once

// The first-run walkthrough on screen: the header with its skip control, the stepper (progress
// badge and the four step cards, or the compact indicator in a narrow window), the current step's
// view, the other steps' mini cards and the action bar (back, counter, dots, skip, next or launch).
// Right arrow and Enter go on (and complete on the last step), Left arrow goes back (and skips on
// the first step), Escape skips; leaving goes back to the screen that opened the walkthrough, or
// to the dashboard.
//
// The screen watches the walkthrough's controller, so the controller lives exactly as long as the
// screen: every visit starts at the first step.

#include <functional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "domain/core/subscription.h"

class QScrollArea;
class QVBoxLayout;

namespace zedevid {

class WalkthroughController;

enum class WalkthroughSizeClass { mobile, tablet, desktop };
// Mobile below 768 logical pixels, tablet below 1024, desktop from there.
WalkthroughSizeClass walkthroughSizeClass(int windowWidth);

class WalkthroughScreen : public Screen {
 public:
  WalkthroughScreen(ProviderContainer& container, std::function<void()> leave, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  WalkthroughController& controller();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  // A new step's view fades in.
  void fadeIn(QWidget* card);
  void next();
  void back();
  void skip();
  void complete();
  std::function<bool()> mounted();

  ProviderContainer& container_;
  std::function<void()> leave_;
  ScreenContext context_;
  Subscription subscription_;
  WalkthroughSizeClass sizeClass_ = WalkthroughSizeClass::desktop;
  int shownIndex_ = -1;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
