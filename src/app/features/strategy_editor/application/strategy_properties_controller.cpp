/*
 * Sends the strategy form and the market list to the store and folds the results of both kinds of
 * write into one published state. Form saves pass through write(), whose callback either starts
 * the save parked in waiting_ or ends in settle(); market writes are only counted and end in
 * settle() too. build() must have run before a write, because it sets the container_ pointer that
 * the writes use unchecked.
 */
#include "app/features/strategy_editor/application/strategy_properties_controller.h"

#include <utility>

#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "domain/core/exceptions/caught_exception.h"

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
  // The columns are built at call time, so a save that has to wait still carries the values it was
  // asked with.
  Pending pending{epic, Json{{"properties", properties.toMap()},
                             {"name", name},
                             {"contract_size", properties.defaultOrderSize()},
                             {"max_consecutive_loss", maxConsecutiveLoss}}};
  setState(PropertiesSaveState{PropertiesSaveState::Kind::saving, nullptr});
  // An unseen strategy gets a false entry here and writes at once. Three quick saves A, B, C of
  // one strategy start two writes: A runs, B is parked, C overwrites B.
  if (running_[strategyId]) {
    waiting_[strategyId] = std::move(pending);
    return;
  }
  write(strategyId, std::move(pending));
}

void StrategyPropertiesController::write(const std::string& strategyId, Pending pending) {
  // Raised before the store call, so a callback that came back at once would clear the flag
  // instead of being overwritten by it.
  running_[strategyId] = true;
  ++writesStarted_;
  container_->read(strategyBuilderStoreProvider)->updateStrategyByMarketByFields(
      strategyId, pending.columns,
      [this, alive = aliveToken(), strategyId, epic = pending.epic](Result<Unit> r) {
        // Must stay ahead of any member access: the lambda holds a bare this.
        if (alive.expired()) return;
        running_[strategyId] = false;
        if (r.isSuccess()) {
          if (!epic.empty()) container_->invalidate(activeStrategyByMarketProvider(epic));
          container_->invalidate(fullStrategyProvider(strategyId));
          lastOutcome_ = PropertiesSaveState{};
        } else {
          AppExceptionPtr error = r.error();
          // A failed state thus carries a non-null error even when the result has none.
          if (!error) error = std::make_shared<const GeneralException>();
          lastOutcome_ = PropertiesSaveState{PropertiesSaveState::Kind::failed, std::move(error)};
        }
        // The parked save is written after a failure as well, and its outcome then replaces the
        // failed one.
        if (auto next = waiting_.find(strategyId); next != waiting_.end()) {
          Pending newest = std::move(next->second);
          waiting_.erase(next);
          write(strategyId, std::move(newest));
          return;
        }
        settle();
      });
}

void StrategyPropertiesController::updateRecommendedMarkets(const std::vector<std::string>& markets,
                                                            const std::vector<std::string>& previous,
                                                            const std::string& strategyId) {
  Json columns{{"recommended_markets", markets}, {"epic", markets.empty() ? std::string() : markets.front()}};
  setState(PropertiesSaveState{PropertiesSaveState::Kind::saving, nullptr});
  // A count rather than a flag, since market writes may overlap.
  ++marketWrites_;
  ++writesStarted_;
  container_->read(strategyBuilderStoreProvider)->updateStrategyByMarketByFields(
      strategyId, columns, [this, alive = aliveToken(), strategyId, markets, previous](Result<Unit> r) {
        if (alive.expired()) return;
        --marketWrites_;
        if (r.isSuccess()) {
          // From {A, B} to {B, C}, A is found only in the old list and C only in the new one, so
          // both are walked.
          for (const auto& epic : previous) container_->invalidate(activeStrategyByMarketProvider(epic));
          for (const auto& epic : markets) container_->invalidate(activeStrategyByMarketProvider(epic));
          container_->invalidate(fullStrategyProvider(strategyId));
          lastOutcome_ = PropertiesSaveState{};
        } else {
          AppExceptionPtr error = r.error();
          if (!error) error = std::make_shared<const GeneralException>();
          lastOutcome_ = PropertiesSaveState{PropertiesSaveState::Kind::failed, std::move(error)};
        }
        settle();
      });
}

// Publishes nothing until no write of any strategy runs; the state then shown is that of the write
// that finished last. Finished strategies stay in running_ as false, hence the test of the value.
void StrategyPropertiesController::settle() {
  if (marketWrites_ > 0) return;
  for (const auto& [id, running] : running_) {
    if (running) return;
  }
  if (lastOutcome_) setState(*lastOutcome_);
}

// Does not cancel a running write, which will still record and publish its outcome.
void StrategyPropertiesController::resetState() {
  lastOutcome_.reset();
  setState(PropertiesSaveState{});
}

}  // namespace zedevid
