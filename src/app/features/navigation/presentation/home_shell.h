#pragma once

// The home shell: the six branches of the routed application framed by the navigation chrome.
// Wide windows (1024 and more) have a sidebar that expands on hover; medium windows (768 up to
// 1024) keep it collapsed; narrow windows have a bottom bar with four branches and "More", which
// opens a sheet with the VPS and settings branches, the broker connection, the guided tour and the
// release notes. Choosing a branch shows it where the user left it; the router keeps each branch's
// pages. The sidebar's width moves over 200 ms on the window's loop.

#include <QPointer>
#include <QStackedWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/theme/responsive.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/screen.h"

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class EventLoop;
class SizeAnimation;

// The bottom bar's selected entry: the branch for 0 to 3, else "More" (4).
int navBarIndexFor(int branch);

class HomeShell : public Screen {
 public:
  static constexpr int kCollapsedWidth = 80;
  static constexpr int kExpandedWidth = 250;
  static constexpr int kLogoSize = 40;

  struct Actions {
    std::function<void(int branch)> goBranch;
    std::function<void(const std::string& location)> push;
    // Opens a web page or mail link in the desktop's own program.
    std::function<void(const std::string& url)> openExternal;
    // The onboarding's prompts: the release notes opened by the user, the main tour, and the
    // strategy tour's prompt after the strategy hub is chosen.
    std::function<void()> openWhatsNew;
    std::function<void()> startMainTour;
    std::function<void()> promptStrategyTour;
  };
  static constexpr int kAnimationMs = 200;
  // With a loop the sidebar's width animates on it; without one it changes at once.
  HomeShell(QStackedWidget* branches, Actions actions, QWidget* parent = nullptr, EventLoop* loop = nullptr);
  ~HomeShell() override;

  void setCurrentBranch(std::optional<int> branch);
  void applyContext(const ScreenContext& context) override;

  ScreenType layoutType() const { return layout_; }
  bool sidebarShown() const;
  bool sidebarExpanded() const { return expanded_; }
  bool bottomBarShown() const;
  // The release-notes badge on the sidebar row and the sheet's tile.
  void setWhatsNewUnread(bool unread);
  // While the main tour runs a wide window's sidebar stays expanded without hover.
  void setMainTourRunning(bool running);
  // The shell's own branch switch, as its rows call it (the strategy hub also prompts its tour).
  void goBranch(int branch);
  // Opens the "More" sheet without blocking (the bottom bar's entry does the same).
  ModalOverlay* openMoreMenu();
  ModalOverlay* openSupport();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  void updateExpanded();
  void render();

  Actions actions_;
  ScreenContext context_;
  ScreenType layout_ = ScreenType::desktop;
  std::optional<int> branch_;
  bool expanded_ = false;
  bool hovered_ = false;
  bool mainTour_ = false;
  bool unreadWhatsNew_ = false;
  std::unique_ptr<SizeAnimation> width_;
  QFrame* sidebar_ = nullptr;
  QFrame* bottomBar_ = nullptr;
  QPushButton* header_ = nullptr;
  QLabel* logo_ = nullptr;
  QWidget* headerText_ = nullptr;
  QLabel* tagline_ = nullptr;
  QPushButton* connectBroker_ = nullptr;
  std::vector<QPushButton*> sidebarRows_;  // branches 0 to 4, support, settings
  QPushButton* whatsNew_ = nullptr;
  QLabel* whatsNewBadge_ = nullptr;
  QPushButton* guidedTour_ = nullptr;
  std::vector<QPushButton*> barButtons_;  // branches 0 to 3, more
  QPointer<ModalOverlay> more_;
};

}  // namespace zedevid
