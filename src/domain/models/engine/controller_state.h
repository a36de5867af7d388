#pragma once

// The trading engine's flags as they travel, when present, under "controller_state" in the relayed
// candle record. Decoded and written out again unchanged.

#include <cstdint>
#include <string>

#include "domain/core/json_fwd.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

class ControllerState {
 public:
  struct Fields {
    bool isTrading = false;
    bool isBusy = false;
    TradingStyle tradingStyle = TradingStyle::scalping;
    BiasDirection biasDirection = BiasDirection::neutral;
    std::int64_t dailyTradesRemaining = 0;
    std::int64_t consecutiveWins = 0;
    std::int64_t consecutiveLosses = 0;
    bool marketIsTradeable = true;
    bool allReasonsIsNotInverted = false;
    bool allReasonsIsInverted = false;

    bool operator==(const Fields&) const = default;
  };

  explicit ControllerState(Fields fields) : f_(std::move(fields)) {}

  const Fields& fields() const { return f_; }
  bool isTrading() const { return f_.isTrading; }
  bool isBusy() const { return f_.isBusy; }
  TradingStyle tradingStyle() const { return f_.tradingStyle; }
  BiasDirection biasDirection() const { return f_.biasDirection; }
  std::int64_t dailyTradesRemaining() const { return f_.dailyTradesRemaining; }
  std::int64_t consecutiveWins() const { return f_.consecutiveWins; }
  std::int64_t consecutiveLosses() const { return f_.consecutiveLosses; }
  bool marketIsTradeable() const { return f_.marketIsTradeable; }
  bool allReasonsIsNotInverted() const { return f_.allReasonsIsNotInverted; }
  bool allReasonsIsInverted() const { return f_.allReasonsIsInverted; }

  // All ten keys, named after the fields; enumerations by name.
  Json toMap() const;
  // "consecutiveWins" and "consecutiveLosses" are required whole numbers; an unknown style or bias
  // reads as the default; a flag or whole-number key holding another kind fails with a `TypeError`.
  static ControllerState fromMap(const Json& map);

  std::string toString() const;

  bool operator==(const ControllerState& other) const { return f_ == other.f_; }

 private:
  Fields f_;
};

}  // namespace zedevid
