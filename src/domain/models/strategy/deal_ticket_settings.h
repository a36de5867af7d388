#pragma once

// One named exit plan of a strategy: order size, risk/reward ratio, how the stop loss and the take
// profit are placed, and a trailing-stop switch. Reasons refer to a ticket by its id.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/json_fwd.h"
#include "domain/models/strategy/strategy_enums.h"

namespace zedevid {

struct DealTicketSettingsChanges {
  std::optional<std::string> name;
  std::optional<double> contractSize;
  std::optional<double> riskRewardRatio;
  std::optional<StopLossType> stopLossType;
  std::optional<double> fixedStopLossPips;
  std::optional<TakeProfitType> takeProfitType;
  std::optional<double> fixedTakeProfitPips;
  std::optional<bool> isTrailingStopEnabled;
};

class DealTicketSettings {
 public:
  // Defaults of a ticket read from an empty map.
  struct Fields {
    std::string id;
    std::string name;
    double contractSize = 1.0;
    double riskRewardRatio = 1.5;
    StopLossType stopLossType = StopLossType::atrBands;
    double fixedStopLossPips = 50.0;
    TakeProfitType takeProfitType = TakeProfitType::atrBands;
    double fixedTakeProfitPips = 75.0;
    bool isTrailingStopEnabled = false;

    bool operator==(const Fields&) const = default;
  };

  explicit DealTicketSettings(Fields fields) : f_(std::move(fields)) {}
  // "default", "Default Ticket", contract size 1, risk/reward 1.5, ATR bands at 50 and 75 pips.
  static const DealTicketSettings& defaultTicket();

  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::string& name() const { return f_.name; }
  double contractSize() const { return f_.contractSize; }
  double riskRewardRatio() const { return f_.riskRewardRatio; }
  StopLossType stopLossType() const { return f_.stopLossType; }
  double fixedStopLossPips() const { return f_.fixedStopLossPips; }
  TakeProfitType takeProfitType() const { return f_.takeProfitType; }
  double fixedTakeProfitPips() const { return f_.fixedTakeProfitPips; }
  bool isTrailingStopEnabled() const { return f_.isTrailingStopEnabled; }

  // Snake-case keys first, camel-case second; the exit kinds through the lenient readers. A number
  // or flag holding another kind fails with a `TypeError`.
  static DealTicketSettings fromMap(const Json& map);
  Json toMap() const;
  // The compact text of `toMap()`, written without building it.
  void writeJson(JsonTextWriter& out) const;
  // A copy always keeps its id.
  DealTicketSettings copyWith(const DealTicketSettingsChanges& changes) const;

  bool operator==(const DealTicketSettings& other) const { return f_ == other.f_; }
  std::size_t hash() const;

 private:
  Fields f_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::DealTicketSettings> {
  std::size_t operator()(const zedevid::DealTicketSettings& t) const noexcept { return t.hash(); }
};
