#pragma once

// The screens' hold on a strategy's AI manager settings. Every write sends only the keys it changes
// to the store's merge, so writers a moment apart never undo each other: the on/off switch writes
// the on/off key alone (turning the manager on grants nothing else), each permission is written by
// its own switch, and the directives, the model and the goal each by their own action. Each write
// answers the store's real result; a refused write puts the shown value back. Loop thread only.

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "domain/core/broadcast.h"
#include "domain/core/json_fwd.h"
#include "domain/models/ai/ai_manager_profile.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/services/outcome.h"

namespace zedevid {

// How the controllers reach the store: the merge of a settings patch, and what to refresh after a
// stored change.
struct AiManagerStore {
  std::function<void(const std::string& strategyId, const Json& patch, std::function<void(Outcome<AiManagerProfile>)> done)>
      merge;
  std::function<void(const StrategyByMarket& strategy)> stored;
};

// The outcome of one write: `stored`, or the store's error (none when the call was ignored).
struct AiManagerWrite {
  bool stored = false;
  std::exception_ptr error;
};
using AiManagerWriteDone = std::function<void(const AiManagerWrite&)>;

// Which strategies have a toggle in flight and what their switches show meanwhile.
struct AutonomousAiState {
  std::set<std::string> inProgressStrategyIds;
  std::map<std::string, bool> optimisticOverrides;

  bool isUpdating(const std::string& strategyId) const { return inProgressStrategyIds.count(strategyId) > 0; }
  // The override when present, else the stored on/off, else off.
  bool resolveAiEnabled(const StrategyByMarket& strategy) const;
  bool operator==(const AutonomousAiState&) const = default;
};

// One for the whole window: the on/off switch of every screen goes through it.
class AutonomousAiController {
 public:
  explicit AutonomousAiController(AiManagerStore store) : store_(std::move(store)) {}

  const AutonomousAiState& state() const { return state_; }
  [[nodiscard]] Subscription listen(std::function<void(const AutonomousAiState&)> onChange) {
    return changes_.listen(std::move(onChange));
  }

  // Shows `enabled` at once and writes it. A tap while the strategy's write runs is ignored
  // (`stored` false, no error); a refused write removes the override and answers the error.
  void toggleAutonomousAi(bool enabled, const StrategyByMarket& strategy, AiManagerWriteDone done);

 private:
  void set(AutonomousAiState next);

  AiManagerStore store_;
  AutonomousAiState state_;
  Broadcast<AutonomousAiState> changes_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// What the AI Instructions tab edits of one strategy's settings.
struct AiInstructionsState {
  bool isSaving = false;
  bool allowDirectExecution = false;
  bool allowHalt = false;
  std::string provider = "gpt-4o";
  std::string optimizationGoal = "Maximize Pips";
  bool operator==(const AiInstructionsState&) const = default;
};

// One per open tab, for one strategy.
class AiInstructionsController {
 public:
  static constexpr const char* kDefaultModel = "gpt-4o";
  static constexpr const char* kDefaultGoal = "Maximize Pips";

  // `strategy`: the strategy as first read, none while it loads.
  AiInstructionsController(AiManagerStore store, std::string strategyId, const std::optional<StrategyByMarket>& strategy);

  const AiInstructionsState& state() const { return state_; }
  [[nodiscard]] Subscription listen(std::function<void(const AiInstructionsState&)> onChange) {
    return changes_.listen(std::move(onChange));
  }

  // A new value of the stored strategy. The first one sets every field; later ones bring a model or
  // goal changed elsewhere and leave the switches, which may be waiting for their write.
  void strategyChanged(const std::optional<StrategyByMarket>& previous, const std::optional<StrategyByMarket>& next);

  // Stores the trimmed directives. Without the strategy nothing is written (`stored` false).
  void saveSettings(const std::string& text, AiManagerWriteDone done);
  // Each shows the value at once, writes its own key and puts the former value back when refused.
  void updateOptimizationGoal(const std::string& goal, AiManagerWriteDone done);
  void updateModel(const std::string& model, AiManagerWriteDone done);
  void setHalt(bool allowed, AiManagerWriteDone done);
  // Turning it on is confirmed by the caller first.
  void setDirectExecution(bool allowed, AiManagerWriteDone done);

 private:
  template <typename V>
  void write(const char* key, V AiInstructionsState::*field, V value, AiManagerWriteDone done);
  void set(AiInstructionsState next);

  AiManagerStore store_;
  std::string strategyId_;
  std::optional<StrategyByMarket> strategy_;
  AiInstructionsState state_;
  Broadcast<AiInstructionsState> changes_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
