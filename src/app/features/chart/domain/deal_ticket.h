#pragma once

// The deal ticket's values and their one text form, what an order means in prices and money, its
// indicative costs, the ticket's own checks and the market order it builds.
//
// Units: a point is a pip (the instrument's pip size, `resolvePipSize` of its "one pip means"), a
// tick is the instrument's price step; points, pips and ticks are distances from the entry and
// become prices only through those sizes. IG takes distances in points; every other broker gets
// price levels. The costs come from the broker cost tables (`BrokerExecutionCostModel`), the stake
// per pip being the units times the pip size; a figure that cannot be known is absent and reads
// "unknown".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/core/date_time.h"
#include "domain/engine/costs/broker_execution_cost_model.h"
#include "domain/models/broker/deal_quantity_type.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/market_detail.h"
#include "domain/models/ig/position_request.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

enum class DealStopType { normal, guaranteed, trailing };
enum class DealDistanceType { level, pts, pips, ticks };

std::string_view dealTicketLabel(DealStopType type);
std::string_view dealTicketLabel(DealDistanceType type);
std::string_view dealTicketLabel(DealQuantityType type);

struct DealTicketState {
  TradeDirection direction = TradeDirection::buy;
  double quantity = 0.0;
  DealQuantityType quantityType = DealQuantityType::contracts;
  DealStopType stopType = DealStopType::normal;
  DealDistanceType stopDistanceType = DealDistanceType::pts;
  // In the unit of `stopDistanceType` while it is not `level`.
  double stopDistance = 0.0;
  double stopLevel = 0.0;
  DealDistanceType limitDistanceType = DealDistanceType::pts;
  double limitDistance = 0.0;
  double limitLevel = 0.0;
  bool isCompenser = true;
  bool isSubmitting = false;

  // The value the stop box shows: the level for `level`, else the distance.
  double stopValue() const { return stopDistanceType == DealDistanceType::level ? stopLevel : stopDistance; }
  double limitValue() const { return limitDistanceType == DealDistanceType::level ? limitLevel : limitDistance; }
  // The state with the stop (limit) box's value stored where its type keeps it.
  DealTicketState withStopValue(double value) const;
  DealTicketState withLimitValue(double value) const;
};

namespace DealTicketUtils {
// Whole numbers without a point; else 5 decimals from 1, 6 from 0.01, 8 below, trailing zeros cut.
std::string formatPrice(double value);
// 6 decimals, trailing zeros cut.
std::string formatQuantity(double value);
// After an arrow step: 2 fixed decimals from 1, else 4 or 6 with trailing zeros cut.
std::string formatValue(double value);
// Trimmed, a comma read as the decimal point; empty, unreadable or not finite ("1e400") gives the
// fallback.
double parseDouble(std::string_view text, double fallback = 0.0);
// The text after one arrow step, none when the step is not positive or the value not finite.
std::optional<std::string> stepInputValue(std::string_view text, bool up, double minimum, double step);
}  // namespace DealTicketUtils

// The sizes that turn ticket distances into prices.
struct DealTicketUnits {
  double pointSize = 1.0;  // = pip
  double tickSize = 1.0;
  // The price difference of `value` in `type` (a level has none: 0).
  double toPrice(DealDistanceType type, double value) const;
  // The distance in `type` of a price difference.
  double fromPrice(DealDistanceType type, double price) const;
};
// Pip from the instrument's "one pip means" (else the symbol's); tick from the price's precision.
DealTicketUnits dealTicketUnits(SupportedBroker broker, const Instrument* instrument, std::string_view epic,
                                double referencePrice);

struct DealTicketOrderCalculation {
  double entryPrice = 0.0;
  double stopLevel = 0.0;
  double limitLevel = 0.0;
  double stopDistance = 0.0;   // in price units
  double limitDistance = 0.0;  // in price units
  double maxLoss = 0.0;
  double maxGain = 0.0;
  std::string stopLevelText;
  std::string limitLevelText;
  std::string valuePerPointText;
  std::string notionalText;
  std::string currencyCode;
  std::string currencySymbol;
  DealTicketUnits units;

  std::string riskRewardRatioStr() const;

  // `ask` and `bid` of the newest candle, 0 when unknown.
  static DealTicketOrderCalculation compute(SupportedBroker broker, const Instrument* instrument,
                                            const DealTicketState& state, double ask, double bid);
};

struct DealTicketFeesBreakdown {
  std::optional<double> notional;
  std::optional<double> margin;
  std::optional<double> openingCost;
  std::optional<double> closingCost;
  // One day held, a cost (a credit is negative); 0 where the market pays none.
  std::optional<double> overnightFunding;
  std::optional<double> totalCost;
  std::optional<double> totalPercent;
  std::string currencySymbol = "€";

  // Without an instrument or a price everything is unknown. The price is the live quote (ask for
  // a buy, bid for a sell), else the snapshot's.
  static DealTicketFeesBreakdown calculate(SupportedBroker broker, TradeDirection direction,
                                           const Instrument* instrument, const MarketSnapshotData* snapshot,
                                           double quantity, double ask, double bid, BrokerExecutionCostModel& costs,
                                           const DateTime& now);
};

// "unknown" in the language, or the amount with its symbol.
std::string dealTicketMoneyText(const std::optional<double>& amount, const std::string& symbol, Language language);

// The ticket's inputs from the market detail: minimum size, opening size, arrow step and minimum
// stop distance (points).
struct DealTicketLimits {
  double minQuantity = 0.1;
  double initialQuantity = 0.1;
  double quantityStep = 0.1;
  double minStopDistance = 0.0;
  static DealTicketLimits fromDetail(SupportedBroker broker, const MarketDetail* detail);
};

struct DealTicketRefusal {
  std::string text;
  bool warning = false;  // the warning colour, else the error colour
};

struct DealTicketCheck {
  SupportedBroker broker = SupportedBroker::binance;
  const DealTicketState* state = nullptr;
  double ask = 0.0;
  double bid = 0.0;
  double minQuantity = 0.0;
  double minStopDistance = 0.0;  // points
  DealTicketUnits units;
  bool connectionDown = false;
};
// The first refusal of the ticket's checks, none when the order may go to the workspace.
std::optional<DealTicketRefusal> checkDealTicketOrder(const DealTicketCheck& check, Language language);

// The market order of the ticket (no reference: the workspace gives one).
CreatePositionRequest buildDealTicketRequest(SupportedBroker broker, const Instrument* instrument, std::string_view epic,
                                             const DealTicketState& state, double ask, double bid);

// A number in messages: the shortest form that reads back, with at least one decimal (6.0).
std::string dealTicketNumberText(double value);

}  // namespace zedevid
