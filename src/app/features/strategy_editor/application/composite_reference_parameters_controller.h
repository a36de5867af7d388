#pragma once

// The composite-reference editor's state: the composites the edited condition may point at, the
// one its params name, the search text and the manual entries; each action answers the updated
// condition row. Targets are discovered once per entry.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/strategy_editor/domain/composite_reference_discovery.h"
#include "domain/models/conditions/atomic_conditions_string.h"

namespace zedevid {

class TradeController;

struct CompositeReferenceParametersArgs {
  std::shared_ptr<const AtomicConditionsString> condition;
  const TradeController* tradeController = nullptr;
  std::string compositeName;
  const CompositeReferenceDiscoveryService* discoveryService = &compositeReferenceDiscoveryService();
  bool operator==(const CompositeReferenceParametersArgs& other) const {
    return tradeController == other.tradeController && discoveryService == other.discoveryService &&
           compositeName == other.compositeName && *condition == *other.condition;
  }
};

struct CompositeReferenceParametersState {
  std::shared_ptr<const std::vector<CompositeTargetItem>> targets;
  std::string searchQuery;
  std::optional<CompositeTargetItem> selectedTarget;
  bool isEnabled = true;
  ReasonCategory manualCategory = ReasonCategory::buy;
  std::string reasonManualText;
  std::string logicalStrategyManualText;
  std::vector<CompositeTargetItem> filteredTargets;
  // Categories in the order they first appear.
  std::vector<std::pair<ReasonCategory, std::vector<CompositeTargetItem>>> groupedTargets;
  bool shouldAutoNotifyInitial = false;

  // Derives the filtered and grouped targets from the rest.
  static CompositeReferenceParametersState compute(CompositeReferenceParametersState stored);
  bool operator==(const CompositeReferenceParametersState& other) const {
    return targets == other.targets && searchQuery == other.searchQuery && selectedTarget == other.selectedTarget &&
           isEnabled == other.isEnabled && manualCategory == other.manualCategory &&
           reasonManualText == other.reasonManualText && logicalStrategyManualText == other.logicalStrategyManualText &&
           shouldAutoNotifyInitial == other.shouldAutoNotifyInitial;
  }
};

class CompositeReferenceParametersController : public Notifier<CompositeReferenceParametersState> {
 public:
  explicit CompositeReferenceParametersController(CompositeReferenceParametersArgs args) : args_(std::move(args)) {}
  CompositeReferenceParametersState build(Ref& ref) override;

  // A target that is not selectable changes nothing and answers the condition as it was.
  AtomicConditionsString applyTarget(const CompositeTargetItem& target);
  // A manual name that is the edited composite or closes a loop is refused: the condition stays as it
  // was and the state keeps only the typed texts.
  AtomicConditionsString onManualChanged(std::optional<ReasonCategory> category, const std::string& logicalStrategyName,
                                         const std::string& reason);
  AtomicConditionsString toggleEnabled(bool enabled);
  // Why a manually typed composite name cannot be referenced, if it cannot.
  std::optional<TargetSelectionStatus> manualRefusal(const std::string& logicalStrategyName) const;
  void setSearchQuery(const std::string& query);

 private:
  AtomicConditionsString withParams(ConditionParams params, bool asReference) const;
  CompositeReferenceParametersArgs args_;
};

extern const Family<NotifierProvider<CompositeReferenceParametersController>, CompositeReferenceParametersArgs>
    compositeReferenceParametersControllerProvider;

}  // namespace zedevid
