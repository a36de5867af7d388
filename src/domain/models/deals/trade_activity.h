#pragma once

// A light view of a deal_history row for the dashboard's recent trades and equity curve and the
// portfolio desk: a ready percentage result and display texts. Read only.

#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

class TradeActivity {
 public:
  struct Fields {
    std::string dealId = "unknown";
    std::string marketName = "Unknown";
    TradeDirection direction = TradeDirection::buy;
    double entryPrice = 0.0;
    std::optional<double> exitPrice;
    double profitLossPercent = 0.0;
    DateTime openedAt;
    std::optional<double> profit;
    std::optional<double> contractSize;
    std::optional<std::string> closeReason;
    std::optional<DateTime> closedAt;
  };
  explicit TradeActivity(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::string& dealId() const { return f_.dealId; }
  const std::string& marketName() const { return f_.marketName; }
  TradeDirection direction() const { return f_.direction; }
  double entryPrice() const { return f_.entryPrice; }
  const std::optional<double>& exitPrice() const { return f_.exitPrice; }
  double profitLossPercent() const { return f_.profitLossPercent; }
  const DateTime& openedAt() const { return f_.openedAt; }
  const std::optional<double>& profit() const { return f_.profit; }
  const std::optional<double>& contractSize() const { return f_.contractSize; }
  const std::optional<std::string>& closeReason() const { return f_.closeReason; }
  const std::optional<DateTime>& closedAt() const { return f_.closedAt; }

  // A missing direction is a buy; "BUY"/"LONG" and "SELL"/"SHORT" in any case name the sides, and
  // any other text fails with a `FormatException` rather than being taken for a side. The result
  // is the price move in percent of the entry (two decimals) when there is an exit price, else the
  // row's "profit". Times read as ISO-8601 (a missing or unreadable "opened_at" is `now`) and are
  // held as local times.
  static TradeActivity fromJson(const Json& row, DateTime now = DateTime::now());

  // "@ 1.09": the exit price, or the entry while there is none, with two decimals.
  std::string formattedPrice() const;
  // "+1.25%", "-0.40%".
  std::string formattedProfitLossPercent() const;
  // "Long EURUSD Entry", "Short EURUSD Exit".
  std::string tradeDescription() const;

 private:
  Fields f_;
};

}  // namespace zedevid
