/*
 * Holds a strategy's settings as one value object around a plain `Fields` struct. Callers read
 * through getters and derive a changed object by passing a sparse `StrategyPropertiesChanges` to
 * `copyWith`, or by editing a copy of `fields()` and constructing from it. The initialisers in
 * `Fields` are the defaults of a new object and also serve when stored keys are missing. Equality,
 * `hash` and the `std::hash` specialisation let the objects serve as keys in unordered containers.
 */
#pragma once

// The execution settings of a strategy: capital and currency, order sizing, costs, margins,
// trailing stop and partial take-profit, walk-forward, risk engine, hedging, basket execution,
// position sizing, market impact and the deal tickets. Stored in the strategy row's column
// properties.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/json_fwd.h"
#include "domain/models/strategy/deal_ticket_settings.h"
#include "domain/models/strategy/strategy_enums.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

// A sparse change set for `copyWith`: an empty member keeps the current value, a filled one
// replaces it. Names and types mirror `Fields`, so a new property needs a place here, in `Fields`,
// in `copyWith`, in the hash and in the field table.
struct StrategyPropertiesChanges {
  std::optional<double> initialCapital;
  std::optional<std::string> baseCurrency;
  std::optional<double> defaultOrderSize;
  std::optional<OrderSizeType> orderSizeType;
  std::optional<std::int64_t> pyramiding;
  std::optional<double> commission;
  std::optional<CommissionType> commissionType;
  std::optional<std::int64_t> verifyPriceForLimitOrders;
  std::optional<std::int64_t> slippage;
  std::optional<double> marginLong;
  std::optional<double> marginShort;
  std::optional<bool> isTrailingStopEnabled;
  std::optional<bool> isWalkForwardEnabled;
  std::optional<std::int64_t> walkForwardWindowSize;
  std::optional<std::int64_t> walkForwardStepSize;
  std::optional<bool> isRiskEngineEnabled;
  std::optional<bool> hedgingEnabled;
  std::optional<bool> isBasketExecutionEnabled;
  // An empty optional and an optional holding an empty list differ: the first keeps the tickets,
  // the second removes them.
  std::optional<std::vector<DealTicketSettings>> dealTickets;
  std::optional<std::string> defaultDealTicketId;
  std::optional<double> trailingStopDistance;
  std::optional<double> trailingStopActivationPips;
  std::optional<double> partialTpPercent;
  std::optional<double> partialTpPips;
  std::optional<double> fallbackOrderSize;
  std::optional<PositionSizingModel> positionSizingModel;
  std::optional<double> positionSizingAtrMultiplier;
  std::optional<bool> isMarketImpactEnabled;
  std::optional<double> marketImpactCoefficient;
  std::optional<double> maxParticipationRateCap;
};

class StrategyProperties {
 public:
  struct Fields {
    double initialCapital = 10000.0;
    std::string baseCurrency = "USD";
    // The unit comes from `orderSizeType`; the two defaults together read as 10 % of equity.
    double defaultOrderSize = 10.0;
    OrderSizeType orderSizeType = OrderSizeType::percentOfEquity;
    std::int64_t pyramiding = 0;
    // Has no unit of its own: `commissionType` says whether it is a percentage, an amount per
    // order or one per contract, so the two belong together when either changes.
    double commission = 0.04;
    CommissionType commissionType = CommissionType::percent;
    std::int64_t verifyPriceForLimitOrders = 0;
    std::int64_t slippage = 2;
    double marginLong = 100.0;
    double marginShort = 100.0;
    bool isTrailingStopEnabled = false;
    bool isWalkForwardEnabled = false;
    std::int64_t walkForwardWindowSize = 1000;
    std::int64_t walkForwardStepSize = 200;
    bool isRiskEngineEnabled = true;
    bool hedgingEnabled = false;
    bool isBasketExecutionEnabled = false;
    // Starts with one ticket, so a default object keeps the same non-empty rule as one read from a
    // map.
    std::vector<DealTicketSettings> dealTickets{DealTicketSettings::defaultTicket()};
    // Refers to a ticket by id, not by position, so reordering `dealTickets` does not affect it.
    std::string defaultDealTicketId = "default";
    // Empty means that no value was set, which differs from 0 and is written as null.
    std::optional<double> trailingStopDistance;
    std::optional<double> trailingStopActivationPips;
    std::optional<double> partialTpPercent;
    std::optional<double> partialTpPips;
    double fallbackOrderSize = 1.0;
    PositionSizingModel positionSizingModel = PositionSizingModel::fixedRiskFraction;
    std::optional<double> positionSizingAtrMultiplier;
    bool isMarketImpactEnabled = false;
    double marketImpactCoefficient = 0.1;
    double maxParticipationRateCap = 0.25;

    // Compares every member, doubles exactly and tickets in order. A member added to `Fields`
    // joins the comparison by itself, unlike `copyWith`, `hash` and the field table, which are
    // extended by hand.
    bool operator==(const Fields&) const = default;
  };

  // The default properties.
  StrategyProperties() = default;
  // Takes the values as given, with no range check and no default ticket for an empty list.
  // Passing by value lets a caller move its `Fields` in without copying strings and tickets.
  explicit StrategyProperties(Fields fields) : f_(std::move(fields)) {}
  // The shared constant of the defaults.
  static const StrategyProperties& defaults();

  // The reference lasts only as long as this object, and assigning to the object changes what it
  // shows; copy the struct to keep or edit it.
  const Fields& fields() const { return f_; }
  double initialCapital() const { return f_.initialCapital; }
  const std::string& baseCurrency() const { return f_.baseCurrency; }
  double defaultOrderSize() const { return f_.defaultOrderSize; }
  OrderSizeType orderSizeType() const { return f_.orderSizeType; }
  std::int64_t pyramiding() const { return f_.pyramiding; }
  double commission() const { return f_.commission; }
  CommissionType commissionType() const { return f_.commissionType; }
  std::int64_t verifyPriceForLimitOrders() const { return f_.verifyPriceForLimitOrders; }
  std::int64_t slippage() const { return f_.slippage; }
  double marginLong() const { return f_.marginLong; }
  double marginShort() const { return f_.marginShort; }
  bool isTrailingStopEnabled() const { return f_.isTrailingStopEnabled; }
  bool isWalkForwardEnabled() const { return f_.isWalkForwardEnabled; }
  std::int64_t walkForwardWindowSize() const { return f_.walkForwardWindowSize; }
  std::int64_t walkForwardStepSize() const { return f_.walkForwardStepSize; }
  bool isRiskEngineEnabled() const { return f_.isRiskEngineEnabled; }
  bool hedgingEnabled() const { return f_.hedgingEnabled; }
  bool isBasketExecutionEnabled() const { return f_.isBasketExecutionEnabled; }
  const std::vector<DealTicketSettings>& dealTickets() const { return f_.dealTickets; }
  const std::string& defaultDealTicketId() const { return f_.defaultDealTicketId; }
  const std::optional<double>& trailingStopDistance() const { return f_.trailingStopDistance; }
  const std::optional<double>& trailingStopActivationPips() const { return f_.trailingStopActivationPips; }
  const std::optional<double>& partialTpPercent() const { return f_.partialTpPercent; }
  const std::optional<double>& partialTpPips() const { return f_.partialTpPips; }
  double fallbackOrderSize() const { return f_.fallbackOrderSize; }
  PositionSizingModel positionSizingModel() const { return f_.positionSizingModel; }
  const std::optional<double>& positionSizingAtrMultiplier() const { return f_.positionSizingAtrMultiplier; }
  bool isMarketImpactEnabled() const { return f_.isMarketImpactEnabled; }
  double marketImpactCoefficient() const { return f_.marketImpactCoefficient; }
  double maxParticipationRateCap() const { return f_.maxParticipationRateCap; }

  // Snake-case keys first, camel-case second; whole numbers take the whole part of a real. Deal
  // tickets are never empty after reading. A number, flag, "base_currency" or
  // "default_deal_ticket_id" holding another kind fails with a `TypeError`; unknown enumeration
  // texts take their fallbacks.
  static StrategyProperties fromMap(const Json& map);
  // All thirty keys, absent values as null.
  Json toMap() const;
  // The compact text of `toMap()`, written without building it.
  void writeJson(JsonTextWriter& out) const;
  StrategyProperties copyWith(const StrategyPropertiesChanges& changes) const;

  bool operator==(const StrategyProperties& other) const { return f_ == other.f_; }
  std::size_t hash() const;

 private:
  Fields f_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::StrategyProperties> {
  std::size_t operator()(const zedevid::StrategyProperties& p) const noexcept { return p.hash(); }
};
