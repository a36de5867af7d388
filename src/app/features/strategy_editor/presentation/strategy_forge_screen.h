#pragma once

// The strategy editor route: builds one offline engine for the strategy named by the route (with an
// empty feed, so met marks and live values show their empty forms), keeps it while the stored
// strategy refreshes and disposes it with the screen. Shows the reasons with their composite cards:
// a card opens the composite dialog and the edit changes the engine first, then saves, and puts
// the engine back when the store refuses; the add controls save a new composite first.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "domain/core/subscription.h"
#include "domain/models/strategy/strategy_by_market.h"

class QLabel;
class QVBoxLayout;

namespace zedevid {

class CandlesFeed;
class IndicatorsHandler;
class TradeController;

// The name for a new composite among `existing`: the default name, numbered " 2", " 3"… when taken
// in any letter case (references resolve by name).
std::string newCompositeName(const std::vector<std::string>& existing);

class StrategyForgeScreen : public Screen {
 public:
  StrategyForgeScreen(ProviderContainer& container, std::string strategyId, QWidget* parent = nullptr);
  ~StrategyForgeScreen() override;
  void applyContext(const ScreenContext& context) override;

  const TradeController* engine() const { return engine_.get(); }
  void editComposite(const std::string& reasonId, const std::string& compositeId,
                     const std::optional<CompositeConditionString>& edited = std::nullopt);
  void addComposite(const std::string& reasonId, std::optional<CompositeConditionString> composite = std::nullopt);

 private:
  void onStrategy(const StrategyByMarket& strategy);
  void render();
  void showMessage(const std::string& text, bool error);

  ProviderContainer& container_;
  std::string strategyId_;
  ScreenContext context_;
  Subscription subscription_;
  std::optional<StrategyByMarket> strategy_;
  std::unique_ptr<CandlesFeed> feed_;
  std::unique_ptr<IndicatorsHandler> handler_;
  std::unique_ptr<TradeController> engine_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool adding_ = false;
  QLabel* title_;
  QLabel* status_;
  QLabel* message_;
  QWidget* reasons_;
  QVBoxLayout* reasonsColumn_;
};

}  // namespace zedevid
