#pragma once

// The home shell: the six branches of the routed application framed by the navigation chrome.
// Wide windows (1024 and more) have a sidebar that expands on hover; medium windows (768 up to
// 1024) keep it collapsed; narrow windows have a bottom bar with four branches and "More", which
// offers the VPS and settings branches and the broker connection. Choosing a branch shows it where
// the user left it; the router keeps each branch's pages.

#include <QStackedWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/common/responsive.h"
#include "app/ui/screen.h"

class QFrame;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

// The bottom bar's selected entry: the branch for 0 to 3, else "More" (4).
int navBarIndexFor(int branch);

class HomeShell : public Screen {
 public:
  static constexpr int kCollapsedWidth = 80;
  static constexpr int kExpandedWidth = 250;

  struct Actions {
    std::function<void(int branch)> goBranch;
    std::function<void(const std::string& location)> push;
    std::function<void()> openSupport;
  };
  HomeShell(QStackedWidget* branches, Actions actions, QWidget* parent = nullptr);

  void setCurrentBranch(std::optional<int> branch);
  void applyContext(const ScreenContext& context) override;

  ScreenType layoutType() const { return layout_; }
  bool sidebarShown() const;
  bool sidebarExpanded() const { return expanded_; }
  bool bottomBarShown() const;
  // Opens the "More" menu without blocking (the bottom bar's entry does the same).
  QMenu* openMoreMenu();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();
  void setExpanded(bool expanded);
  void render();

  Actions actions_;
  ScreenContext context_;
  ScreenType layout_ = ScreenType::desktop;
  std::optional<int> branch_;
  bool expanded_ = false;
  QFrame* sidebar_ = nullptr;
  QFrame* bottomBar_ = nullptr;
  QPushButton* connectBroker_ = nullptr;
  std::vector<QPushButton*> sidebarRows_;  // branches 0 to 4, support, settings
  std::vector<QPushButton*> barButtons_;   // branches 0 to 3, more
  QMenu* more_ = nullptr;
};

}  // namespace zedevid
