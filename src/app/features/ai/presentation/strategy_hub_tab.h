#pragma once

// The strategy hub: the list of the user's strategies, the AI copilot conversation, the video
// importer and the community library as tabs, with "Create with AI" over the list. All but the list
// are built when first shown.

#include <functional>

#include "app/core/widgets/screen.h"

class QPushButton;
class QStackedWidget;
class QTabBar;

namespace zedevid {

class StrategyHubTab : public Screen {
 public:
  // `list`: the list tab; `makeCopilot`: builds the conversation; `copilotFirst`: open on it
  // ("?mode=copilot").
  StrategyHubTab(Screen* list, std::function<Screen*(QWidget* parent)> makeCopilot, bool copilotFirst,
                 QWidget* parent = nullptr, std::function<Screen*(QWidget* parent)> makeImporter = nullptr,
                 std::function<Screen*(QWidget* parent)> makeCommunity = nullptr);
  void applyContext(const ScreenContext& context) override;
  void showCopilot();
  // The list carries "Create with AI" itself: the bar's own button goes.
  void setListCreatesWithAi();
  void showImporter();
  void showCommunity();

 private:
  void render();
  // Builds a tab's page on its first show, then shows it with its tab selected.
  void showPage(Screen*& page, const std::function<Screen*(QWidget*)>& make, int tab);

  Screen* list_;
  Screen* copilot_ = nullptr;
  Screen* importer_ = nullptr;
  Screen* community_ = nullptr;
  std::function<Screen*(QWidget*)> makeCopilot_;
  std::function<Screen*(QWidget*)> makeImporter_;
  std::function<Screen*(QWidget*)> makeCommunity_;
  int importerTab_ = -1;
  int communityTab_ = -1;
  ScreenContext context_;
  bool contextSet_ = false;
  QTabBar* tabs_;
  QStackedWidget* pages_;
  QPushButton* createWithAi_;
};

}  // namespace zedevid
