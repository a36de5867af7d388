/*
 * Shows a changed setting at once, sends a one-key patch through store_.merge, and keeps or
 * withdraws the shown value when the answer comes. Both controllers pass each new state through
 * their own set, which tells listeners only about real changes. Each answer first checks alive_,
 * then works on a fresh copy of state_, as other changes may have landed meanwhile. Saving the
 * directives differs: it only raises a busy flag until the answer.
 */
#include "app/features/strategies/application/ai_manager_controllers.h"

#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr const char* kAutonomousTag = "AutonomousAiController";
constexpr const char* kInstructionsTag = "AiInstructionsController";

// The reference may point into the passed strategy, so copy what is needed before that strategy
// goes, as the constructor does.
const AiManagerProfile& profileOf(const std::optional<StrategyByMarket>& strategy) {
  if (strategy && strategy->aiManager()) return *strategy->aiManager();
  return AiManagerProfile::defaultProfile();
}

// Treats an empty stored text as not set.
std::string orDefault(const std::string& value, const char* fallback) { return value.empty() ? fallback : value; }

}  // namespace

// The override wins over the stored flag; a strategy without a manager counts as off.
bool AutonomousAiState::resolveAiEnabled(const StrategyByMarket& strategy) const {
  if (const auto it = optimisticOverrides.find(strategy.id()); it != optimisticOverrides.end()) return it->second;
  return strategy.aiManager() != nullptr && strategy.aiManager()->isEnabled();
}

// Stores the state before emitting, so a listener that calls state() already sees the new one.
void AutonomousAiController::set(AutonomousAiState next) {
  if (next == state_) return;
  state_ = std::move(next);
  changes_.emit(state_);
}

void AutonomousAiController::toggleAutonomousAi(bool enabled, const StrategyByMarket& strategy, AiManagerWriteDone done) {
  const std::string id = strategy.id();
  // The guard is per strategy: a running write for one does not block a toggle of another.
  if (state_.isUpdating(id)) {
    AppLog::w("Autonomous AI toggle already in progress for " + id + ", ignoring concurrent tap.", kAutonomousTag);
    if (done) done({});
    return;
  }
  // Both changes go out as one state, before the merge. Were the merge to answer immediately,
  // marking afterwards would leave the id in progress for good.
  AutonomousAiState next = state_;
  next.inProgressStrategyIds.insert(id);
  next.optimisticOverrides[id] = enabled;
  set(std::move(next));
  store_.merge(id, Json{{"is_enabled", enabled}},
               [this, alive = std::weak_ptr<int>(alive_), id, strategy, done](Outcome<AiManagerProfile> result) {
                 // Once the controller is destroyed the weak pointer expires and this must not be
                 // touched; done is then not called either.
                 if (alive.expired()) return;
                 AutonomousAiState settled = state_;
                 settled.inProgressStrategyIds.erase(id);
                 // Only a refusal drops the override. After a success it stays, as the strategy a
                 // screen holds may still carry the old flag.
                 if (!result) settled.optimisticOverrides.erase(id);
                 set(std::move(settled));
                 if (result && store_.stored) store_.stored(strategy);
                 if (done) done(result ? AiManagerWrite{true, nullptr} : AiManagerWrite{false, result.error()});
               });
}

// The id is kept apart from the strategy, which may still be none here; the fields then come from
// the default profile.
AiInstructionsController::AiInstructionsController(AiManagerStore store, std::string strategyId,
                                                   const std::optional<StrategyByMarket>& strategy)
    : store_(std::move(store)), strategyId_(std::move(strategyId)), strategy_(strategy) {
  const AiManagerProfile& p = profileOf(strategy);
  state_.allowDirectExecution = p.allowDirectExecution();
  state_.allowHalt = p.allowHalt();
  state_.provider = orDefault(p.provider(), kDefaultModel);
  state_.optimizationGoal = orDefault(p.optimizationGoal(), kDefaultGoal);
}

void AiInstructionsController::set(AiInstructionsState next) {
  if (next == state_) return;
  state_ = std::move(next);
  changes_.emit(state_);
}

void AiInstructionsController::strategyChanged(const std::optional<StrategyByMarket>& previous,
                                               const std::optional<StrategyByMarket>& next) {
  // An empty next keeps the last known strategy, so later writes still have one to work with.
  if (next) strategy_ = next;
  if (!next || !next->aiManager()) return;
  const AiManagerProfile& p = *next->aiManager();
  AiInstructionsState s = state_;
  // An empty text from the store does not wipe the shown one: with "gpt-4o" shown and "" stored,
  // "gpt-4o" stays.
  if (!p.provider().empty()) s.provider = p.provider();
  if (!p.optimizationGoal().empty()) s.optimizationGoal = p.optimizationGoal();
  if (!previous) {
    s.allowDirectExecution = p.allowDirectExecution();
    s.allowHalt = p.allowHalt();
  }
  set(std::move(s));
}

// The shared path of the four setters below. The key names the stored setting and the member
// pointer the shown one, so both must mean the same setting.
template <typename V>
void AiInstructionsController::write(const char* key, V AiInstructionsState::*field, V value, AiManagerWriteDone done) {
  const V former = state_.*field;
  AiInstructionsState shown = state_;
  shown.*field = value;
  set(std::move(shown));
  if (!strategy_) {
    if (done) done({});
    return;
  }
  const std::string name = key;
  store_.merge(strategyId_, Json{{key, value}},
               [this, alive = std::weak_ptr<int>(alive_), field, former, value, name, done](Outcome<AiManagerProfile> result) {
                 if (alive.expired()) return;
                 // If halt goes from false to true and is refused while still true, it returns to
                 // false. If model "a" is refused after the user has already picked "b", "b"
                 // stays.
                 if (!result) {
                   AppLog::e("Error updating AI manager setting " + name, kInstructionsTag, errorText(result.error()));
                   // Only this field goes back, and only while it still shows the refused value.
                   if (state_.*field == value) {
                     AiInstructionsState reverted = state_;
                     reverted.*field = former;
                     set(std::move(reverted));
                   }
                   if (done) done({false, result.error()});
                   return;
                 }
                 // Uses the strategy held now, which strategyChanged may have replaced since the
                 // write began.
                 if (store_.stored && strategy_) store_.stored(*strategy_);
                 if (done) done({true, nullptr});
               });
}

void AiInstructionsController::saveSettings(const std::string& text, AiManagerWriteDone done) {
  if (!strategy_) {
    if (done) done({});
    return;
  }
  AiInstructionsState saving = state_;
  saving.isSaving = true;
  set(std::move(saving));
  // Text of nothing but spaces is sent as an empty string, which clears the directives.
  store_.merge(strategyId_, Json{{"system_prompt", std::string(trim(text))}},
               [this, alive = std::weak_ptr<int>(alive_), done](Outcome<AiManagerProfile> result) {
                 if (alive.expired()) return;
                 AiInstructionsState s = state_;
                 // Lowered on success and failure alike, before done runs, so the caller never
                 // finds the controller still saving.
                 s.isSaving = false;
                 set(std::move(s));
                 if (!result) {
                   AppLog::e("Error saving AI instructions", kInstructionsTag, errorText(result.error()));
                   if (done) done({false, result.error()});
                   return;
                 }
                 if (store_.stored && strategy_) store_.stored(*strategy_);
                 if (done) done({true, nullptr});
               });
}

void AiInstructionsController::updateOptimizationGoal(const std::string& goal, AiManagerWriteDone done) {
  write("optimization_goal", &AiInstructionsState::optimizationGoal, goal, std::move(done));
}

void AiInstructionsController::updateModel(const std::string& model, AiManagerWriteDone done) {
  write("provider", &AiInstructionsState::provider, model, std::move(done));
}

void AiInstructionsController::setHalt(bool allowed, AiManagerWriteDone done) {
  write("allow_halt", &AiInstructionsState::allowHalt, allowed, std::move(done));
}

void AiInstructionsController::setDirectExecution(bool allowed, AiManagerWriteDone done) {
  write("allow_direct_execution", &AiInstructionsState::allowDirectExecution, allowed, std::move(done));
}

}  // namespace zedevid
