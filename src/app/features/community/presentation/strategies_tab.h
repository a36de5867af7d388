#pragma once

// The community explorer: its header with the Leaderboard and Following tabs, the discovery stack
// (spotlight, manifesto, statistics, search, filters, leaderboard) and the following view with the
// followed deals. The "strategyId" of the route selects a followed strategy and shows Following.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/community/presentation/community_actions.h"
#include "domain/models/community/strategy_model.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zedevid {

class SearchDebounce;
class LeaderboardTable;
class FollowingView;
class DiscoveryView;

class StrategiesTab : public Screen {
 public:
  StrategiesTab(std::shared_ptr<CommunityActions> actions, std::optional<std::string> routeStrategyId,
                QWidget* parent = nullptr);
  ~StrategiesTab() override;
  void applyContext(const ScreenContext& context) override;

 private:
  void render();
  // The message is written again in each new language.
  void showMessage(std::function<QString(Language)> text, bool failure);

  std::shared_ptr<CommunityActions> actions_;
  std::optional<std::string> routeStrategyId_;
  Language language_ = Language::en;
  QLabel* title_;
  QLabel* subtitle_;
  QPushButton* leaderboardTab_;
  QPushButton* followingTab_;
  QLabel* message_;
  std::function<QString(Language)> messageText_;
  QStackedWidget* body_;
  DiscoveryView* discovery_;
  FollowingView* following_;
  Subscription tabSubscription_;
  Subscription engagementSubscription_;
};

}  // namespace zedevid
