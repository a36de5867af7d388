#include "app/features/strategy_editor/application/strategy_properties_controller.h"

#include <utility>

#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "domain/core/exceptions/caught_exception.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

const NotifierProvider<StrategyPropertiesController> strategyPropertiesControllerProvider(
    "strategyPropertiesControllerProvider", Lifetime::keepAlive);

PropertiesSaveState StrategyPropertiesController::build(Ref& ref) {
  // The store is read at the first write: a form that only shows builds none of it.
  container_ = &ref.container();
  return {};
}

void StrategyPropertiesController::updateProperties(const std::string& epic, std::int64_t maxConsecutiveLoss,
                                                    const std::string& name, const StrategyProperties& properties,
                                                    const std::string& strategyId) {
  Pending pending{epic, Json{{"properties", properties.toMap()},
                             {"name", name},
                             {"contract_size", properties.defaultOrderSize()},
                             {"max_consecutive_loss", maxConsecutiveLoss}}};
  setState(PropertiesSaveState{PropertiesSaveState::Kind::saving, nullptr});
  if (running_[strategyId]) {
    waiting_[strategyId] = std::move(pending);
    return;
  }
  write(strategyId, std::move(pending));
}

void StrategyPropertiesController::write(const std::string& strategyId, Pending pending) {
  running_[strategyId] = true;
  ++writesStarted_;
  container_->read(strategyBuilderStoreProvider)->updateStrategyByMarketByFields(
      strategyId, pending.columns,
      [this, alive = aliveToken(), strategyId, epic = pending.epic](Result<Unit> r) {
        if (alive.expired()) return;
        running_[strategyId] = false;
        if (r.isSuccess()) {
          if (!epic.empty()) container_->invalidate(activeStrategyByMarketProvider(epic));
          container_->invalidate(fullStrategyProvider(strategyId));
        }
        finish(r);
        if (auto next = waiting_.find(strategyId); next != waiting_.end()) {
          Pending newest = std::move(next->second);
          waiting_.erase(next);
          write(strategyId, std::move(newest));
          return;
        }
        settle();
      });
}

void StrategyPropertiesController::finish(Result<Unit> r) {
  if (r.isSuccess()) {
    lastOutcome_ = PropertiesSaveState{};
    return;
  }
  AppExceptionPtr error = r.error();
  if (!error) error = std::make_shared<const GeneralException>();
  lastOutcome_ = PropertiesSaveState{PropertiesSaveState::Kind::failed, std::move(error)};
}

void StrategyPropertiesController::writeNow(const std::string& strategyId, Json columns,
                                            std::function<void(bool stored)> after) {
  setState(PropertiesSaveState{PropertiesSaveState::Kind::saving, nullptr});
  ++sectionWrites_;
  ++writesStarted_;
  container_->read(strategyBuilderStoreProvider)->updateStrategyByMarketByFields(
      strategyId, columns, [this, alive = aliveToken(), after = std::move(after)](Result<Unit> r) {
        if (alive.expired()) return;
        --sectionWrites_;
        after(r.isSuccess());
        finish(r);
        settle();
      });
}

void StrategyPropertiesController::updateRecommendedMarkets(const std::vector<std::string>& markets,
                                                            const std::vector<std::string>& previous,
                                                            const std::string& strategyId) {
  Json columns{{"recommended_markets", markets}, {"epic", markets.empty() ? std::string() : markets.front()}};
  writeNow(strategyId, std::move(columns), [this, markets, previous, strategyId](bool stored) {
    if (!stored) return;
    for (const auto& epic : previous) container_->invalidate(activeStrategyByMarketProvider(epic));
    for (const auto& epic : markets) container_->invalidate(activeStrategyByMarketProvider(epic));
    container_->invalidate(fullStrategyProvider(strategyId));
  });
}

void StrategyPropertiesController::updateResolutions(const std::string& epic, const std::vector<Resolution>& resolutions,
                                                     const std::string& strategyId) {
  Json names = Json::array();
  for (const Resolution r : resolutions) names.push_back(std::string(enumName(r)));
  writeNow(strategyId, Json{{"resolutions", std::move(names)}}, [this, epic, strategyId](bool stored) {
    if (!stored) return;
    container_->invalidate(activeStrategyByMarketProvider(epic));
    container_->invalidate(fullStrategyProvider(strategyId));
  });
}

void StrategyPropertiesController::updateIndicatorSettings(const std::string& epic,
                                                           const std::vector<IndicatorSettings>& settings,
                                                           const std::string& strategyId) {
  // The strategy as last read, without waiting: none while it loads or after a failed read.
  std::optional<StrategyByMarket> shown;
  if (container_->exists(fullStrategyProvider(strategyId))) {
    const auto current = container_->read(fullStrategyProvider(strategyId));
    if (const auto* value = current.valueOrNull(); value && *value) shown = **value;
  }
  if (shown) {
    StrategyByMarketChanges changes;
    changes.indicatorSettings = settings;
    const StrategyByMarket optimistic = shown->copyWith(changes);
    container_->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId(strategyId))).setOverride(optimistic);
    if (!epic.empty()) container_->notifier(strategyOverrideProvider(StrategyOverrideKey::ofEpic(epic))).setOverride(optimistic);
  }
  Json column = Json::object();
  for (const auto& s : settings) column[std::to_string(s.id)] = s.toMap();
  writeNow(strategyId, Json{{"indicator_settings", std::move(column)}}, [this, epic, strategyId](bool) {
    // Stored or not, the screens go back to what the store holds.
    container_->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId(strategyId))).clearOverride();
    if (!epic.empty()) container_->notifier(strategyOverrideProvider(StrategyOverrideKey::ofEpic(epic))).clearOverride();
    container_->invalidate(activeStrategyByMarketProvider(epic));
    container_->invalidate(fullStrategyProvider(strategyId));
  });
}

void StrategyPropertiesController::settle() {
  if (sectionWrites_ > 0) return;
  for (const auto& [id, running] : running_) {
    if (running) return;
  }
  if (lastOutcome_) setState(*lastOutcome_);
}

void StrategyPropertiesController::resetState() {
  lastOutcome_.reset();
  setState(PropertiesSaveState{});
}

}  // namespace zedevid
