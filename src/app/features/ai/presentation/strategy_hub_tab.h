#pragma once

// The strategy hub: a strip of mode tabs ("My Strategies", the video importer, the community
// library) and, away from the list, a "Back to strategies" action, over the body of what the hub
// shows. The AI copilot has no tab: the list's "Create with AI" and the route's mode open it. Bodies
// other than the list are built when first shown. What the hub shows outlives the screen: a hub built
// later with the same `shown` opens on it.

#include <array>
#include <functional>
#include <memory>

#include "app/core/widgets/screen.h"
#include "app/features/ai/domain/strategy_hub_mode.h"

class QAbstractButton;
class QBoxLayout;
class QPushButton;
class QStackedWidget;

namespace zedevid {

struct StrategyHubBodies {
  Screen* list = nullptr;  // the trader's strategies; required
  // Each builds its body in the given parent; none: the hub has no such mode.
  std::function<Screen*(QWidget* parent)> copilot;
  std::function<Screen*(QWidget* parent)> importer;
  std::function<Screen*(QWidget* parent)> community;
  // Runs with the back action, after the list is back (clears the selected strategy).
  std::function<void()> back;
};

class StrategyHubTab : public Screen {
 public:
  // `shown`: what the hub shows, shared with the hubs built after it; none keeps it to this hub.
  explicit StrategyHubTab(StrategyHubBodies bodies, std::shared_ptr<StrategyHubSubMode> shown = nullptr,
                          QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  // A mode without a body, or the one already shown, changes nothing.
  void setSubMode(StrategyHubSubMode mode);
  StrategyHubSubMode subMode() const { return current_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool hasBody(StrategyHubSubMode mode) const;
  void display(StrategyHubSubMode mode);
  void render();
  void arrange();

  StrategyHubBodies bodies_;
  std::shared_ptr<StrategyHubSubMode> shown_;
  StrategyHubSubMode current_ = StrategyHubSubMode::theForge;
  // The bodies by mode, in the enum's order; null until first shown.
  std::array<Screen*, 4> built_{};
  ScreenContext context_;
  bool contextSet_ = false;
  QWidget* bar_;
  QBoxLayout* barLayout_;
  // The strip's tabs by mode (null for the copilot, which has none, and for a mode without a body).
  std::array<QAbstractButton*, 4> tabs_{};
  QPushButton* back_;
  QStackedWidget* pages_;
};

}  // namespace zedevid
