#pragma once

// The strategy store's community access that features below the explorer share: the repository
// and service of the public listing and follow rows, the lists by server filter and the id of the
// strategy opened in the editor. The explorer's own entries and controllers are the community
// feature's.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/strategies/application/strategy_service.h"

namespace zedevid {

extern const Provider<std::shared_ptr<StrategyRepository>> strategyRepositoryProvider;
extern const Provider<std::shared_ptr<StrategyService>> strategyServiceProvider;

// The lists by server filter, unlimited: the own filter for the user's strategies, the public one
// for everything that is published.
extern const Family<AsyncProvider<std::vector<StrategyModel>>, StrategyFilter> userStrategiesProvider;

// Whoever selects a strategy sets the state directly.
class SelectedStrategyIdNotifier : public Notifier<std::optional<std::string>> {
 public:
  std::optional<std::string> build(Ref&) override { return std::nullopt; }
  void select(std::optional<std::string> id) { setState(std::move(id)); }
};
extern const NotifierProvider<SelectedStrategyIdNotifier> selectedStrategyIdProvider;

}  // namespace zedevid
