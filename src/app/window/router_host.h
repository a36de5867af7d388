#pragma once

// Maps the navigation state onto widgets: the root navigator is a stack of pages; the home shell
// is one root page holding an indexed stack of branches, each with a page stack of its own that
// is kept while the user is on another branch. A page that fails to build shows the incident page.

#include <QStackedWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/routing/navigator.h"
#include "app/routing/route_table.h"
#include "app/core/widgets/page_registry.h"
#include "app/core/widgets/screen.h"

namespace zedevid {

class RouterHost : public QStackedWidget, public PageRegistry, public Navigator {
 public:

  RouterHost(RouteTable table, GlobalRedirect redirect, QWidget* parent = nullptr);
  ~RouterHost() override;

  void addPage(const std::string& routeName, PageBuilder builder) override;
  // Builds the home shell around the branches' stack (the navigation chrome); by default the
  // branches stand alone.
  using ShellBuilder = std::function<QWidget*(QStackedWidget* branches, QWidget* parent)>;
  void setShellBuilder(ShellBuilder builder) { shellBuilder_ = std::move(builder); }
  // Told after every change of the shown location.
  void setLocationListener(std::function<void()> listener) { locationListener_ = std::move(listener); }
  // Where a page opened on its own goes back to ("/dashboard"); none in a window with nowhere to go
  // back to (a workspace window), whose first page then has no back control.
  void setBackFallback(std::optional<std::string> location) { backFallback_ = std::move(location); }
  // Runs the redirect again for the shown location (after a sign-in or sign-out).
  void refresh();
  void setContext(const ScreenContext& context);
  const ScreenContext& context() const { return context_; }

  // Replaces the navigator's stack with the page of `location` (after redirects).
  void go(const std::string& location) override;
  // Puts the page of `location` on top of the current navigator (the branch's, inside the shell).
  void push(const std::string& location) override;
  bool canPop() const;
  void pop();
  // The back route of the shown page (Escape, Alt+Left, the mouse's back button and the page's back
  // control): the page under it, or the fallback (the dashboard) for a full-window page opened on
  // its own. False when the page has none (a branch's root, sign-in, the walkthrough, a workspace
  // window's first page).
  bool goBack();
  // Shows a branch of the shell at its current location; one not visited yet opens at its first route.
  // Choosing the branch already shown takes it back to its root, so a sub-page is never a dead end.
  void goBranch(int index);

  std::string location() const;
  std::optional<int> currentBranch() const;
  QWidget* currentPage() const;
  const std::vector<std::string>& lastRedirects() const { return lastRedirects_; }

 private:
  // True when a layer is open over the window: a back key is then its, never the page's.
  bool keyReachesLayer(bool escape);
  // Whether the Escape press under way went to an open popup (a drop-down's list, a menu) or dialog:
  // it closes that one only, even when it then reaches this host or its shortcut.
  bool escapeForPopup_ = false;
  const QEvent* pressSeen_ = nullptr;
  quint64 pressTime_ = 0;
  struct Page {
    std::string location;
    QWidget* widget;           // what the stack shows: the page, or the frame with its back control
    QWidget* content = nullptr;  // the page itself, when framed
    QWidget* page() const { return content != nullptr ? content : widget; }
  };
  using Stack = std::vector<Page>;

  QWidget* build(const NavigationOutcome& outcome);
  // A page with a back route gets a back control above it.
  Page framed(std::string location, QWidget* page);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape and Alt+Left that no page took, also while the window is not the active one.
  void keyPressEvent(QKeyEvent* event) override;
  QStackedWidget* branchWidget(int index);
  void showTop();
  void clear(Stack& stack);
  void applyTo(QWidget* widget);

  RouteTable table_;
  GlobalRedirect redirect_;
  ShellBuilder shellBuilder_;
  std::function<void()> locationListener_;
  std::map<std::string, PageBuilder> builders_;
  ScreenContext context_;
  Stack root_;
  QWidget* shell_ = nullptr;
  QStackedWidget* branches_ = nullptr;
  std::map<int, QStackedWidget*> branchWidgets_;
  std::map<int, Stack> branchStacks_;
  std::optional<int> currentBranch_;
  std::vector<std::string> lastRedirects_;
  std::optional<std::string> backFallback_ = std::string("/dashboard");
};

}  // namespace zedevid
