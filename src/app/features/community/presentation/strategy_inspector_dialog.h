#pragma once

// The inspector of a community strategy: its logic (reasons and their conditions) and its lineage
// (origin card, ancestors above, direct forks below), with fork and backtest actions.

#include <QWidget>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/models/community/strategy_model.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

class CommunityActions;

void showStrategyInspectorDialog(QWidget* from, CommunityActions& actions, const StrategyModel& strategy, Language language);

// The genealogy card: three bands (ancestors, the strategy, its forks) over painted connectors.
class StrategyLineageWidget : public QWidget {
 public:
  StrategyLineageWidget(CommunityActions& actions, std::string strategyId, Language language, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void place();

  CommunityActions& actions_;
  std::string strategyId_;
  Language language_;
  AsyncValue<std::optional<StrategyByMarket>> strategy_ = AsyncValue<std::optional<StrategyByMarket>>::loading();
  AsyncValue<StrategyList> ancestors_ = AsyncValue<StrategyList>::loading();
  AsyncValue<StrategyList> forks_ = AsyncValue<StrategyList>::loading();
  std::vector<QWidget*> ancestorNodes_;
  QWidget* currentNode_ = nullptr;
  std::vector<QWidget*> forkNodes_;
  QWidget* stateText_ = nullptr;
  std::vector<Subscription> subscriptions_;
};

}  // namespace zedevid
