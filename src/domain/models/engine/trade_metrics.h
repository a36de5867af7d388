#pragma once

// A flat summary of one trade's running figures, carried by candle responses between windows and
// recorded for the entries a replay refused.

#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/deal_enums.h"

namespace zedevid {

class TradeMetrics {
 public:
  struct Fields {
    std::optional<std::string> tradeId;
    std::optional<double> entryPrice;
    DealDirection direction = DealDirection::NO_DEAL;
    std::optional<double> profit;
    std::optional<double> profitPips;
    std::optional<double> maxPips;
    std::optional<double> minPips;
    std::optional<double> maxRRR;
    std::optional<double> minRRR;
    std::optional<double> maxEuros;
    std::optional<double> minEuros;
    std::optional<DateTime> entryTime;
    std::optional<DateTime> closeTime;
    bool isClosed = false;
    std::optional<std::string> openReason;
    std::optional<std::string> closeReason;
    bool isRejected = false;

    bool operator==(const Fields&) const = default;
  };

  TradeMetrics() = default;
  explicit TradeMetrics(Fields fields) : f_(std::move(fields)) {}

  const Fields& fields() const { return f_; }
  const std::optional<std::string>& tradeId() const { return f_.tradeId; }
  const std::optional<double>& entryPrice() const { return f_.entryPrice; }
  DealDirection direction() const { return f_.direction; }
  const std::optional<double>& profit() const { return f_.profit; }
  const std::optional<double>& profitPips() const { return f_.profitPips; }
  const std::optional<double>& maxPips() const { return f_.maxPips; }
  const std::optional<double>& minPips() const { return f_.minPips; }
  const std::optional<double>& maxRRR() const { return f_.maxRRR; }
  const std::optional<double>& minRRR() const { return f_.minRRR; }
  const std::optional<double>& maxEuros() const { return f_.maxEuros; }
  const std::optional<double>& minEuros() const { return f_.minEuros; }
  const std::optional<DateTime>& entryTime() const { return f_.entryTime; }
  const std::optional<DateTime>& closeTime() const { return f_.closeTime; }
  bool isClosed() const { return f_.isClosed; }
  const std::optional<std::string>& openReason() const { return f_.openReason; }
  const std::optional<std::string>& closeReason() const { return f_.closeReason; }
  bool isRejected() const { return f_.isRejected; }

  // The 17 keys; absent values as null, times as ISO-8601 text (local times with their offset).
  Json toMap() const;
  // Missing keys are never a failure; a number key holding text, a time that is no ISO-8601 text or a
  // flag holding a number fails with a `TypeError`. The direction is matched by exact name (NO_DEAL
  // otherwise).
  static TradeMetrics fromMap(const Json& map);

  // "TradeMetrics(tradeId: ..., entryPrice: ..., ...)" in the order of the map.
  std::string toString() const;

  bool operator==(const TradeMetrics& other) const { return f_ == other.f_; }

 private:
  Fields f_;
};

}  // namespace zedevid
