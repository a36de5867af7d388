#pragma once

// Closed trades built by hand for the report and export tests.

#include <optional>
#include <string>
#include <vector>

#include "domain/models/engine/trade.h"

namespace zedevid::testing {

struct ClosedTradeSpec {
  DealDirection direction;
  DateTime openTime;
  DateTime closeTime;
  double entryPrice;
  double closePrice;
  double profit;
  double commission = 0.0;
  double swap = 0.0;
  double spreadCash = 0.0;
  double spreadPips = 0.0;
  double partialSpreadCash = 0.0;
  double partialSpreadPips = 0.0;
  double slippagePips = 0.0;
};

inline Trade closedTrade(const ClosedTradeSpec& s, int index = 1, std::string openReason = "Entry",
                         std::string closeReason = "Target") {
  std::string id("T");
  id += std::to_string(index);
  Trade t(id, id, "EURUSD", "-", s.entryPrice, s.direction, 1.0, s.openTime, std::move(openReason),
          TradeType::projection, s.commission, s.slippagePips);
  t.closePrice = s.closePrice;
  t.closeTime = s.closeTime;
  t.profit = s.profit;
  t.profitPips = (s.direction == DealDirection::BUY ? s.closePrice - s.entryPrice : s.entryPrice - s.closePrice) /
                 0.0001;
  t.swapCostCash = s.swap;
  t.spreadCostCash = s.spreadCash;
  t.spreadCostPips = s.spreadPips;
  t.partialSpreadCostCash = s.partialSpreadCash;
  t.partialSpreadCostPips = s.partialSpreadPips;
  t.status = TradeStatus::closed;
  t.closeReason = std::move(closeReason);
  return t;
}

// Four trades over ten days of January 2024 whose figures are worked out by hand in the tests:
//   net results 485, −308, −5, 787; equity 10000, 10485, 10177, 10172, 10959.
inline std::vector<Trade> fourHandMadeTrades() {
  const auto at = [](int day, int hour) { return DateTime::utc(2024, 1, day, hour); };
  std::vector<Trade> trades;
  // Monday 08:00, European session.
  trades.push_back(closedTrade({DealDirection::BUY, at(1, 8), at(2, 8), 1.1000, 1.1050, 500, 10, 5, 20, 2, 0, 0, 0.5},
                               1));
  // Wednesday 14:00, London/New York overlap; a financing credit.
  trades.push_back(closedTrade({DealDirection::SELL, at(3, 14), at(4, 14), 1.1050, 1.1100, -300, 10, -2, 20, 2}, 2));
  // Friday 03:00, Asian session; break-even with a partial close's spread.
  trades.push_back(
      closedTrade({DealDirection::BUY, at(5, 3), at(8, 3), 1.1100, 1.1100, 0, 5, 0, 10, 1, 5, 0.5}, 3));
  // Tuesday 18:00, US afternoon.
  trades.push_back(closedTrade({DealDirection::SELL, at(9, 18), at(10, 18), 1.1100, 1.0900, 800, 10, 3, 20, 2}, 4));
  return trades;
}

}  // namespace zedevid::testing
