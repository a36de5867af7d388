#pragma once

// The stored form of a trigger function: reasons of its own paired with an action to take when they
// are met. Stored in the strategy column trigger_functions as a list of these maps.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/enum_traits.h"
#include "domain/core/json_fwd.h"
#include "domain/models/conditions/condition_params.h"
#include "domain/models/conditions/reason_composite_map.h"

namespace zedevid {

enum class TriggerActionType {
  setAllReasonsIsNotInverted,
  setAllReasonsIsInverted,
  setIsTrading,
  setIsNotTrading,
  wakeUpAi,
  executeBuyTrade,
  executeSellTrade,
  closeAllTrades,
  updateBiasDirection,
  closeBuyTrades,
  closeSellTrades,
  logDiagnosticMessage,
  suspendStrategy,
  partialCloseActiveTrades,
  moveStopLossToBreakeven,
  activateTrailingStop,
  updateTrailingStop,
  cancelPendingOrders,
  lockTradingForDay,
  emergencyLiquidation,
  setContractSizeMultiplier,
  enableReason,
  disableReason,
  overrideDefaultRiskSettings,
  sendExternalAlert,
};

template <>
struct EnumTraits<TriggerActionType> {
  static constexpr std::string_view typeName = "TriggerActionType";
  static constexpr std::array<std::string_view, 25> names{"setAllReasonsIsNotInverted",
                                                          "setAllReasonsIsInverted",
                                                          "setIsTrading",
                                                          "setIsNotTrading",
                                                          "wakeUpAi",
                                                          "executeBuyTrade",
                                                          "executeSellTrade",
                                                          "closeAllTrades",
                                                          "updateBiasDirection",
                                                          "closeBuyTrades",
                                                          "closeSellTrades",
                                                          "logDiagnosticMessage",
                                                          "suspendStrategy",
                                                          "partialCloseActiveTrades",
                                                          "moveStopLossToBreakeven",
                                                          "activateTrailingStop",
                                                          "updateTrailingStop",
                                                          "cancelPendingOrders",
                                                          "lockTradingForDay",
                                                          "emergencyLiquidation",
                                                          "setContractSizeMultiplier",
                                                          "enableReason",
                                                          "disableReason",
                                                          "overrideDefaultRiskSettings",
                                                          "sendExternalAlert"};
};

// Ignores letter case and underscores ("WAKE_UP_AI", "close_all_trades"); anything else is wakeUpAi.
TriggerActionType triggerActionTypeFromText(std::string_view text);

class TriggerFunctionString {
 public:
  struct Fields {
    std::string id;
    std::string name;
    ReasonCompositeMap strategyReasons;
    TriggerActionType actionType = TriggerActionType::wakeUpAi;
    std::optional<std::string> reasonId;
    std::optional<ConditionParams> params;
  };

  explicit TriggerFunctionString(Fields fields) : f_(std::move(fields)) {}

  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::string& name() const { return f_.name; }
  const ReasonCompositeMap& strategyReasons() const { return f_.strategyReasons; }
  TriggerActionType actionType() const { return f_.actionType; }
  const std::optional<std::string>& reasonId() const { return f_.reasonId; }
  const std::optional<ConditionParams>& params() const { return f_.params; }

  // Each field from the key it is written under, else its other spelling. Reason pairs whose "key"
  // is no map, and wrongly typed reason or composite fields, fail with a `TypeError`.
  static TriggerFunctionString fromMap(const Json& map);
  // "strategy_reasons", "actionType", "reasonId", "id", "name", "params"; absent values as null.
  Json toMap() const;
  TriggerFunctionString copyWith(ReasonCompositeMap strategyReasons) const;

  std::string toString() const;

 private:
  Fields f_;
};

}  // namespace zedevid
