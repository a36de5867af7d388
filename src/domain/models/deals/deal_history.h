#pragma once

// One row of the deals that the remote runner records (table deal_history), as the strategy store
// reads it for followed community strategies. Read only.

#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/deal_enums.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

class DealHistory {
 public:
  struct Fields {
    std::string dealId;
    std::string marketName;
    DateTime openTime;
    std::optional<DateTime> closeTime;
    double openLevel = 0.0;
    std::optional<double> closeLevel;
    std::optional<double> profit;
    DealDirection direction = DealDirection::BUY;
    DealStatus status = DealStatus::OPEN;
    std::string openReason;
    std::optional<std::string> closeReason;
    TradingStyle tradingStyle = TradingStyle::scalping;
    double contractSize = 0.0;
    std::optional<double> minPips;
    std::optional<double> maxPips;
    std::optional<double> minRRR;
    std::optional<double> maxRRR;
    std::optional<std::string> strategyId;
    std::optional<std::string> verificationSignature;
  };
  explicit DealHistory(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::string& dealId() const { return f_.dealId; }
  const std::string& marketName() const { return f_.marketName; }
  const DateTime& openTime() const { return f_.openTime; }
  const std::optional<DateTime>& closeTime() const { return f_.closeTime; }
  double openLevel() const { return f_.openLevel; }
  const std::optional<double>& closeLevel() const { return f_.closeLevel; }
  const std::optional<double>& profit() const { return f_.profit; }
  DealDirection direction() const { return f_.direction; }
  DealStatus status() const { return f_.status; }
  const std::string& openReason() const { return f_.openReason; }
  const std::optional<std::string>& closeReason() const { return f_.closeReason; }
  TradingStyle tradingStyle() const { return f_.tradingStyle; }
  double contractSize() const { return f_.contractSize; }
  const std::optional<double>& minPips() const { return f_.minPips; }
  const std::optional<double>& maxPips() const { return f_.maxPips; }
  const std::optional<double>& minRRR() const { return f_.minRRR; }
  const std::optional<double>& maxRRR() const { return f_.maxRRR; }
  const std::optional<std::string>& strategyId() const { return f_.strategyId; }
  const std::optional<std::string>& verificationSignature() const { return f_.verificationSignature; }

  // Snake-case row keys. Times are broker time stamps (a time without a zone is UTC) or epoch
  // milliseconds; anything else, and a missing "opened_at", is the epoch. "direction" and "status"
  // are read without regard to letter case: a missing direction is BUY, a text that names no
  // direction NO_DEAL; a status that names no value is OPEN. Values of the wrong kind fail with a
  // `TypeError`, a millisecond count beyond the range of instants with a `FormatException`.
  static DealHistory fromMap(const Json& row);

  std::string toString() const;

 private:
  Fields f_;
};

}  // namespace zedevid
