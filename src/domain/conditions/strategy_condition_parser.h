#pragma once

// Turns a strategy's stored rows (reasons with their composites, trigger functions) into the live
// rule set the engine evaluates, resolves stored atomic rows into live conditions, answers questions
// about conditions by name, reports what is met on the newest candle and carries out the editor's
// changes to the rows, rebuilding after each. One per trade controller; its caches are its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/reason.h"
#include "domain/core/errors.h"
#include "domain/models/engine/condition_met_at_last_candle.h"
#include "domain/models/conditions/reason_composite_map.h"
#include "domain/models/conditions/trigger_function_string.h"

namespace zedevid {

class ConditionEngine;
class Trade;

struct TriggerFunction {
  std::string id;
  std::string name;
  std::vector<Reason> reasons;
  TriggerActionType actionType = TriggerActionType::wakeUpAi;
  std::optional<std::string> reasonId;
};

// A stored rule the engine does not build, so that its strategy does not load: a malformed
// expression (with the editor validator's message) or a window that every candle would meet
// because it counts a negative number of candles.
class RuleRefused : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

class StrategyConditionParser {
 public:
  using SaveTriggerFunctions = std::function<void(const std::string& strategyId,
                                                  const std::vector<TriggerFunctionString>& triggerFunctions)>;

  explicit StrategyConditionParser(ConditionEngine& engine);
  ~StrategyConditionParser();
  StrategyConditionParser(const StrategyConditionParser&) = delete;
  StrategyConditionParser& operator=(const StrategyConditionParser&) = delete;

  // ---- Stored rows ----

  const std::optional<ReasonCompositeMap>& reasonStrings() const { return reasonStrings_; }
  void setReasonStrings(std::optional<ReasonCompositeMap> rows) { reasonStrings_ = std::move(rows); }
  const std::optional<std::vector<TriggerFunctionString>>& triggerFunctionStrings() const {
    return triggerFunctionStrings_;
  }
  void setTriggerFunctionStrings(std::optional<std::vector<TriggerFunctionString>> rows) {
    triggerFunctionStrings_ = std::move(rows);
  }
  void setByMarketId(std::string id) { byMarketId_ = std::move(id); }
  void setOnSaveTriggerFunctions(SaveTriggerFunctions callback) { onSaveTriggerFunctions_ = std::move(callback); }
  const SaveTriggerFunctions& onSaveTriggerFunctions() const { return onSaveTriggerFunctions_; }

  // ---- Live rule set ----

  // Rebuilds the live rule set from the rows, then asks the engine to re-simulate and announce.
  // `RuleRefused` for a rule that cannot be built; the live rule set is then left as it was.
  void initStrategies();
  // As `initStrategies` without the engine's re-simulation (for engines that run it themselves).
  void rebuild();

  const std::vector<Reason>& buyReasons() const { return buyReasons_; }
  const std::vector<Reason>& sellReasons() const { return sellReasons_; }
  const std::vector<Reason>& closeReasons() const { return closeReasons_; }
  const std::vector<TriggerFunction>& triggerFunctions() const { return triggerFunctions_; }
  // Warnings of the last rebuild: unknown names and operators, unbuilt classes, look-ahead offsets,
  // malformed expressions.
  const std::vector<ConditionLoadWarning>& loadWarnings() const { return warnings_; }

  // `RuleRefused` when the row is a rule the engine does not build (above); the edits that take
  // composites ask first, so that a refused edit changes and saves nothing.
  static void refuseUnbuildable(const CompositeConditionString& row);
  static void refuseUnbuildable(const ReasonCompositeMap& rows);

  std::unique_ptr<AtomicCondition> getAtomicConditions(const AtomicConditionsString& row);
  CompositeCondition::Children stringToGroupedRawConditionsList(const ConditionChildren& children);
  std::unique_ptr<CompositeCondition> toCompositeCondition(const CompositeConditionString& row);

  // ---- Queries ----

  bool isConditionMetByName(std::string_view name, std::int64_t index, const Trade* tradeContext);
  ConditionMetAtLastCandleReasonAndComposite getConditionsDetails() const;
  // Forgets the conditions built by name and the answers by name. A replay clears on every bar:
  // clearing an empty map would still wipe all its buckets.
  void clearCaches() {
    if (!cachesEmpty()) clearStoredCaches();
  }
  bool cachesEmpty() const { return atomicByName_.empty() && metByNameCache_.empty(); }

  // ---- Edits of the stored rows (each rebuilds) ----

  void addStrategyReasonString(std::vector<CompositeConditionString> composites, const ReasonString& reason);
  void addCompositeConditionString(const CompositeConditionString& composite, std::string_view reasonId);
  void removeCompositeConditionString(std::string_view compositeId, std::string_view reasonId);
  void updateCompositeCondition(const CompositeConditionString& composite);
  void updateStrategyReason(const Reason& reason, std::string_view reasonId);
  void removeStrategyReasonString(std::string_view reasonId);
  void addTriggerFunctionString(const TriggerFunctionString& triggerFunction);
  void updateTriggerFunctionString(const TriggerFunctionString& triggerFunction);
  void removeTriggerFunctionString(std::string_view triggerFunctionId);
  void addReasonToTriggerFunctionString(const ReasonString& reason, std::string_view triggerFunctionId);
  void removeReasonFromTriggerFunctionString(std::string_view reasonId, std::string_view triggerFunctionId);
  void updateReasonInTriggerFunctionString(const ReasonString& newReason, const ReasonString& oldReason,
                                           std::string_view triggerFunctionId);
  void addCompositeConditionToTriggerFunctionReasonString(const CompositeConditionString& composite,
                                                          std::string_view reasonId, std::string_view triggerFunctionId);
  void updateCompositeConditionInTriggerFunctionReasonString(const CompositeConditionString& composite,
                                                             std::string_view reasonId,
                                                             std::string_view triggerFunctionId);
  void removeCompositeConditionFromTriggerFunctionReasonString(std::string_view compositeId, std::string_view reasonId,
                                                               std::string_view triggerFunctionId);
  void saveTriggerFunctions();

 private:
  void clearStoredCaches();
  Reason toReason(const ReasonString& row, const std::vector<CompositeConditionString>& composites);
  bool evaluateByName(const std::string& nameKey, std::string_view name, std::int64_t index, const Trade* trade);

  struct MetKey {
    std::string name;
    std::int64_t openMs;
    std::string trade;
    bool operator==(const MetKey&) const = default;
  };
  struct MetKeyHash {
    std::size_t operator()(const MetKey& k) const noexcept;
  };

  ConditionEngine& engine_;
  std::optional<ReasonCompositeMap> reasonStrings_;
  std::optional<std::vector<TriggerFunctionString>> triggerFunctionStrings_;
  std::string byMarketId_;
  SaveTriggerFunctions onSaveTriggerFunctions_;

  std::vector<Reason> buyReasons_;
  std::vector<Reason> sellReasons_;
  std::vector<Reason> closeReasons_;
  std::vector<TriggerFunction> triggerFunctions_;
  std::vector<ConditionLoadWarning> warnings_;

  std::unordered_map<std::string, std::unique_ptr<AtomicCondition>> atomicByName_;
  std::unordered_map<MetKey, bool, MetKeyHash> metByNameCache_;
  // Names being evaluated: a value-when operand that asks for its own reason must not recurse.
  std::vector<MetKey> inProgress_;
};

}  // namespace zedevid
