#pragma once

// The strategy shown without editing: a banner with the trading state and a switch that pauses or
// resumes it (after a confirmation, with "requested" until the runner answers), the buy, sell and
// close reasons with their composites marked where the newest candle meets them, and the stored
// trigger functions in a collapsed list. The lists follow the strategy record, the marks and the
// switch follow the engine's announcements; cards are kept by reason id and restyled only when a
// mark flips.

#include <QFrame>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategy_editor/domain/display_reasons.h"
#include "domain/core/subscription.h"
#include "domain/models/engine/condition_met_at_last_candle.h"
#include "domain/models/strategy/strategy_by_market.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zedevid {

class TradeController;

// One reason with its composite chips; all met needs at least one composite, every one met.
class StrategyReasonDisplayCard : public QFrame {
 public:
  StrategyReasonDisplayCard(const DisplayReason& reason, QWidget* parent = nullptr);
  void setCompositeMet(const CompositeMetMap& met, const ScreenContext& context);
  bool allMet() const { return allMet_; }

 private:
  DisplayReason reason_;
  QLabel* name_;
  QLabel* check_;
  std::vector<QLabel*> chips_;
  std::optional<std::vector<bool>> shown_;
  bool allMet_ = false;
};

class StrategyViewTab : public Screen {
 public:
  // `showMessage`: the host's message line.
  StrategyViewTab(ProviderContainer& container, TradeController& engine, const StrategyByMarket& strategy,
                  std::function<void(const std::string&, bool)> showMessage, QWidget* parent = nullptr);
  ~StrategyViewTab() override;
  void applyContext(const ScreenContext& context) override;
  // A new record recomputes the lists; the same record again keeps them.
  void setStrategy(const StrategyByMarket& strategy);
  // As the switch does it: asks, then pauses or resumes.
  void requestTrading(bool active);

  enum class Layout { three, twoPlusOne, stacked };
  static Layout layoutFor(int width);
  Layout layout() const { return layout_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Column {
    ReasonCategory category;
    QFrame* box = nullptr;
    QLabel* header = nullptr;
    QVBoxLayout* cards = nullptr;
    std::vector<StrategyReasonDisplayCard*> shown;
    std::optional<bool> headerMet;
  };
  void rebuildLists();
  void refresh();
  void renderBanner();
  void renderTexts();
  void place(Layout layout);
  void confirm(bool resume, std::function<void()> then);

  ProviderContainer& container_;
  TradeController& engine_;
  std::optional<StrategyByMarket> strategy_;
  std::function<void(const std::string&, bool)> showMessage_;
  ScreenContext context_;
  Subscription engineChanges_;
  Subscription status_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // The switch's request while the store and the runner have not answered.
  std::optional<bool> pending_;
  Layout layout_ = Layout::three;
  QFrame* banner_;
  QLabel* stateIcon_;
  QLabel* stateTitle_;
  QLabel* stateDot_;
  QLabel* stateSubtitle_;
  QCheckBox* switch_;
  QWidget* columnsHost_;
  QGridLayout* grid_;
  std::vector<Column> columns_;
  QFrame* functionsCard_;
  QToolButton* functionsToggle_;
  QWidget* functionsList_;
  QVBoxLayout* functionsRows_;
};

}  // namespace zedevid
