#pragma once

// What the community's views do beyond their own state: open the inspector, fork, send a backtest,
// open a strategy in the broker workspace. One instance per window, built by the explorer's page.

#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/routing/navigator.h"
#include "domain/models/community/strategy_model.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

class CommunityActions {
 public:
  CommunityActions(ProviderContainer& container, Navigator& navigator) : container_(container), navigator_(navigator) {}

  ProviderContainer& container() { return container_; }
  Navigator& navigator() { return navigator_; }

  void inspect(QWidget* from, const StrategyModel& strategy, Language language);
  // The fork dialog; on confirmation the copy is made and opened in the editor. `failed` gets the
  // message of a failed copy.
  void fork(QWidget* from, const StrategyModel& strategy, Language language, std::function<void(const QString&)> failed);
  void backtest(const std::string& strategyId);
  // The strategy in the broker workspace with the builder shown. A strategy without a market asks
  // for one first; the dialog's cancel opens nothing.
  void openInWorkspace(QWidget* from, const StrategyByMarket& strategy, Language language);

 private:
  ProviderContainer& container_;
  Navigator& navigator_;
};

}  // namespace zedevid
